// What the three start-up loads cost, per data file, on a real (headless Mesa) context:
// decoding alone, mipmap building alone, and the whole Texture::load.
#include "core/data_files.h"
#include "core/opengl.h"
#include "host/headless/headless_context.h"
#include "textures/jpeg_file.h"
#include "textures/texture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// No bounds check here: index must be 0 to 2, which the registered ranges keep to.
std::string dataPath(int index) {
    return std::string(KESTRUNE_DATA_DIR) + "/" + textureFiles[index];
}

// Both statics are set on the first call, so the benchmarks share one context, and a failed
// opening is remembered rather than retried.
bool contextReady() {
    static HeadlessContext context;
    static const bool opened = context.open(16, 16);
    return opened;
}

void BM_decode(benchmark::State& state) {
    const std::string path = dataPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const JpegFileImage image = decodeJpegFile(path.c_str());
        if (!image.decoded) {
            // SkipWithError only records the failure; the break is what leaves the timing loop.
            state.SkipWithError("cannot decode");
            break;
        }
        benchmark::DoNotOptimize(image.pixels.get());
    }
    state.SetLabel(textureFiles[state.range(0)]);
}

void BM_mipmaps(benchmark::State& state) {
    if (!contextReady()) {
        state.SkipWithError("no headless context");
        return;
    }
    // Decoded once, before the loop, so that only the mipmap building is timed.
    const JpegFileImage image = decodeJpegFile(dataPath(static_cast<int>(state.range(0))).c_str());
    if (!image.decoded) {
        state.SkipWithError("cannot decode");
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are read as tightly packed RGB. With the default alignment of 4, a 10-pixel row of 30
    // bytes would be stepped over as 32.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                          image.pixels.get());
        // Waits for the queued GL work, so each pass is charged for its own.
        glFinish();
    }
    glDeleteTextures(1, &name);
    state.SetLabel(textureFiles[state.range(0)]);
}

void BM_load(benchmark::State& state) {
    if (!contextReady()) {
        state.SkipWithError("no headless context");
        return;
    }
    const std::string path = dataPath(static_cast<int>(state.range(0)));
    Texture texture;
    for (auto _ : state) {
        if (!texture.load(path.c_str())) {
            state.SkipWithError("load gave the checkerboard");
            break;
        }
        glFinish();
    }
    state.SetLabel(textureFiles[state.range(0)]);
}

} // namespace

// DenseRange includes both ends: 0, 1 and 2 select metal2.jpg, envmap.jpg and lens.jpg.
BENCHMARK(BM_decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mipmaps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

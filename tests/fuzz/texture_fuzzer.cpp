// libFuzzer target for Texture::load on a real Mesa context: every input is written to a file,
// decoded once through the JPEG layer as the loader drives it, then loaded as a texture; the
// load must agree with the layer and leave a sound texture (the image, or the checkerboard),
// or the target aborts with what is wrong.
#include "host/headless/headless_context.h"
#include "tests/fuzz/input_file.h"
#include "tests/fuzz/library_feedback.h"
#include "tests/support/load_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace fuzzfeedback;

namespace {
const std::string* inputPath = nullptr;
HeadlessContext* context = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = &fuzzinput::createInputFile("kestrune-texture-fuzz");
    // One context for the whole run, never destroyed: opening one per input would cost more
    // than the loads, and the driver stays loaded until the leak check at exit, so that what
    // it still holds then is found through its globals rather than reported as lost.
    context = new HeadlessContext;
    if (!context->open(16, 16)) {
        std::fprintf(stderr, "kestrune texture fuzzer: %s\n", context->error().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::writeInputFile(data, size);

    forgetLibraryMessage();
    const LayerResult layer = decodeAsTheLoaderDoes(inputPath->c_str());
    // The same marks as the JPEG fuzzer's; the layer stops at its first failure, so the
    // library's last message is the one that ended it.
    if (!layer.sizeRead) {
        markOutcome(sizeRejected, libraryMessageKind());
    } else {
        markOutcome(sizeRead, sizeClass(layer.width) * 32 + sizeClass(layer.height));
        if (layer.bufferRefused) {
            markOutcome(bufferRefused, 0);
        } else {
            markOutcome(layer.decoded ? decoded : decodeFailed,
                        layer.decoded ? 0 : libraryMessageKind());
        }
    }

    const std::string problem = checkTextureLoad(inputPath->c_str(), layer);
    if (!problem.empty()) {
        std::fprintf(stderr, "kestrune texture fuzzer: unsound load: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}

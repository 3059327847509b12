// libFuzzer target for the JPEG layer: every input is a JPEG file handed to the layer in the
// order Texture::load uses it, with the same buffer-size bounds, but without GL.
//
// The layer reads named files, so each input is written to a file of this process's own in
// the temporary directory first; the public interface stays as the loader needs it.
#include "tests/fuzz/input_file.h"
#include "tests/fuzz/library_feedback.h"
#include "textures/jpeg_decoder.h"
#include "textures/texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace fuzzfeedback;

namespace {
const std::string* inputPath = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = &fuzzinput::createInputFile("kestrune-jpeg-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::writeInputFile(data, size);
    JpegDecoder* decoder = prepareJpegDecoder();
    if (decoder == nullptr) {
        return 0;
    }
    int width = 0;
    int height = 0;
    forgetLibraryMessage();
    if (!readJpegSize(decoder, inputPath->c_str(), &width, &height)) {
        markOutcome(sizeRejected, libraryMessageKind());
    } else {
        markOutcome(sizeRead, sizeClass(width) * 32 + sizeClass(height));
        std::size_t bytes = 0;
        auto* pixels = textureBufferSize(width, height, &bytes)
                           ? static_cast<unsigned char*>(std::malloc(bytes))
                           : nullptr;
        if (pixels == nullptr) {
            markOutcome(bufferRefused, 0);
        } else {
            forgetLibraryMessage();
            const bool ok = readJpegImage(decoder, pixels, width, height);
            markOutcome(ok ? decoded : decodeFailed, ok ? 0 : libraryMessageKind());
            std::free(pixels);
        }
    }
    releaseJpegDecoder(decoder);
    return 0;
}

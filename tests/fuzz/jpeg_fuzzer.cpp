// libFuzzer target for the JPEG layer: every input is a JPEG file decoded exactly as
// Texture::load decodes it (decodeJpegFile: the same order, the same buffer-size bounds, a
// buffer of exactly the image's size), but without GL.
//
// The layer reads named files, so each input is written to a file of this process's own in
// the temporary directory first; the public interface stays as the loader needs it.
#include "tests/fuzz/input_file.h"
#include "tests/fuzz/library_feedback.h"
#include "textures/jpeg_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
const std::string* inputPath = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = &fuzzinput::createInputFile("kestrune-jpeg-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::writeInputFile(data, size);
    fuzzfeedback::forgetLibraryMessage();
    const JpegFileImage image = decodeJpegFile(inputPath->c_str());
    if (image.prepared) {
        fuzzfeedback::markDecodeOutcome(image);
    }
    return 0;
}

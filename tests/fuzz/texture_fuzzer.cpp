// libFuzzer target for Texture::load on a real Mesa context: every input is written to a file,
// decoded once as the loader decodes it (decodeJpegFile), then loaded as a texture; the load
// must agree with that decode and leave a sound texture (the image, or the checkerboard), or
// the target aborts with what is wrong.
#include "host/headless/headless_context.h"
#include "tests/fuzz/input_file.h"
#include "tests/fuzz/library_feedback.h"
#include "tests/support/load_check.h"
#include "textures/jpeg_file.h"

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
    const JpegFileImage layer = decodeJpegFile(inputPath->c_str());
    markDecodeOutcome(layer);

    const std::string problem = checkTextureLoad(inputPath->c_str(), layer);
    if (!problem.empty()) {
        std::fprintf(stderr, "kestrune texture fuzzer: unsound load: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}

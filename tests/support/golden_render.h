// The golden frame's frames rendered on a headless context: the real scene from initScene,
// golden::frames frames of golden::step, read back. Whichever GL the build gives the core:
// desktop GL 1.1, or the GL 1.1 layer over GLES 3 in a gles build.
#pragma once

#include "core/host.h"
#include "host/headless/headless_context.h"
#include "scene/scene.h"
#include "tests/support/golden_frame.h"
#include "tools/png/png_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace golden {

// A change made to the scene from outside, to show that the comparison catches it: called
// once after initScene with frame 0, then before each frame with its number.
using Fault = void (*)(int frame);

// The picture of the last frame, or an empty one (with a failure recorded) when the context or
// the scene does not start. textureFlag is set before initScene and kept for every frame.
inline RgbImage renderFrames(int textureFlagValue, Fault fault = nullptr) {
    // The program reads its data files by bare name from the current directory.
    EXPECT_EQ(chdir(KESTRUNE_DATA_DIR), 0) << KESTRUNE_DATA_DIR;
    HeadlessContext context;
    if (!context.open(width, height)) {
        ADD_FAILURE() << context.error();
        return {};
    }
    windowWidth = width;
    windowHeight = height;
    textureFlag = textureFlagValue;
    if (!initScene()) {
        ADD_FAILURE() << "initScene failed";
        return {};
    }
    if (fault != nullptr) {
        fault(0);
    }
    for (int i = 1; i <= frames; ++i) {
        if (fault != nullptr) {
            fault(i);
        }
        frameDelta = step;
        elapsedSeconds = step * static_cast<float>(i);
        renderFrame();
    }
    return RgbImage{width, height, context.readPixels()};
}

} // namespace golden

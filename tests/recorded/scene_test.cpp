// initScene and renderFrame against the recording GL. CTest runs each test in a fresh process,
// so the scene's file-scope state (frame count, rate sum, spin) starts from zero in each.
#include "core/host.h"
#include "effects/arc.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "tests/support/recording_gl.h"
#include "tests/support/reference_random.h"
#include "tests/support/test_host.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class Scene : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        testhost::captions().clear();
        testhost::soundCalls().clear();
        windowWidth = 640;
        windowHeight = 480;
        elapsedSeconds = 0.0f;
        frameDelta = 0.0f;
    }

    // Observers capture the test's locals; the textures' destructors still call GL at exit.
    void TearDown() override { recgl::setObserver(nullptr); }

    void frame(float delta) {
        frameDelta = delta;
        elapsedSeconds += delta;
        renderFrame();
    }

    // The spin angle of the last frame, as passed to glRotatef about y.
    static float lastSpin() {
        const auto& calls = recgl::calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->name == "glRotatef" && it->args[2] == 1.0) {
                return static_cast<float>(it->args[0]);
            }
        }
        return -1.0f;
    }
};

} // namespace

TEST_F(Scene, InitSetsTheGlStateThenLoadsSeedsAndStartsTheSound) {
    ASSERT_TRUE(initScene());
    const auto texts = recgl::texts();
    const std::vector<std::string> prefix = {
        "glViewport(0, 0, 640, 480)",
        "glMatrixMode(5889)",
        "glLoadIdentity()",
        "gluPerspective(55, 1.33333, 1, 20)",
        "glMatrixMode(5888)",
        "glLoadIdentity()",
        "glTranslatef(0, 0, -3)",
        "glClearColor(0, 0, 0, 0)",
        "glEnable(2929)",
    };
    ASSERT_GE(texts.size(), prefix.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 9), prefix);
    EXPECT_DOUBLE_EQ(recgl::calls()[3].args[1], 640.0 / 480.0);

    // Three textures follow, in the order floor, environment, spark; the last stays bound.
    EXPECT_EQ(recgl::count("glGenTextures"), 3u);
    EXPECT_EQ(recgl::state().boundTexture, 3u);
    EXPECT_EQ(recgl::state().matrixMode, unsigned(GL_MODELVIEW));
    EXPECT_FLOAT_EQ(recgl::state().modelview.back()[14], -3.0f);

    // The arc is seeded before the sound starts: its tables are no longer zero.
    EXPECT_NE(arcHeight[1], 0.0f);
    EXPECT_EQ(soundFlag, 1);
    EXPECT_EQ(testhost::soundCalls(), std::vector<std::string>{"play"});
}

// Every run draws the same numbers in the same order: the emitters' 48 ages each at static
// construction, left first, then the arc's seeding in initScene.
TEST_F(Scene, TheEmittersDrawTheirAgesBeforeTheArcIsSeeded) {
    testrandom::ReferenceRandom reference;
    for (const SparkEmitter* e : {&leftSparks, &rightSparks}) {
        ASSERT_EQ(e->count, 48);
        for (int i = 0; i < 48; ++i) {
            ASSERT_EQ(e->age[i], reference.next(-0.5f)) << i;
        }
    }
    initScene();
    EXPECT_EQ(arcHeight[1], reference.next(0.5f) - 0.25f);
}

TEST_F(Scene, InitWithAZeroHeightUsesOneInTheAspect) {
    windowWidth = 300;
    windowHeight = 0;
    ASSERT_TRUE(initScene());
    EXPECT_EQ(recgl::texts()[0], "glViewport(0, 0, 300, 0)");
    EXPECT_DOUBLE_EQ(recgl::calls()[3].args[1], 300.0);
}

TEST_F(Scene, FrameClearsPushesSwaysSpinsDrawsTicksAndPops) {
    initScene();
    const std::size_t start = recgl::calls().size();
    frame(0.02f);
    const auto texts = recgl::texts(start);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "glClear(16640)");
    EXPECT_EQ(texts[1], "glPushMatrix()");
    EXPECT_EQ(recgl::calls()[start + 2].name, "glRotatef");
    const double sway = std::sin(0.02 * 0.5) * 10.0 + 25.0;
    EXPECT_FLOAT_EQ(float(recgl::calls()[start + 2].args[0]), float(sway));
    EXPECT_EQ(recgl::calls()[start + 2].args[1], 1.0);
    EXPECT_EQ(texts[3], "glRotatef(0.6, 0, 1, 0)");
    EXPECT_EQ(texts.back(), "glPopMatrix()");
    // The frame leaves the stack where it found it, at the camera translation.
    EXPECT_EQ(recgl::state().modelview.size(), 1u);
    EXPECT_FLOAT_EQ(recgl::state().modelview.back()[14], -3.0f);
    EXPECT_FLOAT_EQ(recgl::state().modelview.back()[13], 0.0f);
    // Depth writes are on again at the end, for the next frame's clear.
    EXPECT_TRUE(recgl::state().depthMask);
    EXPECT_EQ(recgl::state().insideBegin, 0);
}

TEST_F(Scene, TheTickComesAfterTheDrawing) {
    initScene();
    frameDelta = 0.02f;
    const float drawnJitter = arcJitter[0];
    // The arc's first vertex: the first glVertex3f after its colour.
    std::vector<double> firstVertex;
    bool inArc = false;
    recgl::setObserver([&](const recgl::Call& call) {
        if (call.text() == "glColor3f(0.1, 0.06, 0.2)") {
            inArc = true;
        } else if (inArc && call.name == "glVertex3f" && firstVertex.empty()) {
            firstVertex = call.args;
        }
    });
    renderFrame();
    // The frame draws the state the previous frame left, then steps the arc.
    EXPECT_FLOAT_EQ(float(firstVertex[0]), drawnJitter - 1.0f);
    EXPECT_NE(arcJitter[0], drawnJitter);
}

TEST_F(Scene, CaptionShowsTheMeanOfTheRatesInFrames20And40Only) {
    initScene();
    // Powers of two keep the rates exact: 1/128 s is 128 per second.
    for (int i = 1; i <= 19; ++i) {
        frame(1.0f / 128.0f);
    }
    EXPECT_TRUE(testhost::captions().empty());
    frame(1.0f / 16.0f); // 16: the mean of nineteen 128s and one 16 is 122.4, not 20 / 0.21
    ASSERT_EQ(testhost::captions().size(), 1u);
    EXPECT_EQ(testhost::captions()[0], "Kestrune   -=[ FPS:122 ]=-");
    for (int i = 21; i <= 39; ++i) {
        frame(1.0f / 256.0f);
    }
    EXPECT_EQ(testhost::captions().size(), 1u);
    frame(1.0f / 256.0f);
    ASSERT_EQ(testhost::captions().size(), 2u);
    EXPECT_EQ(testhost::captions()[1], "Kestrune   -=[ FPS:256 ]=-");
}

TEST_F(Scene, AZeroFrameDeltaShowsAnInfiniteMeanOnceAndDoesNotTrap) {
    initScene();
    for (int i = 1; i <= 20; ++i) {
        frame(i == 5 ? 0.0f : 0.01f);
    }
    ASSERT_EQ(testhost::captions().size(), 1u);
    EXPECT_EQ(testhost::captions()[0], "Kestrune   -=[ FPS:inf ]=-");
    for (int i = 1; i <= 20; ++i) {
        frame(0.01f);
    }
    ASSERT_EQ(testhost::captions().size(), 2u);
    EXPECT_EQ(testhost::captions()[1], "Kestrune   -=[ FPS:100 ]=-");
}

TEST_F(Scene, CaptionNeverOverrunsItsBuffer) {
    initScene();
    for (int i = 1; i <= 20; ++i) {
        frame(1e-38f); // a mean near 1e38 prints 39 digits: 66 characters in all
    }
    ASSERT_EQ(testhost::captions().size(), 1u);
    EXPECT_LT(testhost::captions()[0].size(), 100u);
    EXPECT_EQ(testhost::captions()[0].rfind("Kestrune   -=[ FPS:", 0), 0u);
}

TEST_F(Scene, SpinWrapsOnceAboveThreeHundredSixty) {
    initScene();
    frame(11.0f); // 330
    EXPECT_FLOAT_EQ(lastSpin(), 330.0f);
    frame(1.0f); // exactly 360 is kept
    EXPECT_FLOAT_EQ(lastSpin(), 360.0f);
    frame(0.5f); // 375 -> 15
    EXPECT_FLOAT_EQ(lastSpin(), 15.0f);
    frame(25.0f); // 15 + 750 = 765 -> 405, still above 360 after the single subtraction
    EXPECT_FLOAT_EQ(lastSpin(), 405.0f);
    frame(0.1f); // 408 -> 48
    EXPECT_FLOAT_EQ(lastSpin(), 48.0f);
}

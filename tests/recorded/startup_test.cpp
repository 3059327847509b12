// The start-up order with a fake platform: each step in turn, and the three failures.
#include "host/host_kit.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> steps;
bool prepareResult = true;
bool createResult = true;

} // namespace

// The platform's steps, faked: each one notes itself, and the first two fail on request.
bool platform::prepareWindowing() {
    steps.emplace_back("prepare");
    return prepareResult;
}
bool platform::createWindow() {
    steps.emplace_back("create");
    return createResult;
}
void platform::showWindow() {
    steps.emplace_back("show");
    clientSizeChanged(624, 441);
}
FrameClock platform::startClock() {
    steps.emplace_back("clock");
    FrameClock clock;
    clock.counterFrequency = 1000;
    clock.counterBase = 5000;
    return clock;
}
void platform::showFatalBox(const char* text, bool owned) {
    steps.emplace_back(std::string("box:") + (owned ? "owned:" : "") + text);
}
void platform::startCaptions() {
    steps.emplace_back(runningFlag ? "captions(running)" : "captions(not running)");
}
int platform::runEventLoop() {
    steps.emplace_back(testhost::soundCalls().empty() ? "loop(silent)" : "loop(sound)");
    EXPECT_TRUE(paintFrame(5000 + 250)); // one frame, a quarter second after the base
    return 0;
}

namespace {

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        steps.clear();
        testhost::soundCalls().clear();
        prepareResult = true;
        createResult = true;
    }
};

} // namespace

TEST_F(Startup, RunsEveryStepInOrderAndReturnsTheLoopsCode) {
    EXPECT_EQ(runHost(), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"prepare", "create", "show", "clock",
                                               "captions(running)", "loop(sound)"}));
    EXPECT_FALSE(runningFlag);
    // The shown window's size reached the viewport, then initScene ran between the clock and
    // the loop, with the size the window stored.
    EXPECT_EQ(recgl::texts()[0], "glViewport(0, 0, 624, 441)");
    EXPECT_EQ(recgl::texts()[1], "glViewport(0, 0, 624, 441)");
    // The frame's clock counts from the base: its delta is its whole elapsed time.
    EXPECT_FLOAT_EQ(elapsedSeconds, 0.25f);
    EXPECT_FLOAT_EQ(frameDelta, 0.25f);
}

// Code 1, not 0: a launcher or a script must be able to tell that nothing ran.
TEST_F(Startup, EachFailureShowsItsBoxAndEndsWithOne) {
    prepareResult = false;
    EXPECT_EQ(runHost(), 1);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"prepare", std::string("box:") + registerFailureText}));

    steps.clear();
    prepareResult = true;
    createResult = false;
    EXPECT_EQ(runHost(), 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"prepare", "create",
                                               std::string("box:") + createFailureText}));
    EXPECT_TRUE(testhost::soundCalls().empty()) << "no scene, no sound";
    EXPECT_TRUE(recgl::calls().empty());
}

TEST_F(Startup, PaintRendersNothingBeforeTheSceneIsUp) {
    runningFlag = false;
    EXPECT_FALSE(paintFrame(123456));
    EXPECT_TRUE(recgl::calls().empty());
    EXPECT_EQ(elapsedSeconds, 0.0f);
}

// The start-up order with a fake platform: each step in turn, and the three failures.
#include "host/host.h"
#include "host/startup.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> steps;
bool registerResult = true;
bool createResult = true;

HostPlatform fakePlatform() {
    HostPlatform p{};
    p.registerWindowClass = [] {
        steps.emplace_back("register");
        return registerResult;
    };
    p.createWindow = [] {
        steps.emplace_back("create");
        return createResult;
    };
    p.showWindow = [] {
        steps.emplace_back("show");
        windowWidth = 624;
        windowHeight = 441;
    };
    p.startClock = [] {
        steps.emplace_back("clock");
        counterFrequency = 1000;
        counterBase = 5000;
    };
    p.showFatalBox = [](const char* text, bool owned) {
        steps.emplace_back(std::string("box:") + (owned ? "owned:" : "") + text);
    };
    p.saveMainWindow = [] {
        steps.emplace_back(runningFlag ? "save(running)" : "save(not running)");
    };
    p.runMessageLoop = [] {
        steps.emplace_back(testhost::soundCalls().empty() ? "loop(silent)" : "loop(sound)");
        EXPECT_TRUE(paintFrame(5000 + 250)); // one frame, a quarter second after the base
        return 0;
    };
    return p;
}

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        steps.clear();
        testhost::soundCalls().clear();
        registerResult = true;
        createResult = true;
    }
};

} // namespace

TEST_F(Startup, RunsEveryStepInOrderAndReturnsTheLoopsCode) {
    EXPECT_EQ(runHost(fakePlatform()), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"register", "create", "show", "clock",
                                               "save(running)", "loop(sound)"}));
    EXPECT_FALSE(runningFlag);
    // initScene ran between the clock and the loop, with the size the window stored.
    EXPECT_EQ(recgl::texts()[0], "glViewport(0, 0, 624, 441)");
    // The frame's clock counts from the base: its delta is its whole elapsed time.
    EXPECT_FLOAT_EQ(elapsedSeconds, 0.25f);
    EXPECT_FLOAT_EQ(frameDelta, 0.25f);
}

TEST_F(Startup, EachFailureShowsItsBoxAndEndsWithZero) {
    registerResult = false;
    EXPECT_EQ(runHost(fakePlatform()), 0);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"register", std::string("box:") + registerFailureText}));

    steps.clear();
    registerResult = true;
    createResult = false;
    EXPECT_EQ(runHost(fakePlatform()), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"register", "create",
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

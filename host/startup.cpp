#include "host/startup.h"

#include "host/host.h"
#include "scene/scene.h"

bool runningFlag = false;
std::int64_t counterFrequency = 0;
std::int64_t counterBase = 0;

int runHost(const HostPlatform& platform) {
    runningFlag = false;
    if (!platform.registerWindowClass()) {
        platform.showFatalBox(registerFailureText, false);
        return 0;
    }
    if (!platform.createWindow()) {
        platform.showFatalBox(createFailureText, false);
        return 0;
    }
    platform.showWindow();
    platform.startClock();
    // Nothing is undone after a failure: the process's end removes the window.
    if (!initScene()) {
        platform.showFatalBox(initFailureText, true);
        return 0;
    }
    runningFlag = true;
    platform.saveMainWindow();
    const int exitCode = platform.runMessageLoop();
    runningFlag = false;
    shutdownScene();
    return exitCode;
}

bool paintFrame(std::int64_t counter) {
    if (!runningFlag) {
        return false;
    }
    advanceFrameClock(counter, counterBase, counterFrequency);
    renderFrame();
    return true;
}

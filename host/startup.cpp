/*
 * Takes start-up one step at a time, each relying on the one before, and holds runningFlag true
 * only from initScene's success until the event loop returns.
 */
#include "host/host_kit.h"

#include "scene/scene.h"

int runHost() {
    runningFlag = false;
    if (!platform::prepareWindowing()) {
        platform::showFatalBox(registerFailureText, false);
        return startupFailureCode;
    }
    if (!platform::createWindow()) {
        platform::showFatalBox(createFailureText, false);
        return startupFailureCode;
    }
    platform::showWindow();
    frameClock = platform::startClock();
    // Nothing is undone after a failure: the process's end removes the window.
    if (!initScene()) {
        platform::showFatalBox(initFailureText, true);
        return startupFailureCode;
    }
    // Set only now because a size change during showWindow checks it and must leave the projection
    // alone until initScene has run.
    runningFlag = true;
    platform::startCaptions();
    const int exitCode = platform::runEventLoop();
    runningFlag = false;
    shutdownScene();
    return exitCode;
}

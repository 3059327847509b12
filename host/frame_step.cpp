#include "host/frame_step.h"

#include "host/host_logic.h"
#include "scene/scene.h"

bool runningFlag = false;
std::int64_t counterFrequency = 0;
std::int64_t counterBase = 0;

bool paintFrame(std::int64_t counter) {
    if (!runningFlag) {
        return false;
    }
    advanceFrameClock(counter, counterBase, counterFrequency);
    renderFrame();
    return true;
}

// The host logic every platform shares: the frame clock arithmetic, the sound toggle and the
// floor toggle.
#include "host/host_logic.h"

void advanceFrameClock(std::int64_t counter, std::int64_t counterBase,
                       std::int64_t counterFrequency) {
    const std::int64_t difference = counter - counterBase;
    const double quotient = static_cast<double>(difference) / static_cast<double>(counterFrequency);
    // Measured against the previous rounded value, from the unrounded quotient.
    frameDelta = static_cast<float>(quotient - elapsedSeconds);
    elapsedSeconds = static_cast<float>(quotient);
}

void toggleSound() {
    soundFlag = 1 - soundFlag;
    if (soundFlag == 0) {
        stopSoundLoop();
    } else {
        playSoundLoop();
    }
}

void setTextureFlag() {
    textureFlag = textureFlag != 0 ? 0 : 1;
}

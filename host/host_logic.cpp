// The host logic every platform shares: the frame clock arithmetic, the sound toggle and the
// floor toggle.
#include "host/host_kit.h"

void advanceFrameClock(std::int64_t counter, const FrameClock& clock) {
    const std::int64_t difference = counter - clock.counterBase;
    const double quotient =
        static_cast<double>(difference) / static_cast<double>(clock.counterFrequency);
    // Measured against the previous rounded value, from the unrounded quotient.
    frameDelta = static_cast<float>(quotient - elapsedSeconds);
    elapsedSeconds = static_cast<float>(quotient);
}

void toggleSound() {
    soundFlag = 1 - soundFlag;
    if (soundFlag == 0) {
        platform::stopSoundLoop();
    } else {
        platform::playSoundLoop();
    }
}

void setTextureFlag() {
    textureFlag = textureFlag != 0 ? 0 : 1;
}

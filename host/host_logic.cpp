// The host logic every platform shares: the frame clock arithmetic and its re-basing for long
// runs, the sound toggle and the floor toggle.
#include "host/host_kit.h"

#include <cmath>

void advanceFrameClock(std::int64_t counter, const FrameClock& clock) {
    const std::int64_t difference = counter - clock.counterBase;
    const double quotient =
        static_cast<double>(difference) / static_cast<double>(clock.counterFrequency);
    // Measured against the previous rounded value, from the unrounded quotient.
    frameDelta = static_cast<float>(quotient - elapsedSeconds);
    elapsedSeconds = static_cast<float>(quotient);
}

std::int64_t rebaseFrameClock(std::int64_t counter, FrameClock& clock, FrameClockRebase& taken) {
    if (clock.counterFrequency <= 0) {
        return 0;
    }
    const double frequency = static_cast<double>(clock.counterFrequency);
    const double quotient = static_cast<double>(counter - clock.counterBase) / frequency;
    if (quotient < frameClockRebaseSeconds) {
        return 0;
    }
    const auto periods = static_cast<std::int64_t>(std::floor(quotient / swayPeriodSeconds));
    taken.periods += periods;
    const auto counts =
        std::llround(static_cast<double>(taken.periods) * swayPeriodSeconds * frequency);
    const std::int64_t shift = counts - taken.counts;
    taken.counts = counts;
    clock.counterBase += shift;
    elapsedSeconds = static_cast<float>(static_cast<double>(elapsedSeconds) -
                                        static_cast<double>(shift) / frequency);
    return shift;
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

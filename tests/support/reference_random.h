// An independent copy of the runtime's generator, for tests that predict the random draws and
// for the test of the generator itself.
#pragma once

#include <cstdint>

namespace testrandom {

struct ReferenceRandom {
    std::uint32_t state = 1;
    float next(float x) {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 32767u) * (1.0f / 32768.0f) * x;
    }
    void skip(int draws) {
        for (int i = 0; i < draws; ++i) {
            next(1.0f);
        }
    }
};

} // namespace testrandom

#include "effects/frand.h"

#include <cstdint>

namespace {
std::uint32_t randomState = 1;
}

int nextRandom() {
    // Unsigned arithmetic wraps modulo 2^32, as the runtime's generator does.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 32767u);
}

float frand(float x) {
    return static_cast<float>(nextRandom()) * (1.0f / 32768.0f) * x;
}

void resetRandom() {
    randomState = 1;
}

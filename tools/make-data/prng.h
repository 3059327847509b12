// The generator's own random numbers: SplitMix64, written out here so that every build, with
// any standard library, draws the same sequence and so writes the same bytes.
#pragma once

#include <cstdint>

class Prng {
  public:
    explicit Prng(std::uint64_t seed) : state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [low, high).
    double range(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform integer in [0, count).
    int below(int count) { return static_cast<int>(uniform() * count); }

  private:
    std::uint64_t state;
};

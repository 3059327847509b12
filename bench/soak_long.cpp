// The long soak: ten million hostile frames (or the count given as the first argument) through
// the spin step and the tick phase, checked every frame as the soak test checks its quarter
// million. Prints the frames, the time and the result; exits with 1 on any violation.
#include "tests/support/soak_check.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    long long frames = 10000000;
    if (argc > 1) {
        frames = std::atoll(argv[1]);
        if (frames <= 0) {
            std::fprintf(stderr, "usage: %s [frames]\n", argv[0]);
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const soak::Result r = soak::run(frames);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    soak::print(r, stdout);
    std::printf("%lld frames in %.1f s (%.2f us per frame): %s\n", r.frames, took.count(),
                took.count() * 1e6 / static_cast<double>(r.frames),
                r.violations == 0 ? "no violation" : "VIOLATED");
    return r.violations == 0 ? 0 : 1;
}

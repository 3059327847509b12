// The simulation's long-run soak, shared by the soak test (a million frames) and the long run in
// bench/ (ten million): the spin step and the tick phase driven by a deterministic mix of
// hostile frame steps, with the state checked after every frame.
//
// Checked every frame: the spin angle against a reference kept here (add delta * 30, take 360
// off once when above 360), the arc accumulator (finite, and at most one 0.015 s step taken
// off), and every spark (age at or below life, life 0 or in [0.5, 1), no NaN or infinity in its
// spawn point, velocity, life or age). After each arc step: the end points of the path exactly
// 0, points 1 to 62 within [-0.5, 0.5] in height and [-0.25, 0.25] in depth, every jitter value
// within [-0.02, 0.02].
//
// Drive it with the core linked against the recording GL (recording off): initScene runs as
// the hosts run it, and the tick phase itself calls no GL.
#pragma once

#include "core/host.h"
#include "effects/arc.h"
#include "scene/draw_phase.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "scene/spin.h"
#include "tests/support/recording_gl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace soak {

inline constexpr float tinyNegative = -1e-6f;

// One kind of hostile frame step: its size, how often a run of it is chosen (out of the sum of
// the weights) and the longest run of it, in frames.
struct StepKind {
    float seconds;
    int weight;
    int longestRun;
};

inline constexpr StepKind stepKinds[] = {
    {0.0f, 3, 4},          // 0: a stalled clock; the caption's rate becomes infinite
    {1e-9f, 3, 60},        // 1: far below every resolution of the simulation
    {0.015f, 6, 200},      // 2: exactly one arc step
    {0.1f, 3, 20},         // 3: a slow machine
    {1.0f, 2, 4},          // 4: a step that respawns every spark
    {20.0f, 1, 8},         // 5: a long stall; its runs are bursts
    {tinyNegative, 2, 12}, // 6: the clock stepping back by a hair
};
inline constexpr int kindCount = sizeof stepKinds / sizeof stepKinds[0];

// The opening, before the weighted mix: a clock that steps back from a standing start takes
// the spin below 0 and the accumulator and the ages down; exact arc steps from an empty
// accumulator; then single and repeated 20 s frames that leave the spin above 360.
struct StepRun {
    int kind;
    int frames;
};
inline constexpr StepRun opening[] = {
    {6, 5}, {0, 2}, {2, 3}, {1, 3}, {6, 2}, {5, 1}, {2, 10}, {5, 3}, {6, 4}, {3, 30}, {4, 2},
};

// The frame steps: the opening, then runs of randomly chosen kinds and lengths from a generator
// of its own (the simulation's frand sequence stays untouched). The same sequence every time.
class HostileSteps {
  public:
    float next() {
        while (runLeft == 0) {
            startRun();
        }
        --runLeft;
        ++framesOfKind[kind];
        return stepKinds[kind].seconds;
    }
    long long framesOf(int k) const { return framesOfKind[k]; }

  private:
    void startRun() {
        constexpr int openingRuns = sizeof opening / sizeof opening[0];
        if (openingAt < openingRuns) {
            kind = opening[openingAt].kind;
            runLeft = opening[openingAt].frames;
            ++openingAt;
            return;
        }
        int totalWeight = 0;
        for (const StepKind& k : stepKinds) {
            totalWeight += k.weight;
        }
        int pick = static_cast<int>(random() % static_cast<std::uint32_t>(totalWeight));
        kind = 0;
        while (pick >= stepKinds[kind].weight) {
            pick -= stepKinds[kind].weight;
            ++kind;
        }
        runLeft =
            1 + static_cast<int>(random() % static_cast<std::uint32_t>(stepKinds[kind].longestRun));
    }
    std::uint32_t random() { // xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    std::uint32_t state = 0x2545f491u;
    int openingAt = 0;
    int kind = 0;
    int runLeft = 0;
    long long framesOfKind[kindCount] = {};
};

struct Result {
    long long frames = 0;
    long long violations = 0;
    char firstViolation[200] = "";
    long long arcSteps = 0;
    long long framesOfKind[kindCount] = {};
    // Frames that left the spin below 0, and above 360 after its single subtraction.
    long long spinsBelowZero = 0;
    long long spinsAbove360 = 0;
    float lowestSpin = 0.0f;
    float highestSpin = 0.0f;
    float lowestAccumulator = 0.0f;
    float highestAccumulator = 0.0f;
    // Spawned sparks at the end; a spark whose age went below 0 by a negative step.
    int sparksSpawned = 0;
    long long negativeAges = 0;
};

// Puts the scene into its state after start-up, as the hosts do, on the no-op GL.
inline void startScene() {
    recgl::reset();
    recgl::setRecording(false);
    windowWidth = 640;
    windowHeight = 480;
    initScene();
}

class Soak {
  public:
    // One frame of the simulation: the spin step and the tick phase, in renderFrame's order.
    void frame(float delta) {
        const float accumulatorBefore = arcAccumulator;
        frameDelta = delta;
        const float spin = advanceSpin(frameDelta);
        tickPhase();
        ++result.frames;

        checkSpin(delta, spin);
        if (checkAccumulator(delta, accumulatorBefore)) {
            ++result.arcSteps;
            checkArc();
        }
        checkSparks(leftSparks, "left");
        checkSparks(rightSparks, "right");
    }

    Result finish() {
        result.sparksSpawned = 0;
        for (const SparkEmitter* e : {&leftSparks, &rightSparks}) {
            for (int i = 0; i < e->count; ++i) {
                result.sparksSpawned += e->life[i] != 0.0f ? 1 : 0;
            }
        }
        return result;
    }

  private:
    void fail(const char* what, int index, float value) {
        if (result.violations++ == 0) {
            std::snprintf(result.firstViolation, sizeof result.firstViolation,
                          "frame %lld (step %g s): %s [%d] = %.9g", result.frames,
                          static_cast<double>(frameDelta), what, index, static_cast<double>(value));
        }
    }

    void checkSpin(float delta, float spin) {
        float expected = referenceSpin + delta * 30.0f;
        if (expected > 360.0f) {
            expected -= 360.0f;
        }
        referenceSpin = expected;
        if (!std::isfinite(spin) || spin != expected) {
            char what[48];
            std::snprintf(what, sizeof what, "spin angle, not %.9g", static_cast<double>(expected));
            fail(what, 0, spin);
        }
        result.spinsBelowZero += spin < 0.0f ? 1 : 0;
        result.spinsAbove360 += spin > 360.0f ? 1 : 0;
        result.lowestSpin = std::fmin(result.lowestSpin, spin);
        result.highestSpin = std::fmax(result.highestSpin, spin);
    }

    // Whether the frame ran an arc step: then, and only then, 0.015 s is taken off the sum.
    bool checkAccumulator(float delta, float before) {
        const float sum = before + delta;
        const bool stepped = sum > 0.015f;
        const float expected = stepped ? sum - 0.015f : sum;
        if (!std::isfinite(arcAccumulator) || arcAccumulator != expected) {
            char what[48];
            std::snprintf(what, sizeof what, "arcAccumulator, not %.9g",
                          static_cast<double>(expected));
            fail(what, 0, arcAccumulator);
        }
        result.lowestAccumulator = std::fmin(result.lowestAccumulator, arcAccumulator);
        result.highestAccumulator = std::fmax(result.highestAccumulator, arcAccumulator);
        return stepped;
    }

    void checkArc() {
        for (const float* path : {arcHeight, arcDepth}) {
            const bool height = path == arcHeight;
            const float range = height ? 0.5f : 0.25f;
            if (path[0] != 0.0f || path[arcPoints - 1] != 0.0f) {
                fail(height ? "arcHeight end point" : "arcDepth end point",
                     path[0] != 0.0f ? 0 : 63, path[0] != 0.0f ? path[0] : path[arcPoints - 1]);
            }
            for (int i = 1; i < arcPoints - 1; ++i) {
                // Written so that a NaN fails too.
                if (!(path[i] >= -range && path[i] <= range)) {
                    fail(height ? "arcHeight" : "arcDepth", i, path[i]);
                }
            }
        }
        for (int i = 0; i < arcStrands * arcPoints; ++i) {
            if (!(arcJitter[i] >= -0.02f && arcJitter[i] <= 0.02f)) {
                fail("arcJitter", i, arcJitter[i]);
            }
        }
    }

    void checkSparks(const SparkEmitter& e, const char* side) {
        char what[48];
        for (int i = 0; i < e.count; ++i) {
            const float life = e.life[i];
            const float age = e.age[i];
            const bool finite = std::isfinite(e.spawnX[i]) && std::isfinite(e.spawnY[i]) &&
                                std::isfinite(e.spawnZ[i]) && std::isfinite(e.velocityX[i]) &&
                                std::isfinite(e.velocityY[i]) && std::isfinite(e.velocityZ[i]) &&
                                std::isfinite(life) && std::isfinite(age);
            if (!finite) {
                std::snprintf(what, sizeof what, "%s spark not finite", side);
                fail(what, i, age);
            }
            if (!(age <= life)) {
                std::snprintf(what, sizeof what, "%s spark age above life %.9g", side,
                              static_cast<double>(life));
                fail(what, i, age);
            }
            if (!(life == 0.0f || (life >= 0.5f && life < 1.0f))) {
                std::snprintf(what, sizeof what, "%s spark life", side);
                fail(what, i, life);
            }
            result.negativeAges += (life != 0.0f && age < 0.0f) ? 1 : 0;
        }
    }

    float referenceSpin = currentSpin();
    Result result;
};

// Starts the scene and runs the given number of hostile frames through the soak.
inline Result run(long long frames) {
    startScene();
    HostileSteps steps;
    Soak soak;
    for (long long f = 0; f < frames; ++f) {
        soak.frame(steps.next());
    }
    Result r = soak.finish();
    for (int k = 0; k < kindCount; ++k) {
        r.framesOfKind[k] = steps.framesOf(k);
    }
    return r;
}

// The summary that the test and the long run print.
inline void print(const Result& r, std::FILE* out) {
    std::fprintf(out, "frames %lld, arc steps %lld, violations %lld\n", r.frames, r.arcSteps,
                 r.violations);
    if (r.violations != 0) {
        std::fprintf(out, "first violation: %s\n", r.firstViolation);
    }
    std::fprintf(out, "frames per step:");
    for (int k = 0; k < kindCount; ++k) {
        std::fprintf(out, " %g s: %lld;", static_cast<double>(stepKinds[k].seconds),
                     r.framesOfKind[k]);
    }
    std::fprintf(out, "\nspin from %g to %g; %lld frames below 0, %lld above 360\n",
                 static_cast<double>(r.lowestSpin), static_cast<double>(r.highestSpin),
                 r.spinsBelowZero, r.spinsAbove360);
    std::fprintf(out, "arcAccumulator from %g to %g s; %d sparks spawned; %lld negative ages\n",
                 static_cast<double>(r.lowestAccumulator),
                 static_cast<double>(r.highestAccumulator), r.sparksSpawned, r.negativeAges);
}

} // namespace soak

// The arc, the tick phase and a whole frame against the no-op GL: the core's own cost per call,
// without a driver. bench/performance.sh sets the tick phase against the whole frame.
#include "core/host.h"
#include "effects/arc.h"
#include "scene/draw_phase.h"
#include "scene/scene.h"
#include "tests/support/recording_gl.h"

#include <benchmark/benchmark.h>

namespace {

void quietGl() {
    recgl::reset();
    recgl::setRecording(false);
}

void BM_updateArc(benchmark::State& state) {
    seedArc();
    for (auto _ : state) {
        updateArc();
        benchmark::DoNotOptimize(arcJitter[0]);
    }
}
BENCHMARK(BM_updateArc);

void BM_drawArc(benchmark::State& state) {
    quietGl();
    seedArc();
    for (auto _ : state) {
        recgl::state().modelview.back() = recgl::State::identity();
        drawArc();
    }
}
BENCHMARK(BM_drawArc);

void startScene() {
    quietGl();
    windowWidth = 640;
    windowHeight = 480;
    initScene();
}

// The simulation's share of a frame: the arc step and both emitters at a 60 Hz step.
void BM_tickPhase(benchmark::State& state) {
    startScene();
    frameDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        tickPhase();
    }
}
BENCHMARK(BM_tickPhase);

void BM_renderFrame(benchmark::State& state) {
    startScene();
    for (auto _ : state) {
        frameDelta = 1.0f / 60.0f;
        elapsedSeconds += frameDelta;
        renderFrame();
    }
}
BENCHMARK(BM_renderFrame);

} // namespace

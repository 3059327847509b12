// The sparks and the electrodes against the no-op GL. The spark figures are per spark
// ("per_spark", the time per spark of one call): they should stay flat from 48 to 4,800.
#include "effects/electrodes.h"
#include "effects/spark_emitter.h"
#include "tests/support/recording_gl.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float sparkStep = 0.3f / 60.0f; // one 60 Hz frame in emitter time

void quietGl() {
    recgl::reset();
    recgl::setRecording(false);
}

// An emitter in its steady state: every spark spawned and somewhere in its life.
void warmUp(SparkEmitter& e) {
    e.setAnchor(-1.0f, 1.0f, 0.0f);
    e.setDrift(0.5f, 0.0f, 0.0f);
    for (int i = 0; i < 600; ++i) {
        e.update(sparkStep);
    }
}

void perSpark(benchmark::State& state) {
    state.counters["per_spark"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_sparkUpdate(benchmark::State& state) {
    SparkEmitter e(static_cast<int>(state.range(0)));
    warmUp(e);
    for (auto _ : state) {
        e.update(sparkStep);
        benchmark::DoNotOptimize(e.age[0]);
    }
    perSpark(state);
}
BENCHMARK(BM_sparkUpdate)->Arg(48)->Arg(480)->Arg(4800);

void BM_sparkDraw(benchmark::State& state) {
    quietGl();
    SparkEmitter e(static_cast<int>(state.range(0)));
    warmUp(e);
    for (auto _ : state) {
        e.draw();
    }
    perSpark(state);
}
BENCHMARK(BM_sparkDraw)->Arg(48)->Arg(480)->Arg(4800);

// One emitter's whole share of a frame, in the scene's order: the draw, then the update.
void BM_sparkFrame(benchmark::State& state) {
    quietGl();
    SparkEmitter e(static_cast<int>(state.range(0)));
    warmUp(e);
    for (auto _ : state) {
        e.draw();
        e.update(sparkStep);
    }
    perSpark(state);
}
BENCHMARK(BM_sparkFrame)->Arg(48)->Arg(480)->Arg(4800);

void BM_drawElectrodes(benchmark::State& state) {
    quietGl();
    for (auto _ : state) {
        recgl::state().modelview.back() = recgl::State::identity();
        drawElectrodes(1);
    }
}
BENCHMARK(BM_drawElectrodes);

} // namespace

// The one source of randomness: the runtime library's linear congruential generator, written
// out here so that every platform and compiler draws the same sequence.
#pragma once

// The next raw value, 0 to 32767. The state starts at 1 and is never seeded.
int nextRandom();

// A float in [0, x) for x > 0, in (x, 0] for x < 0.
float frand(float x);

// Puts the generator back to its state at load. For tests and tools that replay a run.
void resetRandom();

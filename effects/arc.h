// The electric arc: sixteen ribbon strands around one randomly wandering path.
#pragma once

inline constexpr int arcPoints = 64;
inline constexpr int arcStrands = 16;

// The shared path's height and depth at each point; points 0 and 63 stay 0.
extern float arcHeight[arcPoints];
extern float arcDepth[arcPoints];
// Each strand's offset from the path, strand by strand (strand 0's 64 points first).
extern float arcJitter[arcStrands * arcPoints];
// Frame time not yet consumed by 15 ms arc steps.
extern float arcAccumulator;

// The limits of one path point, in their order: against the previous point (already updated),
// then the next point (its old value), then the range. Each moves the value only when it lies
// strictly beyond its bound, so a later limit overrides an earlier one.
float limitPathValue(float value, float previous, float next, float range);

// Fills the three tables; 1,148 random draws.
void seedArc();
// One fixed step: height pass, depth pass, jitter pass; 1,148 random draws.
void updateArc();
// Adds the frame's time step to the accumulator and runs at most one step when it passes
// 0.015 s.
void tickArc(float frameDelta);
// Draws the sixteen strands untextured, lifted by (0, 0.975, 0) on the current matrix.
void drawArc();

// What the portable core shares with the program it runs in: the values the host writes and the
// core reads, and the services the program provides (core/platform.h).
//
// The core (scene/, effects/, textures/) includes this header and no platform header. The values
// and startSound are defined once, in core/host.cpp.
#pragma once

#include "core/platform.h"

// Seconds since the clock base, and the time the last frame took, both single precision.
// Both are 0 before the first frame, so the first frame's delta is its whole elapsed time.
extern float elapsedSeconds;
extern float frameDelta;

// Display and sound flags, both 1 at load. Any nonzero textureFlag counts as on.
extern int textureFlag;
extern int soundFlag;

// The client size from the latest size change. Only initScene reads it.
extern int windowWidth;
extern int windowHeight;

// Sets soundFlag and starts the loop. The last step of initScene.
void startSound();

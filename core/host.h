// What the portable core needs from the program it runs in: the values it shares with its host,
// and the three services a host provides.
//
// The core (scene/, effects/, textures/) includes this header and no platform header; the hosts
// include it to fill the values and implement the services. The values and startSound are
// defined once, in core/host.cpp. The services are link-time functions: every program links
// exactly one implementation of them (a window host's, the silent one in host/headless/, or a
// test's recording double).
#pragma once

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

// --- Host services, one implementation per program ---

// Replaces the window caption.
void setWindowCaption(const char* text);
// Plays the sound loop from its beginning, without end; silent when it cannot.
void playSoundLoop();
// Stops the loop that playSoundLoop started; harmless when nothing plays.
void stopSoundLoop();

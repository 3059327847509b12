// The host services and shared values that the portable core uses.
//
// The core (scene/, effects/, textures/) includes this header and no platform header. The
// values below are defined once, in host/host_state.cpp; the three platform services at the
// end are implemented by each host (Win32, SDL2), by the headless tools and by the tests.
#pragma once

#include <cstdint>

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

// The sound loop's file, opened by bare name from the current directory.
inline constexpr const char* soundFileName = "zintloop.wav";

// Start-up failures, each shown in a modal error box before the program exits with code 0.
inline constexpr const char* fatalCaption = "Fatal Blow";
inline constexpr const char* registerFailureText =
    "Failed to register the idiot window class, right before creating the window.";
inline constexpr const char* createFailureText = "Failed to create the effect window.";
inline constexpr const char* initFailureText = "Failed to initialize the visual effect.";

// The window's class name and its caption until the first frame-rate caption.
inline constexpr const char* windowTitle = "Kestrune";

// Advances the frame clock from a counter reading: elapsedSeconds becomes the rounded
// quotient, and frameDelta the unrounded quotient minus the previous rounded elapsedSeconds.
void advanceFrameClock(std::int64_t counter, std::int64_t counterBase,
                       std::int64_t counterFrequency);

// Sets soundFlag and starts the loop. Called last by initScene.
void startSound();
// Key S: stops the loop, or starts it again from its first sample.
void toggleSound();
// Key T: flips textureFlag between 1 and 0 (0 shows the opaque floor).
void setTextureFlag();

// --- Platform services, one implementation per host ---

// Replaces the window caption.
void setWindowCaption(const char* text);
// Plays soundFileName from its beginning in an endless loop; silent when it cannot.
void playSoundLoop();
// Stops the loop that playSoundLoop started; harmless when nothing plays.
void stopSoundLoop();

// The host logic every platform shares: the frame clock arithmetic, the two key toggles, and the
// program's fixed texts. The values they work on are the core's (core/host.h).
#pragma once

#include "core/host.h"

#include <cstdint>

// Start-up failures, each shown in a modal error box before the program exits with code 1.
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

// Key S: stops the loop, or starts it again from its first sample.
void toggleSound();
// Key T: flips textureFlag between 1 and 0 (0 shows the opaque floor).
void setTextureFlag();

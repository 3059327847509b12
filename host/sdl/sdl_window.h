// The SDL2 window and its OpenGL context: the part of the native host that the effect and the
// empty-loop benchmark share. It makes the window, the context and the fatal box; it knows
// nothing of the scene, the frame clock, the keys or the sound.
#pragma once

struct SDL_Window;

// Starts SDL's video subsystem. False when there is no usable video driver (no display).
bool initVideo();
// Creates the hidden, resizable window with the given caption and makes its double-buffered
// compatibility context current, swap interval 0, and traces the pixel format. False when the
// window or the context cannot be made.
bool createEffectWindow(const char* caption);
// Shows the window, brings its outer size to 640 x 480 where the platform reports its borders
// (else the client area is 640 x 480), and returns the client size.
void showEffectWindow(int& width, int& height);
// The window of createEffectWindow, null before it and after a failure.
SDL_Window* effectWindow();
// Releases and deletes the context; harmless when there is none.
void deleteEffectContext();
// A modal error box captioned fatalCaption, owned by the window when asked, and the same text
// on stderr (the box cannot show without a display).
void showEffectFatalBox(const char* text, bool ownedByWindow);

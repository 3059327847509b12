// The SDL2 window and its OpenGL context: the part of the native host that the effect and the
// empty-loop benchmark share. It makes the window, the context and the fatal box, and gives the
// shared start-up order its window steps (prepareWindowing, createWindow, showWindow,
// showFatalBox); it knows nothing of the scene, the frame clock, the keys or the sound.
#pragma once

#include <string>

struct SDL_Window;

// What the command line asks of the window. The defaults are the specified window: 640 x 480
// outside, framed by the window manager, and frames as fast as they come.
struct WindowRequest {
    bool fullscreen = false; // the desktop's resolution, without a mode switch
    // A client area of this size instead of the 640 x 480 outer size; 0 for the default.
    int clientWidth = 0;
    int clientHeight = 0;
    bool vsync = false; // swap interval 1, or adaptive where the driver has it
};

// Starts SDL's video subsystem on a display. False when there is none: no display named, no
// usable video driver, or only a driver that shows nothing (SDL's offscreen and dummy).
bool initVideo();
// Creates the hidden, resizable window with the given caption, as setWindowRequest asked (the
// default window when it was not called), makes its double-buffered compatibility context
// current, and traces the pixel format. False when the window or the context cannot be made.
bool createEffectWindow(const char* caption);
// Shows the window and returns the client size in pixels. Unless fullscreen or given a client
// size, it brings the outer size to 640 x 480 where the platform reports its borders (else the
// client area is 640 x 480); both are in the window's own units, which a scaled output
// multiplies.
void showEffectWindow(int& width, int& height);
// Hands the client size in pixels to clientSizeChanged, and traces it where it is not the
// window's own size. For every size change and restore of the window.
void passClientSize();
// Switches between the window and fullscreen at the desktop's resolution.
void toggleFullscreen();
bool isFullscreen();
// Whether the connection to the display has failed for good, with its cause in plain words.
// On Wayland SDL's event pump does not always notice: libdecor's part of it can then spin
// forever on the failed connection, so the loop asks before every pump. Elsewhere always false
// (a lost X server ends the program through Xlib).
bool displayLost(std::string* cause);
// The window of createEffectWindow, null before it and after a failure.
SDL_Window* effectWindow();
// Releases and deletes the context; harmless when there is none.
void deleteEffectContext();
// The window that createEffectWindow (and so platform::createWindow) makes; set before runHost.
void setWindowRequest(const WindowRequest& request);

// Whether the trace (and the libraries' own messages) reach stderr; off unless --verbose.
void setVerboseOutput(bool verbose);
bool verboseOutput();

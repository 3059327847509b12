// What the layer-shell program's files share: the connection and its globals, one record per
// output with its surface, and the EGL display and context that draw into every surface.
//
// One process draws every output. The scene is one (core/host.h) and moves by the time each
// frame reports, not by frames, so drawing it on several surfaces in turn keeps it at real-time
// speed on each; one context holds the textures once, one connection sees every output come and
// go, and the screensaver's input on any output ends them all together.
#pragma once

#include "host/wayland/wayland_options.h"

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

// One output and the surface the program keeps on it.
struct WaylandOutput {
    std::uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    // The output's name (HDMI-A-1), from wl_output or xdg-output, whichever says it.
    std::string name;
    int scale = 1;
    // The current mode's refresh in millihertz, 0 when not told.
    int refreshMilliHertz = 0;
    // The first wl_output.done has come: the properties above are complete.
    bool described = false;
    // Not to be drawn on: --output names another.
    bool skipped = false;

    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    // The scale the compositor prefers for the surface, in 120ths; 0 while it has said none.
    int scale120 = 0;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    // The surface's size in the output's logical pixels (the layer surface's configure), and
    // the buffer's in real pixels.
    int logicalWidth = 0;
    int logicalHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The buffer scale set on the surface (1 under a fractional scale's viewport).
    int bufferScale = 0;
    // A frame is wanted: the first after a configure, or the compositor's frame callback came.
    bool frameDue = false;
    wl_callback* frameCallback = nullptr;
    // Frames drawn since the last rate report.
    int framesCounted = 0;
};

struct WaylandHost {
    WaylandOptions options;
    std::string programName = "kestrune-wayland";

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
    wl_seat* seat = nullptr;
    std::uint32_t seatName = 0;

    std::vector<std::unique_ptr<WaylandOutput>> outputs;

    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLConfig eglConfig = nullptr;
    EGLContext eglContext = EGL_NO_CONTEXT;

    // The pixel size the context's viewport and the projection were last set for: with one
    // output, or outputs of one size, a frame sets neither again. 0 until the first frame,
    // which always sets both (initScene's projection is not the shape-keeping one).
    int drawnWidth = 0;
    int drawnHeight = 0;

    // The screensaver's input asked for the end.
    bool endRequested = false;
    // Why a start-up step failed, for the one line on stderr.
    std::string failureCause;
};

// The one state, made by main and released by releaseWaylandHost.
WaylandHost& waylandHost();

// --- wayland_outputs.cpp ---

// A wl_output global came (or went): its record, its description and, once described, its
// surface; a removed one loses its surface and its record.
void addOutput(std::uint32_t globalName, std::uint32_t version);
void removeOutput(std::uint32_t globalName);
// Every described output without a surface gets one (once the context is there).
void settleOutputs();
// For outputs announced before the xdg-output manager: their names through it.
void describeOutputsByXdgOutput();
// Whether the outputs' names are complete, for the start-up's check of --output.
bool outputNamesKnown();
// Destroys the output's surface and everything drawn into it; the record stays.
void destroyOutputSurface(WaylandOutput& output);
// Draws one frame on the output's surface at COUNTER and asks for the next frame callback.
void drawOutput(WaylandOutput& output, std::int64_t counter);

// --- wayland_input.cpp ---

// The seat's keyboard, pointer and touch, for the screensaver (the wallpaper takes no input).
void bindSeat(std::uint32_t globalName, std::uint32_t version);
void releaseSeat();

// --- wayland_window.cpp ---

// Lets go of every surface, the context, EGL and the connection; harmless when nothing was made.
void releaseWaylandHost();

// --- wayland_main.cpp ---

// CLOCK_MONOTONIC in nanoseconds: the program's frame counter.
std::int64_t waylandNanoseconds();

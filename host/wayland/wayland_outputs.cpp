// The outputs and the surface on each: a layer surface anchored to all four edges, drawn at the
// output's own pixels (its integer scale, or the fractional scale the compositor prefers through
// a viewport), and paced by its own frame callbacks. An output that comes gets a surface once it
// is described; one that goes, or whose surface the compositor closes, loses it.
#include "host/wayland/wayland_host.h"

#include "host/host_kit.h"

#include <fractional-scale-client.h>
#include <viewporter-client.h>
#include <wlr-layer-shell-client.h>
#include <xdg-output-client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

WaylandOutput* findOutput(std::uint32_t globalName) {
    for (auto& output : waylandHost().outputs) {
        if (output->globalName == globalName) {
            return output.get();
        }
    }
    return nullptr;
}

// The buffer's size for the surface's logical size: by the preferred fractional scale (rounded
// half away from zero, as the protocol asks) where there is one, else by the output's scale.
void computePixelSize(WaylandOutput& output) {
    if (output.scale120 > 0 && output.viewport != nullptr) {
        output.pixelWidth =
            static_cast<int>(std::lround(output.logicalWidth * output.scale120 / 120.0));
        output.pixelHeight =
            static_cast<int>(std::lround(output.logicalHeight * output.scale120 / 120.0));
    } else {
        output.pixelWidth = output.logicalWidth * output.scale;
        output.pixelHeight = output.logicalHeight * output.scale;
    }
    output.pixelWidth = std::max(output.pixelWidth, 1);
    output.pixelHeight = std::max(output.pixelHeight, 1);
}

// A new size or scale: the buffer follows at the next frame, drawn at once unless a frame
// callback is still to come (then it comes with that).
void applySize(WaylandOutput& output) {
    if (output.surface == nullptr || output.logicalWidth <= 0 || output.logicalHeight <= 0) {
        return;
    }
    const int oldWidth = output.pixelWidth;
    const int oldHeight = output.pixelHeight;
    const int oldScale = output.bufferScale;
    computePixelSize(output);
    if (output.scale120 > 0 && output.viewport != nullptr) {
        output.bufferScale = 1;
        wp_viewport_set_destination(output.viewport, output.logicalWidth, output.logicalHeight);
    } else {
        output.bufferScale = output.scale;
    }
    wl_surface_set_buffer_scale(output.surface, output.bufferScale);
    WaylandHost& host = waylandHost();
    if (output.eglWindow == nullptr) {
        output.eglWindow =
            wl_egl_window_create(output.surface, output.pixelWidth, output.pixelHeight);
        output.eglSurface = eglCreateWindowSurface(
            host.eglDisplay, host.eglConfig,
            reinterpret_cast<EGLNativeWindowType>(output.eglWindow), nullptr);
        if (output.eglSurface != EGL_NO_SURFACE) {
            // The compositor's frame callbacks pace the frames; a swap that waited as well would
            // hold every other output up behind this one.
            eglMakeCurrent(host.eglDisplay, output.eglSurface, output.eglSurface, host.eglContext);
            eglSwapInterval(host.eglDisplay, 0);
        } else if (host.options.verbose) {
            std::fprintf(stderr, "%s: %s: cannot make an EGL surface (0x%x)\n",
                         host.programName.c_str(), output.name.c_str(),
                         static_cast<unsigned>(eglGetError()));
        }
    } else if (output.pixelWidth != oldWidth || output.pixelHeight != oldHeight) {
        wl_egl_window_resize(output.eglWindow, output.pixelWidth, output.pixelHeight, 0, 0);
    }
    const bool changed = output.pixelWidth != oldWidth || output.pixelHeight != oldHeight ||
                         output.bufferScale != oldScale;
    if (!changed) {
        return; // the same size told again (an output's done after another's change)
    }
    if (output.frameCallback == nullptr) {
        output.frameDue = true;
    }
    if (host.options.verbose) {
        const bool fractional = output.scale120 > 0 && output.viewport != nullptr;
        std::fprintf(stderr, "%s: %s: %dx%d pixels (%dx%d at scale %g), %.3f Hz\n",
                     host.programName.c_str(), output.name.c_str(), output.pixelWidth,
                     output.pixelHeight, output.logicalWidth, output.logicalHeight,
                     fractional ? output.scale120 / 120.0 : static_cast<double>(output.scale),
                     output.refreshMilliHertz / 1000.0);
    }
}

void onLayerConfigure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                      std::uint32_t width, std::uint32_t height) {
    auto& output = *static_cast<WaylandOutput*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    output.logicalWidth = static_cast<int>(width);
    output.logicalHeight = static_cast<int>(height);
    applySize(output);
}

// The compositor took the surface away (its output is going, say): it is destroyed; an output
// that stays gets no new one, as the compositor meant it to have none.
void onLayerClosed(void* data, zwlr_layer_surface_v1*) {
    destroyOutputSurface(*static_cast<WaylandOutput*>(data));
}

const zwlr_layer_surface_v1_listener layerListener = {onLayerConfigure, onLayerClosed};

void onPreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto& output = *static_cast<WaylandOutput*>(data);
    if (output.scale120 != static_cast<int>(scale)) {
        output.scale120 = static_cast<int>(scale);
        applySize(output);
    }
}

const wp_fractional_scale_v1_listener fractionalScaleListener = {onPreferredScale};

void onFrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto& output = *static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    output.frameCallback = nullptr;
    output.frameDue = true;
}

const wl_callback_listener frameListener = {onFrameDone};

void createOutputSurface(WaylandOutput& output) {
    WaylandHost& host = waylandHost();
    const bool screensaver = host.options.role == SurfaceRole::Screensaver;
    output.surface = wl_compositor_create_surface(host.compositor);
    output.layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        host.layerShell, output.surface, output.output,
        screensaver ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        screensaver ? "kestrune-screensaver" : "kestrune-wallpaper");
    zwlr_layer_surface_v1_add_listener(output.layerSurface, &layerListener, &output);
    zwlr_layer_surface_v1_set_anchor(output.layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1: the whole output, panels and their exclusive zones included.
    zwlr_layer_surface_v1_set_exclusive_zone(output.layerSurface, -1);
    zwlr_layer_surface_v1_set_size(output.layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        output.layerSurface, screensaver ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                         : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!screensaver) {
        // The wallpaper takes no pointer or touch either: an empty input region passes them on.
        wl_region* none = wl_compositor_create_region(host.compositor);
        wl_surface_set_input_region(output.surface, none);
        wl_region_destroy(none);
    }
    if (host.viewporter != nullptr && host.fractionalScaleManager != nullptr) {
        output.viewport = wp_viewporter_get_viewport(host.viewporter, output.surface);
        output.fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
            host.fractionalScaleManager, output.surface);
        wp_fractional_scale_v1_add_listener(output.fractionalScale, &fractionalScaleListener,
                                            &output);
    }
    // The first commit carries no buffer: the compositor answers it with the configure.
    wl_surface_commit(output.surface);
}

// Once the output is described and named: its surface, unless --output names another.
void settle(WaylandOutput& output) {
    WaylandHost& host = waylandHost();
    // Surfaces wait for the context, which their EGL surfaces are made for.
    if (!output.described || output.surface != nullptr || output.skipped ||
        host.layerShell == nullptr || host.compositor == nullptr ||
        host.eglContext == EGL_NO_CONTEXT) {
        return;
    }
    if (!host.options.outputName.empty()) {
        if (output.name.empty()) {
            return; // its name is still to come
        }
        if (output.name != host.options.outputName) {
            output.skipped = true;
            return;
        }
    }
    createOutputSurface(output);
}

void onGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {}

void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t, std::int32_t,
            std::int32_t refresh) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<WaylandOutput*>(data)->refreshMilliHertz = refresh;
    }
}

void onOutputDone(void* data, wl_output*) {
    auto& output = *static_cast<WaylandOutput*>(data);
    output.described = true;
    if (output.surface != nullptr) {
        applySize(output); // the scale may have changed
    }
    settle(output);
}

void onScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<WaylandOutput*>(data)->scale = std::max(factor, 1);
}

void onName(void* data, wl_output*, const char* name) {
    static_cast<WaylandOutput*>(data)->name = name;
}

void onDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {onGeometry, onMode, onOutputDone,
                                           onScale,    onName, onDescription};

void onXdgPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void onXdgSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void onXdgDone(void* data, zxdg_output_v1*) {
    settle(*static_cast<WaylandOutput*>(data));
}
void onXdgName(void* data, zxdg_output_v1*, const char* name) {
    auto& output = *static_cast<WaylandOutput*>(data);
    if (output.name.empty()) {
        output.name = name;
    }
}
void onXdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener = {onXdgPosition, onXdgSize, onXdgDone, onXdgName,
                                                   onXdgDescription};

void describeByXdgOutput(WaylandOutput& output) {
    WaylandHost& host = waylandHost();
    if (host.xdgOutputManager != nullptr && output.xdgOutput == nullptr) {
        output.xdgOutput =
            zxdg_output_manager_v1_get_xdg_output(host.xdgOutputManager, output.output);
        zxdg_output_v1_add_listener(output.xdgOutput, &xdgOutputListener, &output);
    }
}

} // namespace

void addOutput(std::uint32_t globalName, std::uint32_t version) {
    WaylandHost& host = waylandHost();
    auto output = std::make_unique<WaylandOutput>();
    output->globalName = globalName;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(host.registry, globalName, &wl_output_interface, std::min(version, 4U)));
    wl_output_add_listener(output->output, &outputListener, output.get());
    describeByXdgOutput(*output);
    host.outputs.push_back(std::move(output));
}

void settleOutputs() {
    for (auto& output : waylandHost().outputs) {
        settle(*output);
    }
}

void describeOutputsByXdgOutput() {
    for (auto& output : waylandHost().outputs) {
        describeByXdgOutput(*output);
    }
}

bool outputNamesKnown() {
    for (const auto& output : waylandHost().outputs) {
        if (output->name.empty()) {
            return false;
        }
    }
    return true;
}

void removeOutput(std::uint32_t globalName) {
    WaylandHost& host = waylandHost();
    WaylandOutput* output = findOutput(globalName);
    if (output == nullptr) {
        return;
    }
    if (host.options.verbose) {
        std::fprintf(stderr, "%s: %s: gone\n", host.programName.c_str(), output->name.c_str());
    }
    destroyOutputSurface(*output);
    if (output->xdgOutput != nullptr) {
        zxdg_output_v1_destroy(output->xdgOutput);
    }
    if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output->output);
    } else {
        wl_output_destroy(output->output);
    }
    host.outputs.erase(std::remove_if(host.outputs.begin(), host.outputs.end(),
                                      [output](const auto& o) { return o.get() == output; }),
                       host.outputs.end());
}

void destroyOutputSurface(WaylandOutput& output) {
    WaylandHost& host = waylandHost();
    if (output.eglSurface != EGL_NO_SURFACE) {
        // Off the surface first: the context stays current without one.
        eglMakeCurrent(host.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, host.eglContext);
        eglDestroySurface(host.eglDisplay, output.eglSurface);
        output.eglSurface = EGL_NO_SURFACE;
    }
    if (output.eglWindow != nullptr) {
        wl_egl_window_destroy(output.eglWindow);
        output.eglWindow = nullptr;
    }
    if (output.frameCallback != nullptr) {
        wl_callback_destroy(output.frameCallback);
        output.frameCallback = nullptr;
    }
    if (output.fractionalScale != nullptr) {
        wp_fractional_scale_v1_destroy(output.fractionalScale);
        output.fractionalScale = nullptr;
    }
    if (output.viewport != nullptr) {
        wp_viewport_destroy(output.viewport);
        output.viewport = nullptr;
    }
    if (output.layerSurface != nullptr) {
        zwlr_layer_surface_v1_destroy(output.layerSurface);
        output.layerSurface = nullptr;
    }
    if (output.surface != nullptr) {
        wl_surface_destroy(output.surface);
        output.surface = nullptr;
    }
    output.frameDue = false;
    output.logicalWidth = 0;
    output.logicalHeight = 0;
    output.pixelWidth = 0;
    output.pixelHeight = 0;
    output.bufferScale = 0;
}

void drawOutput(WaylandOutput& output, std::int64_t counter) {
    WaylandHost& host = waylandHost();
    output.frameDue = false;
    if (eglMakeCurrent(host.eglDisplay, output.eglSurface, output.eglSurface, host.eglContext) ==
        EGL_FALSE) {
        return;
    }
    // Each surface has its own size and shape; the scene keeps its shape on each. The context
    // is shared, so they are set again only when this surface's size is not the last one's.
    if (output.pixelWidth != host.drawnWidth || output.pixelHeight != host.drawnHeight) {
        clientSizeChanged(output.pixelWidth, output.pixelHeight);
        setProjectionAspect(output.pixelWidth, output.pixelHeight);
        host.drawnWidth = output.pixelWidth;
        host.drawnHeight = output.pixelHeight;
    }
    // Asked before the swap, so that the swap's commit carries it.
    output.frameCallback = wl_surface_frame(output.surface);
    wl_callback_add_listener(output.frameCallback, &frameListener, &output);
    if (paintFrame(counter)) {
        eglSwapBuffers(host.eglDisplay, output.eglSurface);
        ++output.framesCounted;
    }
}

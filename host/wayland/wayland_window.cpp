// The connection, its globals, EGL and the context: the start-up steps of core/platform.h. The
// surfaces themselves are wayland_outputs.cpp's; this file makes what they all draw with.
#include "host/wayland/wayland_host.h"

#include "host/host_kit.h"

#include <fractional-scale-client.h>
#include <viewporter-client.h>
#include <wlr-layer-shell-client.h>
#include <xdg-output-client.h>

#include <EGL/eglext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

WaylandHost state;

// What the program names when it cannot run here.
constexpr const char* elsewhere = "run kestrune there instead";

void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    WaylandHost& host = state;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        host.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4U)));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        // Version 1 has every request used here; later ones are taken when offered.
        host.layerShell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
            registry, name, &zwlr_layer_shell_v1_interface, std::min(version, 4U)));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        host.xdgOutputManager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3U)));
        describeOutputsByXdgOutput();
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        host.viewporter = static_cast<wp_viewporter*>(
            wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        host.fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(name, version);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        bindSeat(name, version);
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t name) {
    if (name == state.seatName && state.seat != nullptr) {
        releaseSeat();
        return;
    }
    removeOutput(name);
}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// An EGL config that draws desktop OpenGL into a window with a depth buffer and no alpha: the
// scene clears to a transparent black, which over an opaque buffer is the black it means.
bool chooseConfig() {
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             16,
                             EGL_NONE};
    EGLint count = 0;
    if (eglChooseConfig(state.eglDisplay, wanted, nullptr, 0, &count) == EGL_FALSE || count == 0) {
        return false;
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(state.eglDisplay, wanted, configs.data(), count, &count);
    state.eglConfig = configs[0];
    for (EGLConfig config : configs) {
        EGLint alpha = 0;
        eglGetConfigAttrib(state.eglDisplay, config, EGL_ALPHA_SIZE, &alpha);
        if (alpha == 0) {
            state.eglConfig = config;
            break;
        }
    }
    return true;
}

} // namespace

WaylandHost& waylandHost() {
    return state;
}

bool platform::prepareWindowing() {
    // Where libwayland would look, asked first so that the one line is ours: a socket handed
    // over, an absolute WAYLAND_DISPLAY, or a name (wayland-0 by default) in XDG_RUNTIME_DIR.
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool named = name != nullptr && *name != '\0';
    if ((socket == nullptr || *socket == '\0') && !(named && name[0] == '/') &&
        (runtime == nullptr || *runtime == '\0')) {
        state.failureCause = std::string("cannot reach a Wayland compositor (") +
                             (named ? "XDG_RUNTIME_DIR is not set" : "WAYLAND_DISPLAY is not set") +
                             "); on an X11 desktop " + elsewhere;
        return false;
    }
    state.display = wl_display_connect(nullptr);
    if (state.display == nullptr) {
        state.failureCause = std::string("cannot connect to the Wayland compositor \"") +
                             (named ? name : "wayland-0") + "\" (" + std::strerror(errno) +
                             "); on an X11 desktop " + elsewhere;
        return false;
    }
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &registryListener, nullptr);
    // The globals, then what binding them brought (the outputs' descriptions and names).
    wl_display_roundtrip(state.display);
    wl_display_roundtrip(state.display);
    if (state.compositor == nullptr || state.layerShell == nullptr) {
        state.failureCause = std::string("the Wayland compositor has no layer shell "
                                         "(zwlr_layer_shell_v1), as GNOME and weston have none; ") +
                             elsewhere;
        return false;
    }
    if (!state.options.outputName.empty() && outputNamesKnown()) {
        bool found = false;
        std::string names;
        for (const auto& output : state.outputs) {
            found = found || output->name == state.options.outputName;
            names += (names.empty() ? "" : ", ") + output->name;
        }
        if (!found) {
            state.failureCause = "there is no output named \"" + state.options.outputName +
                                 "\" (the outputs: " + (names.empty() ? "none" : names) + ")";
            return false;
        }
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    state.eglDisplay = getPlatformDisplay != nullptr
                           ? getPlatformDisplay(EGL_PLATFORM_WAYLAND_EXT, state.display, nullptr)
                           : eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(state.display));
    EGLint major = 0;
    EGLint minor = 0;
    if (state.eglDisplay == EGL_NO_DISPLAY ||
        eglInitialize(state.eglDisplay, &major, &minor) == EGL_FALSE) {
        state.eglDisplay = EGL_NO_DISPLAY;
        state.failureCause = std::string("there is no EGL for this Wayland display (is Mesa's "
                                         "libegl-mesa0 installed?); ") +
                             elsewhere;
        return false;
    }
    return true;
}

bool platform::createWindow() {
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE || !chooseConfig()) {
        state.failureCause =
            std::string("EGL has no desktop OpenGL with a depth buffer for windows; ") + elsewhere;
        return false;
    }
    // No attributes: a compatibility context of the driver's choosing, where GL 1.1 lives.
    state.eglContext = eglCreateContext(state.eglDisplay, state.eglConfig, EGL_NO_CONTEXT, nullptr);
    if (state.eglContext == EGL_NO_CONTEXT) {
        state.failureCause =
            std::string("cannot create an OpenGL context through EGL; ") + elsewhere;
        return false;
    }
    // Current without a surface, so that the scene can load its textures before any output is
    // configured, and stays so between outputs (Mesa's EGL has the surfaceless extension).
    if (eglMakeCurrent(state.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, state.eglContext) ==
        EGL_FALSE) {
        state.failureCause = std::string("cannot make the OpenGL context current without a "
                                         "surface (EGL_KHR_surfaceless_context); ") +
                             elsewhere;
        return false;
    }
    return true;
}

void platform::showWindow() {
    // The outputs' surfaces are made as the outputs are described; their first configures come
    // with this round trip. The scene's first shape is the first output's.
    settleOutputs();
    wl_display_roundtrip(state.display);
    int width = 640;
    int height = 480;
    for (const auto& output : state.outputs) {
        if (output->pixelWidth > 0) {
            width = output->pixelWidth;
            height = output->pixelHeight;
            break;
        }
    }
    clientSizeChanged(width, height);
}

// No box: a line on stderr, where a session's log keeps it.
void platform::showFatalBox(const char* text, bool) {
    std::fprintf(stderr, "%s: %s\n", state.programName.c_str(),
                 state.failureCause.empty() ? text : state.failureCause.c_str());
}

void releaseWaylandHost() {
    for (auto& output : state.outputs) {
        destroyOutputSurface(*output);
        if (output->xdgOutput != nullptr) {
            zxdg_output_v1_destroy(output->xdgOutput);
        }
        if (output->output != nullptr) {
            wl_output_destroy(output->output);
        }
    }
    state.outputs.clear();
    if (state.eglDisplay != EGL_NO_DISPLAY) {
        eglMakeCurrent(state.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (state.eglContext != EGL_NO_CONTEXT) {
            eglDestroyContext(state.eglDisplay, state.eglContext);
        }
        eglTerminate(state.eglDisplay);
    }
    releaseSeat();
    if (state.fractionalScaleManager != nullptr) {
        wp_fractional_scale_manager_v1_destroy(state.fractionalScaleManager);
    }
    if (state.viewporter != nullptr) {
        wp_viewporter_destroy(state.viewporter);
    }
    if (state.xdgOutputManager != nullptr) {
        zxdg_output_manager_v1_destroy(state.xdgOutputManager);
    }
    if (state.layerShell != nullptr) {
        zwlr_layer_shell_v1_destroy(state.layerShell);
    }
    if (state.compositor != nullptr) {
        wl_compositor_destroy(state.compositor);
    }
    if (state.registry != nullptr) {
        wl_registry_destroy(state.registry);
    }
    if (state.display != nullptr) {
        wl_display_disconnect(state.display);
    }
    const WaylandOptions options = state.options;
    const std::string name = state.programName;
    state = WaylandHost{};
    state.options = options;
    state.programName = name;
}

// An offscreen OpenGL context on Mesa through EGL, for the tests and the capture tool.
//
// EGL's surfaceless platform with a pbuffer surface: no display server, no window, and a
// desktop GL compatibility context that runs the core's immediate-mode calls and GLU as they
// are. It renders with whatever driver Mesa picks (llvmpipe on a machine without a GPU; set
// LIBGL_ALWAYS_SOFTWARE=1 to insist on it). It does not swap: frames are read back.
#pragma once

#include <string>
#include <vector>

class HeadlessContext {
  public:
    HeadlessContext() = default;
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // Creates a width x height RGB surface with a 16-bit depth buffer and makes it current.
    bool open(int width, int height);
    // Releases and destroys everything; the object can be opened again.
    void close();
    void makeCurrent();
    // Leaves no context current on this thread, as after a window host has shut down.
    void releaseCurrent();

    int width() const { return surfaceWidth; }
    int height() const { return surfaceHeight; }
    // The colour buffer as RGB rows, top row first (as an image file stores them).
    std::vector<unsigned char> readPixels() const;
    // The renderer string of the current context, for messages.
    std::string renderer() const;
    const std::string& error() const { return lastError; }

  private:
    void* display = nullptr;
    void* config = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    // Whether the GL 1.1 layer is open on this context; only a layer build opens it.
    [[maybe_unused]] bool layerOpen = false;
    std::string lastError;
};

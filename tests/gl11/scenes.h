// Small scenes drawn with the core's GL 1.1 calls, written once (scenes.inc) and compiled twice:
// against desktop GL and GLU (namespace desktop_gl) and against the layer's gl11/gl.h
// (namespace layer_gl). Each draws into a size x size viewport on the current context.
#pragma once

#include <vector>

namespace gl11_scenes {

inline constexpr int size = 96;

struct Scene {
    const char* name;
    void (*draw)();
};

} // namespace gl11_scenes

namespace desktop_gl {
extern const gl11_scenes::Scene scenes[];
extern const int sceneCount;
// The modelview matrices glGetFloatv reads after a run of stack calls, 16 floats each.
std::vector<float> matrixReadBack();
} // namespace desktop_gl

namespace layer_gl {
extern const gl11_scenes::Scene scenes[];
extern const int sceneCount;
std::vector<float> matrixReadBack();
} // namespace layer_gl

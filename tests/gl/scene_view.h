// Helpers for rendering the scene on the headless context and finding scene points in the
// picture. Header only: the gl suite globs its *.cpp files as tests.
#pragma once

#include "core/host.h"
#include "core/opengl.h"
#include "effects/arc.h"
#include "host/headless/headless_context.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "tests/support/rgb_pixels.h"

#include <array>
#include <cmath>
#include <vector>

namespace sceneview {

inline constexpr int width = 640;
inline constexpr int height = 480;

using testimage::Rgb;

class Picture {
  public:
    Picture() = default;
    explicit Picture(std::vector<unsigned char> rows) : pixels(std::move(rows)) {}
    Rgb at(int x, int y) const { return testimage::rgbAt(pixels, width, x, y); }
    std::vector<unsigned char> pixels; // top row first
};

// Replaces a texture's image by one solid colour, mipmaps included.
inline void makeSolid(const Texture& texture, unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char texels[12] = {r, g, b, r, g, b, r, g, b, r, g, b};
    texture.bind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, texels);
}

// All sixteen strands on one straight line from (-1, 0.975, 0) to (1, 0.975, 0): where they
// overlap they add up to a known colour.
inline void flattenArc() {
    for (int i = 0; i < arcPoints; ++i) {
        arcHeight[i] = 0.0f;
        arcDepth[i] = 0.0f;
    }
    for (float& j : arcJitter) {
        j = 0.0f;
    }
}

inline void clearSparks() {
    for (SparkEmitter* e : {&leftSparks, &rightSparks}) {
        for (int i = 0; i < e->count; ++i) {
            e->life[i] = 0.0f;
        }
    }
}

// Puts a motionless spark of leftSparks at (x, y, z), a quarter through its life of 1 (fade
// 0.75, colour (0.7, 0.6, 1.0)).
inline void placeSpark(int i, float x, float y, float z) {
    const float age = 0.25f;
    leftSparks.life[i] = 1.0f;
    leftSparks.age[i] = age;
    leftSparks.spawnX[i] = x;
    leftSparks.spawnY[i] = y + 6.0f * age * age; // gravity takes this off again
    leftSparks.spawnZ[i] = z;
    leftSparks.velocityX[i] = 0.0f;
    leftSparks.velocityY[i] = 0.0f;
    leftSparks.velocityZ[i] = 0.0f;
}

// A frame that changes no state: with frameDelta 0 the spin, the arc and the sparks stand
// still, so the same frame can be drawn again with one thing changed.
inline Picture stillFrame(HeadlessContext& context) {
    frameDelta = 0.0f;
    renderFrame();
    glFinish();
    return Picture(context.readPixels());
}

// The pixel (column, row from the top) at which a scene point appears while the camera has no
// spin and the sway angle `tilt`.
inline std::array<int, 2> project(float tilt, float x, float y, float z) {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glPushMatrix();
    glRotatef(tilt, 1.0f, 0.0f, 0.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    return {static_cast<int>(std::floor(wx)), height - 1 - static_cast<int>(std::floor(wy))};
}

} // namespace sceneview

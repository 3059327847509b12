#include "effects/billboard.h"

#include "core/opengl.h"

#include <cmath>

namespace {
constexpr float pi = 3.14159265f;
// Degrees per radian, negated: the turn applied is the opposite of the one read.
constexpr float negativeDegreesPerRadian = -57.295776f;
} // namespace

void rotationMatrix(float angle, float x, float y, float z, float* out) {
    const float r = angle * pi / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    const float t = 1.0f - c;

    out[0] = x * x + (1.0f - x * x) * c;
    out[1] = x * y * t + z * s;
    out[2] = x * z * t - y * s;
    out[3] = 0.0f;

    out[4] = x * y * t - z * s;
    out[5] = y * y + (1.0f - y * y) * c;
    out[6] = y * z * t + x * s;
    out[7] = 0.0f;

    out[8] = x * z * t + y * s;
    out[9] = y * z * t - x * s;
    out[10] = z * z + (1.0f - z * z) * c;
    out[11] = 0.0f;

    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
}

void applyBillboard() {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Elements 8 and 10 are the x and z of the local z axis in eye space: its heading about y.
    const float angle = std::atan2(m[8], m[10]) * negativeDegreesPerRadian;
    rotationMatrix(angle, 0.0f, 1.0f, 0.0f, m);
    glMultMatrixf(m);
}

// The arc's path walks at random within neighbour and range limits; each strand jitters
// around it. The tables are static and nothing here allocates.
#include "effects/arc.h"

#include "core/opengl.h"
#include "effects/frand.h"

float arcHeight[arcPoints];
float arcDepth[arcPoints];
float arcJitter[arcStrands * arcPoints];
float arcAccumulator = 0.0f;

namespace {

constexpr float arcStep = 0.015f;
constexpr float neighbourLimit = 0.05f;
constexpr float jitterLimit = 0.02f;
constexpr float ribbonHalfHeight = 0.008f;

// One pass over points 1 to 62: the previous neighbour is already updated in this pass, the
// next one still holds its old value.
void walkPath(float* path, float changeScale, float range) {
    for (int i = 1; i < arcPoints - 1; ++i) {
        const float changed = path[i] + (frand(1.0f) - 0.5f) * changeScale;
        path[i] = limitPathValue(changed, path[i - 1], path[i + 1], range);
    }
}

void seedPath(float* path) {
    path[0] = 0.0f;
    path[arcPoints - 1] = 0.0f;
    for (int i = 1; i < arcPoints - 1; ++i) {
        path[i] = frand(0.5f) - 0.25f;
    }
}

} // namespace

float limitPathValue(float value, float previous, float next, float range) {
    float h = value;
    if (h > previous + neighbourLimit) {
        h = previous + neighbourLimit;
    }
    if (h < previous - neighbourLimit) {
        h = previous - neighbourLimit;
    }
    if (h > next + neighbourLimit) {
        h = next + neighbourLimit;
    }
    if (h < next - neighbourLimit) {
        h = next - neighbourLimit;
    }
    if (h > range) {
        h = range;
    }
    if (h < -range) {
        h = -range;
    }
    return h;
}

void seedArc() {
    seedPath(arcHeight);
    seedPath(arcDepth);
    for (float& jitter : arcJitter) {
        jitter = frand(0.05f) - 0.025f;
    }
}

void updateArc() {
    walkPath(arcHeight, 0.1f, 0.5f);
    walkPath(arcDepth, 0.05f, 0.25f);
    for (float& jitter : arcJitter) {
        jitter += (frand(1.0f) - 0.5f) * 0.012f;
        if (jitter > jitterLimit) {
            jitter = jitterLimit;
        }
        if (jitter < -jitterLimit) {
            jitter = -jitterLimit;
        }
    }
}

void tickArc(float frameDelta) {
    // At most one step per frame: a long frame leaves a surplus that later frames use up.
    arcAccumulator += frameDelta;
    if (arcAccumulator > arcStep) {
        updateArc();
        arcAccumulator -= arcStep;
    }
}

void drawArc() {
    glDisable(GL_TEXTURE_2D);
    // No push: the caller's enclosing pop removes the lift.
    glTranslatef(0.0f, 0.975f, 0.0f);
    glColor3f(0.1f, 0.06f, 0.2f);
    for (int s = 0; s < arcStrands; ++s) {
        const float* jitter = arcJitter + s * arcPoints;
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < arcPoints; ++i) {
            const float j = jitter[i];
            const float h = arcHeight[i];
            const float d = arcDepth[i];
            const float x = static_cast<float>(i) * 2.0f / 63.0f + j - 1.0f;
            glVertex3f(x, j + h - ribbonHalfHeight, d);
            glVertex3f(x, j + h + ribbonHalfHeight, d);
        }
        glEnd();
    }
    glEnable(GL_TEXTURE_2D);
}

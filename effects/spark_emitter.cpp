#include "effects/spark_emitter.h"

#include "effects/billboard.h"
#include "effects/frand.h"

#include "core/opengl.h"

#include <cmath>

namespace {

constexpr float pi = 3.14159265f;
constexpr float gravityHalf = 6.0f;     // half the downward acceleration of 12
constexpr float restingHeight = 0.025f; // just above the floor plane, where sparks slide
constexpr float halfSide = 0.1f;

std::unique_ptr<float[]> sparkArray(int n, float value) {
    std::unique_ptr<float[]> array(new float[static_cast<unsigned>(n)]);
    for (int i = 0; i < n; ++i) {
        array[i] = value;
    }
    return array;
}

} // namespace

// The member initialisers run in declaration order, which is the arrays' allocation order.
SparkEmitter::SparkEmitter(int sparkCount)
    : count(sparkCount > 0 ? sparkCount : 0), spawnX(sparkArray(count, 0.0f)),
      spawnY(sparkArray(count, 0.0f)), spawnZ(sparkArray(count, 0.0f)),
      velocityX(sparkArray(count, 0.0f)), velocityY(sparkArray(count, 0.0f)),
      velocityZ(sparkArray(count, 0.0f)), life(sparkArray(count, 0.0f)),
      age(sparkArray(count, 0.0f)), red(sparkArray(count, 0.4f)), green(sparkArray(count, 0.2f)),
      blue(sparkArray(count, 1.0f)) {
    for (int i = 0; i < count; ++i) {
        age[i] = frand(-0.5f);
    }
}

SparkEmitter::~SparkEmitter() = default;

void SparkEmitter::setAnchor(float x, float y, float z) {
    anchor[0] = x;
    anchor[1] = y;
    anchor[2] = z;
}

void SparkEmitter::setDrift(float x, float y, float z) {
    drift[0] = x;
    drift[1] = y;
    drift[2] = z;
}

void SparkEmitter::update(float dt) {
    for (int i = 0; i < count; ++i) {
        age[i] += dt;
        // Strictly: a spark exactly at its life (or at age 0 before its first spawn) waits.
        if (age[i] > life[i]) {
            respawn(i);
        }
    }
}

// Four draws, always in this order: life, speed, azimuth, elevation. Whatever the step took
// beyond the old life is dropped.
void SparkEmitter::respawn(int i) {
    life[i] = frand(0.5f) + 0.5f;
    age[i] = 0.0f;
    const float speed = frand(2.0f) + 1.0f;
    const float azimuth = frand(2.0f * pi);
    const float elevation = frand(pi) - pi / 2.0f;
    velocityX[i] = std::cos(elevation) * std::cos(azimuth) * speed * 0.5f + drift[0];
    velocityY[i] = std::sin(elevation) * speed * 0.5f + drift[1];
    velocityZ[i] = std::cos(elevation) * std::sin(azimuth) * speed * 0.5f + drift[2];
    spawnX[i] = anchor[0];
    spawnY[i] = anchor[1];
    spawnZ[i] = anchor[2];
}

void SparkEmitter::draw() const {
    for (int i = 0; i < count; ++i) {
        if (life[i] == 0.0f) {
            continue; // never spawned
        }
        const float fade = 1.0f - age[i] / life[i];
        // Fade 1 is a spark respawned by the last update, fade 0 one that has just died.
        if (!(fade > 0.0f && fade < 1.0f)) {
            continue;
        }

        const float own[3] = {red[i], green[i], blue[i]};
        float colour[3];
        for (int c = 0; c < 3; ++c) {
            colour[c] = fade < 0.5f
                            ? endColour[c] * (0.5f - fade) * 2.0f + own[c] * fade * 2.0f
                            : startColour[c] * (fade - 0.5f) * 2.0f + own[c] * (1.0f - fade) * 2.0f;
        }
        glColor3f(colour[0], colour[1], colour[2]);

        // Closed form from the spawn: flight under gravity, then resting on the floor while
        // the horizontal velocity carries on.
        const float t = age[i];
        const float x = spawnX[i] + velocityX[i] * t;
        float y = spawnY[i] + velocityY[i] * t - gravityHalf * (t * t);
        if (y < restingHeight) {
            y = restingHeight;
        }
        const float z = spawnZ[i] + velocityZ[i] * t;

        glPushMatrix();
        glTranslatef(x, y, z);
        applyBillboard();
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-halfSide, -halfSide);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(halfSide, -halfSide);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(halfSide, halfSide);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-halfSide, halfSide);
        glEnd();
        glPopMatrix();
    }
}

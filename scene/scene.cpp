// The scene's spine: one-time GL set-up and the per-frame driver.
#include "scene/scene.h"

#include "core/data_files.h"
#include "core/host.h"
#include "core/opengl.h"
#include "effects/arc.h"
#include "scene/draw_phase.h"
#include "scene/scene_objects.h"
#include "scene/spin.h"

#include <cmath>
#include <cstdio>

namespace {
int frameCount = 0;
double rateSum = 0.0;
float spinAngle = 0.0f;

constexpr int captionPeriod = 20;
} // namespace

void setProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height (a minimised window) would divide by zero; use 1 as the viewport does.
    const int aspectHeight = height != 0 ? height : 1;
    gluPerspective(55.0, static_cast<double>(width) / static_cast<double>(aspectHeight), 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
}

bool initScene() {
    glViewport(0, 0, windowWidth, windowHeight);
    setProjection(windowWidth, windowHeight);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);

    // Loaded last, sparkTexture stays bound into the first frame.
    floorTexture.load(floorTextureFile);
    environmentTexture.load(environmentTextureFile);
    sparkTexture.load(sparkTextureFile);

    seedArc();
    startSound();
    return true;
}

float advanceSpin(float delta) {
    spinAngle += delta * 30.0f;
    if (spinAngle > 360.0f) {
        spinAngle -= 360.0f; // once: a jump past 720 is brought back over the next frames
    }
    return spinAngle;
}

float currentSpin() {
    return spinAngle;
}

void renderFrame() {
    ++frameCount;
    // A frameDelta of 0 gives +inf here, which IEEE arithmetic carries without trapping.
    rateSum += 1.0 / static_cast<double>(frameDelta);
    if (frameCount == captionPeriod) {
        char caption[100];
        std::snprintf(caption, sizeof caption, "Kestrune   -=[ FPS:%.0f ]=-", rateSum * 0.05);
        platform::setWindowCaption(caption);
        frameCount = 0;
        rateSum = 0.0;
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();

    const double sway = std::sin(static_cast<double>(elapsedSeconds) * 0.5) * 10.0 + 25.0;
    glRotatef(static_cast<float>(sway), 1.0f, 0.0f, 0.0f);

    glRotatef(advanceSpin(frameDelta), 0.0f, 1.0f, 0.0f);

    drawPhase();
    tickPhase();

    glPopMatrix();
}

void shutdownScene() {}

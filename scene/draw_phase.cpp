// The passes of one frame and the GL state carried between them. Nothing saves or restores
// attribute state: each pass sets what it needs and the next relies on what it leaves.
//
// The floor's reflection is drawn twice over, with no stencil: the mirror image first (the
// electrodes draw their own), then the half-transparent floor over it, then the direct image.
// Only the electrodes write depth, so the sparks, the arc and the floor never hide each other.
#include "scene/draw_phase.h"

#include "core/host.h"
#include "core/opengl.h"
#include "effects/arc.h"
#include "effects/electrodes.h"
#include "scene/floor.h"
#include "scene/scene_objects.h"

namespace {

void electrodePass() {
    glPushMatrix();
    // With textureFlag 0 texturing stays as the last frame left it: on after any frame.
    if (textureFlag != 0) {
        glEnable(GL_TEXTURE_2D);
    }
    drawElectrodes(environmentTexture.glName());
    glPopMatrix();
}

void mirroredPass() {
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glPushMatrix();
    sparkTexture.bind();
    glScalef(1.0f, -1.0f, 1.0f);
    leftSparks.draw();
    rightSparks.draw();
    drawArc(); // switches texturing off and on again; the pop takes its translation away
    glPopMatrix();
}

void directPass() {
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glPushMatrix();
    sparkTexture.bind();
    leftSparks.draw();
    rightSparks.draw();
    glPopMatrix();
    // Outside the push: its translation stays until the frame's outer pop.
    drawArc();
}

} // namespace

void drawPhase() {
    electrodePass();
    mirroredPass();
    drawFloor();
    directPass();
    glDepthMask(GL_TRUE); // the next frame's depth clear obeys the mask
}

void tickPhase() {
    tickArc(frameDelta);
    // The sparks live in their own time, 0.3 of real time; the product is taken in double.
    const float sparkStep = static_cast<float>(static_cast<double>(frameDelta) * 0.3);
    leftSparks.setAnchor(-1.0f, 1.0f, 0.0f);
    leftSparks.setDrift(0.5f, 0.0f, 0.0f);
    leftSparks.update(sparkStep);
    rightSparks.setAnchor(1.0f, 1.0f, 0.0f);
    rightSparks.setDrift(-0.5f, 0.0f, 0.0f);
    rightSparks.update(sparkStep);
}

// The passes of one frame and the GL state carried between them. Nothing saves or restores
// attribute state: each pass sets what it needs and the next relies on what it leaves.
#include "scene/draw_phase.h"

#include "effects/arc.h"
#include "scene/opengl.h"

void drawPhase() {
    // The direct pass's arc: additive, depth-tested, writing no depth.
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    drawArc();
    glDepthMask(GL_TRUE);
}

void tickPhase() {
    tickArc();
}

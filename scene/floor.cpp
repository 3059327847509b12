#include "scene/floor.h"

#include "core/host.h"
#include "core/opengl.h"
#include "scene/scene_objects.h"

namespace {
constexpr float halfSide = 2.25f;
} // namespace

void drawFloor() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    floorTexture.bind();
    glBegin(GL_QUADS);
    // Half alpha lets the reflections show through at half strength; with textureFlag 0 the
    // floor is opaque and dim, and hides them.
    if (textureFlag != 0) {
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    } else {
        glColor3f(0.3f, 0.25f, 0.3f);
    }
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-halfSide, 0.0f, -halfSide);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(halfSide, 0.0f, -halfSide);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(halfSide, 0.0f, halfSide);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-halfSide, 0.0f, halfSide);
    glEnd();
}

#include "effects/electrodes.h"

#include "core/opengl.h"
#include "effects/electrode_mesh.h"

#include <cstdint>

void drawElectrodeMesh() {
    const ElectrodeMesh& mesh = electrodeMesh();
    glBegin(GL_TRIANGLES);
    for (const std::uint8_t v : mesh.corner) {
        glNormal3f(mesh.normal[v][0], mesh.normal[v][1], mesh.normal[v][2]);
        glVertex3f(mesh.position[v][0], mesh.position[v][1], mesh.position[v][2]);
    }
    glEnd();
}

void drawElectrodes(unsigned int environmentMap) {
    glBindTexture(GL_TEXTURE_2D, environmentMap);
    glColor3f(1.0f, 1.0f, 1.0f); // modulating by white shows the map's own colours
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_SPHERE_MAP));
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_SPHERE_MAP));
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);

    // Each transform builds on the last. The mesh's z becomes the vertical at half size.
    // Left electrode:
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(0.5f, 0.5f, 0.5f);
    glTranslatef(-2.5f, 0.0f, 1.0f);
    drawElectrodeMesh();
    // its reflection, turned over about x below the floor:
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 2.0f);
    drawElectrodeMesh();
    // the right electrode's reflection, the mirror image across x = 0:
    glTranslatef(5.0f, 0.0f, 0.0f);
    glScalef(-1.0f, 1.0f, 1.0f);
    drawElectrodeMesh();
    // and the right electrode, turned back up:
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 2.0f);
    drawElectrodeMesh();

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

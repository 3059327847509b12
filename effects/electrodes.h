// The pair of electrodes, each with its upside-down reflection below the floor.
#pragma once

// Sends the horn once in one GL_TRIANGLES block: per corner its normal, then its vertex; no
// texture coordinate, no colour.
void drawElectrodeMesh();

// Draws the four copies of the horn, sphere-mapped with the environment map (the GL name of a
// 2D texture, which the draw phase gives), opaque and writing depth. Leaves texture generation
// off, the environment map bound, the colour white, blending
// off, the depth function GL_LESS and the modelview changed (the caller pops it).
void drawElectrodes(unsigned int environmentMap);

// The pair of electrodes, each with its upside-down reflection below the floor.
#pragma once

// Sends the horn once in one GL_TRIANGLES block: per corner its normal, then its vertex; no
// texture coordinate, no colour.
void drawElectrodeMesh();

// Draws the four copies of the horn, sphere-mapped with environmentTexture, opaque and writing
// depth. Leaves texture generation off, environmentTexture bound, the colour white, blending
// off, the depth function GL_LESS and the modelview changed (the caller pops it).
void drawElectrodes();

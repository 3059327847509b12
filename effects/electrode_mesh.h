// The electrode horn: a tube that tapers and bends through 45 degrees, closed by two discs,
// smooth-shaded and carrying normals only (its look comes from sphere mapping). Pure data:
// the drawing is in electrodes.cpp.
#pragma once

#include <cstdint>

inline constexpr int electrodeRings = 6;
inline constexpr int electrodeRingVertices = 24;
inline constexpr int electrodeVertexCount = electrodeRings * electrodeRingVertices + 2; // 146
inline constexpr int electrodeTriangleCount =
    2 * electrodeRingVertices + (electrodeRings - 1) * 2 * electrodeRingVertices;
inline constexpr int electrodeCornerCount = electrodeTriangleCount * 3; // 864

struct ElectrodeMesh {
    float position[electrodeVertexCount][3];
    float normal[electrodeVertexCount][3]; // unit length
    // Vertex indices of the triangles' corners, in drawing order.
    std::uint8_t corner[electrodeCornerCount];
};

// Built once, during start-up, from the horn's geometric rule.
const ElectrodeMesh& electrodeMesh();

// Index of vertex j (taken modulo 24) of ring k, and of the two disc centres.
int electrodeRingVertex(int k, int j);
inline constexpr int electrodeBaseCentre = 0;
inline constexpr int electrodeTipCentre = electrodeVertexCount - 1;

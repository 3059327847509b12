// The mesh is computed in double from the rule and stored as floats; that keeps it within a
// few millionths of the tabulated horn on every compiler.
#include "effects/electrode_mesh.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double bendRadius = 2.799593;
constexpr double baseX = -0.288508;
constexpr double baseZ = -1.010401;
constexpr double baseRadius = 0.284156;
constexpr double tipRadius = 0.058253;
constexpr double ringStepDegrees = 9.0;    // five steps bend the axis through 45 degrees
constexpr double vertexStepDegrees = 15.0; // 24 vertices round each ring

struct Vector {
    double x, y, z;
};

Vector operator-(Vector a, Vector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector operator+(Vector a, Vector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vector cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector normalised(Vector a) {
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}

Vector ringCentre(int k) {
    const double phi = ringStepDegrees * k * pi / 180.0;
    return {baseX + bendRadius * (1.0 - std::cos(phi)), 0.0, baseZ + bendRadius * std::sin(phi)};
}

// j = 0 lies on the inner side of the bend, j = 6 at +y.
Vector ringPoint(int k, int j) {
    const double phi = ringStepDegrees * k * pi / 180.0;
    const double theta = vertexStepDegrees * j * pi / 180.0;
    const double radius = baseRadius - k * (baseRadius - tipRadius) / (electrodeRings - 1);
    const Vector centre = ringCentre(k);
    const Vector inward{std::cos(phi), 0.0, -std::sin(phi)};
    return {centre.x + radius * std::cos(theta) * inward.x, centre.y + radius * std::sin(theta),
            centre.z + radius * std::cos(theta) * inward.z};
}

ElectrodeMesh buildMesh() {
    ElectrodeMesh mesh{};
    Vector points[electrodeVertexCount];
    points[electrodeBaseCentre] = ringCentre(0);
    points[electrodeTipCentre] = ringCentre(electrodeRings - 1);
    for (int k = 0; k < electrodeRings; ++k) {
        for (int j = 0; j < electrodeRingVertices; ++j) {
            points[electrodeRingVertex(k, j)] = ringPoint(k, j);
        }
    }

    // Corners counter-clockwise seen from outside: base disc, the five bands, tip disc.
    int n = 0;
    auto triangle = [&](int a, int b, int c) {
        mesh.corner[n++] = static_cast<std::uint8_t>(a);
        mesh.corner[n++] = static_cast<std::uint8_t>(b);
        mesh.corner[n++] = static_cast<std::uint8_t>(c);
    };
    const int last = electrodeRings - 1;
    for (int j = 0; j < electrodeRingVertices; ++j) {
        triangle(electrodeBaseCentre, electrodeRingVertex(0, j + 1), electrodeRingVertex(0, j));
    }
    for (int k = 0; k < last; ++k) {
        for (int j = 0; j < electrodeRingVertices; ++j) {
            triangle(electrodeRingVertex(k, j), electrodeRingVertex(k + 1, j + 1),
                     electrodeRingVertex(k + 1, j));
            triangle(electrodeRingVertex(k, j), electrodeRingVertex(k, j + 1),
                     electrodeRingVertex(k + 1, j + 1));
        }
    }
    for (int j = 0; j < electrodeRingVertices; ++j) {
        triangle(electrodeTipCentre, electrodeRingVertex(last, j),
                 electrodeRingVertex(last, j + 1));
    }

    // Smooth normals: each vertex sums the unit normals of the faces that use it.
    Vector sums[electrodeVertexCount] = {};
    for (int t = 0; t < electrodeCornerCount; t += 3) {
        const Vector a = points[mesh.corner[t]];
        const Vector face =
            normalised(cross(points[mesh.corner[t + 1]] - a, points[mesh.corner[t + 2]] - a));
        for (int c = 0; c < 3; ++c) {
            sums[mesh.corner[t + c]] = sums[mesh.corner[t + c]] + face;
        }
    }
    for (int v = 0; v < electrodeVertexCount; ++v) {
        const Vector unit = normalised(sums[v]);
        mesh.position[v][0] = static_cast<float>(points[v].x);
        mesh.position[v][1] = static_cast<float>(points[v].y);
        mesh.position[v][2] = static_cast<float>(points[v].z);
        mesh.normal[v][0] = static_cast<float>(unit.x);
        mesh.normal[v][1] = static_cast<float>(unit.y);
        mesh.normal[v][2] = static_cast<float>(unit.z);
    }
    return mesh;
}

// Dynamic initialisation: computed once while the program starts, never during a frame.
const ElectrodeMesh builtMesh = buildMesh();

} // namespace

int electrodeRingVertex(int k, int j) {
    return 1 + k * electrodeRingVertices + (j % electrodeRingVertices);
}

const ElectrodeMesh& electrodeMesh() {
    return builtMesh;
}

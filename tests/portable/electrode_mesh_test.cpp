// The horn's mesh against sample vertices worked out independently from its geometric rule,
// its bounds, drawing order and symmetry.
#include "effects/electrode_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct Sample {
    const char* name;
    int vertex;
    float position[3];
    float normal[3];
};

const Sample samples[] = {
    {"c(0)", electrodeBaseCentre, {-0.288508f, 0.0f, -1.010401f}, {0.0f, 0.0f, -1.0f}},
    {"P(0,0)",
     electrodeRingVertex(0, 0),
     {-0.004352f, 0.0f, -1.010401f},
     {0.842188f, 0.036314f, -0.537959f}},
    {"P(0,1)",
     electrodeRingVertex(0, 1),
     {-0.014034f, 0.073545f, -1.010401f},
     {0.805545f, 0.252198f, -0.536183f}},
    {"P(0,6)",
     electrodeRingVertex(0, 6),
     {-0.288508f, 0.284156f, -1.010401f},
     {-0.033381f, 0.868209f, -0.495075f}},
    {"P(0,12)",
     electrodeRingVertex(0, 12),
     {-0.572664f, 0.0f, -1.010401f},
     {-0.890656f, -0.039659f, -0.452945f}},
    {"P(0,18)",
     electrodeRingVertex(0, 18),
     {-0.288508f, -0.284156f, -1.010401f},
     {0.042691f, -0.865673f, -0.498787f}},
    {"P(1,0)",
     electrodeRingVertex(1, 0),
     {-0.018007f, 0.0f, -0.609832f},
     {0.998963f, -0.000375f, -0.045538f}},
    {"P(5,0)",
     electrodeRingVertex(5, 0),
     {0.572664f, 0.0f, 0.928020f},
     {0.997010f, -0.033645f, -0.069556f}},
    {"P(5,6)",
     electrodeRingVertex(5, 6),
     {0.531473f, 0.058253f, 0.969210f},
     {0.456877f, 0.787273f, 0.414083f}},
    {"P(5,12)",
     electrodeRingVertex(5, 12),
     {0.490283f, 0.0f, 1.010401f},
     {-0.178095f, 0.035487f, 0.983373f}},
    {"c(5)", electrodeTipCentre, {0.531473f, 0.0f, 0.969210f}, {0.707107f, 0.0f, 0.707107f}},
};

// The samples are rounded to six decimals.
constexpr float tolerance = 0.000005f;

} // namespace

TEST(ElectrodeMesh, AgreesWithTheSampleVertices) {
    const ElectrodeMesh& mesh = electrodeMesh();
    for (const Sample& s : samples) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(mesh.position[s.vertex][c], s.position[c], tolerance) << s.name << " " << c;
            EXPECT_NEAR(mesh.normal[s.vertex][c], s.normal[c], tolerance) << s.name << " n" << c;
        }
    }
}

TEST(ElectrodeMesh, HasUnitNormalsAndTheStatedBounds) {
    const ElectrodeMesh& mesh = electrodeMesh();
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < electrodeVertexCount; ++v) {
        const float* n = mesh.normal[v];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-6f) << v;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], mesh.position[v][c]);
            high[c] = std::max(high[c], mesh.position[v][c]);
        }
    }
    const float bound[3] = {0.572664f, 0.284156f, 1.010401f};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(low[c], -bound[c], tolerance) << c;
        EXPECT_NEAR(high[c], bound[c], tolerance) << c;
    }
}

TEST(ElectrodeMesh, SendsItsTrianglesInDrawingOrderAndUsesEveryVertex) {
    const ElectrodeMesh& mesh = electrodeMesh();
    const auto triangle = [&](int t, int a, int b, int c) {
        EXPECT_EQ(mesh.corner[3 * t], a) << t;
        EXPECT_EQ(mesh.corner[3 * t + 1], b) << t;
        EXPECT_EQ(mesh.corner[3 * t + 2], c) << t;
    };
    triangle(0, electrodeBaseCentre, electrodeRingVertex(0, 1), electrodeRingVertex(0, 0));
    // The first band starts right after the 24 base triangles, with its two halves of a quad.
    triangle(24, electrodeRingVertex(0, 0), electrodeRingVertex(1, 1), electrodeRingVertex(1, 0));
    triangle(25, electrodeRingVertex(0, 0), electrodeRingVertex(0, 1), electrodeRingVertex(1, 1));
    triangle(263, electrodeRingVertex(4, 23), electrodeRingVertex(4, 0), electrodeRingVertex(5, 0));
    triangle(287, electrodeTipCentre, electrodeRingVertex(5, 23), electrodeRingVertex(5, 0));

    int uses[electrodeVertexCount] = {};
    for (const auto v : mesh.corner) {
        ++uses[v];
    }
    EXPECT_EQ(uses[electrodeBaseCentre], 24);
    EXPECT_EQ(uses[electrodeTipCentre], 24);
    EXPECT_EQ(std::count(std::begin(uses), std::end(uses), 0), 0);
}

// Every face must wind counter-clockwise seen from outside: its normal points away from the
// tube's axis (sides) or along the axis out of the end (discs), i.e. along the smooth normals.
TEST(ElectrodeMesh, EveryFaceTurnsOutwards) {
    const ElectrodeMesh& mesh = electrodeMesh();
    for (int t = 0; t < electrodeTriangleCount; ++t) {
        const float* a = mesh.position[mesh.corner[3 * t]];
        const float* b = mesh.position[mesh.corner[3 * t + 1]];
        const float* c = mesh.position[mesh.corner[3 * t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float face[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                               u[0] * w[1] - u[1] * w[0]};
        const float* n = mesh.normal[mesh.corner[3 * t]];
        EXPECT_GT(face[0] * n[0] + face[1] * n[1] + face[2] * n[2], 0.0f) << "triangle " << t;
    }
}

// The positions mirror in y (j against 24 - j), which is what makes each copy's reflection
// line up with it; the normals need not, since each quad is split along one diagonal.
TEST(ElectrodeMesh, PositionsAreSymmetricInY) {
    const ElectrodeMesh& mesh = electrodeMesh();
    for (int k = 0; k < electrodeRings; ++k) {
        for (int j = 0; j < electrodeRingVertices; ++j) {
            const float* p = mesh.position[electrodeRingVertex(k, j)];
            const float* q = mesh.position[electrodeRingVertex(k, 24 - j)];
            EXPECT_NEAR(p[0], q[0], 1e-6f);
            EXPECT_NEAR(p[1], -q[1], 1e-6f);
            EXPECT_NEAR(p[2], q[2], 1e-6f);
        }
    }
}

// The electrode pair against the recording GL: its state, its transforms and the four copies.
#include "core/data_files.h"
#include "effects/electrode_mesh.h"
#include "effects/electrodes.h"
#include "scene/scene_objects.h"
#include "tests/support/recording_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

class Electrodes : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        environmentTexture.create(environmentTextureFile); // GL name 1 in the fresh recorder
        recgl::reset();
    }
    // The observers capture locals; none may outlive its test into the static destructors.
    void TearDown() override { recgl::setObserver(nullptr); }
};

std::array<float, 3> transform(const recgl::Matrix& m, const float* p) {
    std::array<float, 3> out{};
    for (int row = 0; row < 3; ++row) {
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    }
    return out;
}

} // namespace

TEST_F(Electrodes, SetsItsStateThenDrawsFourCopiesUnderChainedTransforms) {
    glEnable(GL_BLEND);
    glDepthFunc(GL_ALWAYS);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    const std::size_t start = recgl::calls().size();
    drawElectrodes(environmentTexture.glName());

    std::vector<std::string> outline;
    for (const auto& call : recgl::calls()) {
        if (call.name != "glNormal3f" && call.name != "glVertex3f") {
            outline.push_back(call.text());
        }
    }
    const std::vector<std::string> expected = {
        "glEnable(3042)", "glDepthFunc(519)", "glColor4f(0.1, 0.2, 0.3, 0.4)",
        "glBindTexture(3553, 1)", "glColor3f(1, 1, 1)", "glEnable(3168)", "glEnable(3169)",
        "glTexGenf(8192, 9472, 9218)", "glTexGenf(8193, 9472, 9218)", "glDisable(3042)",
        "glDepthFunc(513)",
        // left electrode
        "glRotatef(-90, 1, 0, 0)", "glScalef(0.5, 0.5, 0.5)", "glTranslatef(-2.5, 0, 1)",
        "glBegin(4)", "glEnd()",
        // its reflection
        "glRotatef(180, 1, 0, 0)", "glTranslatef(0, 0, 2)", "glBegin(4)", "glEnd()",
        // the right electrode's reflection
        "glTranslatef(5, 0, 0)", "glScalef(-1, 1, 1)", "glBegin(4)", "glEnd()",
        // the right electrode
        "glRotatef(180, 1, 0, 0)", "glTranslatef(0, 0, 2)", "glBegin(4)", "glEnd()",
        "glDisable(3168)", "glDisable(3169)"};
    EXPECT_EQ(outline, expected);
    EXPECT_EQ(start, 3u);

    // Each copy: 864 corners, normal then vertex, in the mesh's drawing order.
    EXPECT_EQ(recgl::count("glNormal3f"), 4u * electrodeCornerCount);
    EXPECT_EQ(recgl::count("glVertex3f"), 4u * electrodeCornerCount);
    const ElectrodeMesh& mesh = electrodeMesh();
    const auto& calls = recgl::calls();
    std::size_t first = 0;
    while (calls[first].name != "glBegin") {
        ++first;
    }
    for (int c = 0; c < electrodeCornerCount; ++c) {
        const auto& normal = calls[first + 1 + 2 * c];
        const auto& vertex = calls[first + 2 + 2 * c];
        ASSERT_EQ(normal.name, "glNormal3f") << c;
        ASSERT_EQ(vertex.name, "glVertex3f") << c;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(float(normal.args[k]), mesh.normal[mesh.corner[c]][k]) << c;
            ASSERT_EQ(float(vertex.args[k]), mesh.position[mesh.corner[c]][k]) << c;
        }
    }

    // What it leaves for the rest of the frame.
    const recgl::State& s = recgl::state();
    EXPECT_FALSE(s.texGenS);
    EXPECT_FALSE(s.texGenT);
    EXPECT_FALSE(s.blend);
    EXPECT_EQ(s.depthFunc, unsigned(GL_LESS));
    EXPECT_EQ(s.boundTexture, 1u);
    EXPECT_EQ(s.colour, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(Electrodes, TheFourCopiesStandAndHangSymmetricallyAboutBothPlanes) {
    std::vector<recgl::Matrix> copies;
    recgl::setObserver([&](const recgl::Call& call) {
        if (call.name == "glBegin") {
            copies.push_back(recgl::state().modelview.back());
        }
    });
    drawElectrodes(environmentTexture.glName());
    ASSERT_EQ(copies.size(), 4u);

    // Scene position of mesh point (x, y, z) in each copy: left electrode, its reflection, the
    // right electrode's reflection, the right electrode.
    using Rule = std::array<float, 3> (*)(const float*);
    const Rule rules[4] = {
        [](const float* p) {
            return std::array{0.5f * p[0] - 1.25f, 0.5f * p[2] + 0.5f, -0.5f * p[1]};
        },
        [](const float* p) {
            return std::array{0.5f * p[0] - 1.25f, -0.5f * p[2] - 0.5f, 0.5f * p[1]};
        },
        [](const float* p) {
            return std::array{1.25f - 0.5f * p[0], -0.5f * p[2] - 0.5f, 0.5f * p[1]};
        },
        [](const float* p) {
            return std::array{1.25f - 0.5f * p[0], 0.5f * p[2] + 0.5f, -0.5f * p[1]};
        },
    };
    const ElectrodeMesh& mesh = electrodeMesh();
    float highest[4] = {-9, -9, -9, -9};
    float lowest[4] = {9, 9, 9, 9};
    for (int copy = 0; copy < 4; ++copy) {
        for (int v = 0; v < electrodeVertexCount; ++v) {
            const auto scene = transform(copies[copy], mesh.position[v]);
            const auto expected = rules[copy](mesh.position[v]);
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(scene[k], expected[k], 1e-5f) << "copy " << copy << " vertex " << v;
            }
            highest[copy] = std::max(highest[copy], scene[1]);
            lowest[copy] = std::min(lowest[copy], scene[1]);
        }
    }
    // The standing ones reach 1.005201 and dip 0.005201 below the floor; the reflections the
    // other way round, so no gap shows along the floor line.
    for (int copy : {0, 3}) {
        EXPECT_NEAR(highest[copy], 1.005201f, 1e-5f);
        EXPECT_NEAR(lowest[copy], -0.005201f, 1e-5f);
    }
    for (int copy : {1, 2}) {
        EXPECT_NEAR(highest[copy], 0.005201f, 1e-5f);
        EXPECT_NEAR(lowest[copy], -1.005201f, 1e-5f);
    }
    // The tips point at each other across x = 0, where the arc and the sparks leave them.
    const auto leftTip = transform(copies[0], mesh.position[electrodeTipCentre]);
    const auto rightTip = transform(copies[3], mesh.position[electrodeTipCentre]);
    EXPECT_NEAR(leftTip[0], -0.984264f, 1e-5f);
    EXPECT_NEAR(leftTip[1], 0.984605f, 1e-5f);
    EXPECT_NEAR(rightTip[0], 0.984264f, 1e-5f);
    EXPECT_NEAR(rightTip[1], 0.984605f, 1e-5f);

    // Reflected copies match their originals vertex for vertex, with j mirrored to 24 - j.
    for (int k = 0; k < electrodeRings; ++k) {
        for (int j = 0; j < electrodeRingVertices; ++j) {
            const float* p = mesh.position[electrodeRingVertex(k, j)];
            const float* q = mesh.position[electrodeRingVertex(k, 24 - j)];
            const auto standing = transform(copies[0], p);
            const auto hanging = transform(copies[1], q);
            const auto right = transform(copies[3], p);
            EXPECT_NEAR(standing[0], hanging[0], 1e-5f);
            EXPECT_NEAR(standing[1], -hanging[1], 1e-5f);
            EXPECT_NEAR(standing[2], hanging[2], 1e-5f);
            EXPECT_NEAR(standing[0], -right[0], 1e-5f);
            EXPECT_NEAR(standing[1], right[1], 1e-5f);
            EXPECT_NEAR(standing[2], right[2], 1e-5f);
        }
    }
}

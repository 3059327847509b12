// The billboard turn against the recording GL, whose modelview stack is a real one.
#include "effects/billboard.h"
#include "tests/support/recording_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

recgl::Matrix rotation(float angle, float x, float y, float z) {
    recgl::Matrix m{};
    rotationMatrix(angle, x, y, z, m.data());
    return m;
}

void expectMatrixNear(const recgl::Matrix& actual, const recgl::Matrix& expected,
                      const char* what) {
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-6f) << what << " element " << k;
    }
}

// The matrix applyBillboard multiplied on, from the recorded glMultMatrixf.
recgl::Matrix multipliedOn() {
    for (const auto& call : recgl::calls()) {
        if (call.name == "glMultMatrixf") {
            recgl::Matrix m{};
            for (int k = 0; k < 16; ++k) {
                m[k] = static_cast<float>(call.args[k]);
            }
            return m;
        }
    }
    ADD_FAILURE() << "no glMultMatrixf";
    return {};
}

} // namespace

TEST(RotationMatrix, AngleZeroIsTheIdentityAboutAnyAxis) {
    for (const auto& axis : {std::array{1.0f, 0.0f, 0.0f}, std::array{0.0f, 1.0f, 0.0f},
                             std::array{0.0f, 0.0f, 1.0f}, std::array{0.6f, 0.0f, 0.8f}}) {
        expectMatrixNear(rotation(0.0f, axis[0], axis[1], axis[2]), recgl::State::identity(),
                         "angle 0");
    }
}

TEST(RotationMatrix, MatchesGlRotateColumnByColumn) {
    // 90 about y: columns (0, 0, -1, 0), (0, 1, 0, 0), (1, 0, 0, 0), (0, 0, 0, 1).
    expectMatrixNear(rotation(90.0f, 0.0f, 1.0f, 0.0f),
                     {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}, "90 about y");
    // Off-axis and about x and z too: the same matrix glRotatef multiplies on.
    for (const auto& [angle, x, y, z] :
         {std::array{30.0f, 1.0f, 0.0f, 0.0f}, std::array{-75.0f, 0.0f, 0.0f, 1.0f},
          std::array{140.0f, 0.48f, 0.6f, 0.64f}}) {
        recgl::reset();
        glRotatef(angle, x, y, z);
        expectMatrixNear(rotation(angle, x, y, z), recgl::state().modelview.back(), "glRotatef");
    }
}

TEST(Billboard, UndoesTheModelviewTurnAboutYAndKeepsTheTranslation) {
    struct Case {
        float turn;          // the modelview's own turn about y
        float expectedAngle; // the angle the billboard applies
    };
    for (const Case c :
         {Case{0.0f, 0.0f}, Case{90.0f, -90.0f}, Case{180.0f, -180.0f}, Case{-40.0f, 40.0f}}) {
        recgl::reset();
        glTranslatef(0.5f, -2.0f, -3.0f);
        glRotatef(c.turn, 0.0f, 1.0f, 0.0f);
        applyBillboard();
        ASSERT_EQ(recgl::texts()[2], "glGetFloatv(2982)");
        const float r = c.expectedAngle * 3.14159265f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        expectMatrixNear(multipliedOn(), {cs, 0, -sn, 0, 0, 1, 0, 0, sn, 0, cs, 0, 0, 0, 0, 1},
                         "applied turn");
        // The turn cancels: the rotation part is the identity, the translation is untouched.
        const recgl::Matrix& m = recgl::state().modelview.back();
        expectMatrixNear(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -2.0f, -3.0f, 1}, "result");
    }
}

TEST(Billboard, TakesTheAngleFromElementsEightAndTenOnly) {
    // Under a tilt about x and the mirror scale the turn is not undone exactly: the angle comes
    // from m[8] = sin 30 and m[10] = cos 20 cos 30 alone, about -31.56 degrees.
    recgl::reset();
    glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    applyBillboard();
    const double degree = 3.14159265358979323846 / 180.0;
    const double angle =
        -std::atan2(std::sin(30 * degree), std::cos(20 * degree) * std::cos(30 * degree));
    const recgl::Matrix applied = multipliedOn();
    EXPECT_NEAR(applied[8], std::sin(angle), 1e-6);
    EXPECT_NEAR(applied[10], std::cos(angle), 1e-6);
    EXPECT_NEAR(angle / degree, -31.56, 0.01);
}

// One whole frame's draw phase against the recording GL: its calls in order, and the GL state
// at each boundary between its passes.
//
// An observer copies the state after every call. The recorded calls are then condensed: the
// electrode pair, each spark's square and each arc become one token, the rest stay as their
// text. The token list must equal the expected one exactly, and since each token knows its last
// call, the state snapshot after the last token of a pass is the state at that boundary.
#include "core/host.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "tests/support/recording_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// GL names the recorder gives the three textures, in their load order.
constexpr unsigned floorName = 1, environmentName = 2, sparkName = 3;

struct Snapshot {
    bool blend, depthTest, depthMask, texture2D, texGenS, texGenT;
    unsigned src, dst, depthFunc, bound;
    std::array<float, 4> colour;
    recgl::Matrix top;
    std::size_t depth;
};

struct Token {
    std::string text;
    std::size_t last; // index of its last call
};

// A row of the boundary table.
struct Row {
    const char* name;
    bool blend;
    unsigned src, dst;
    bool depthMask, texture2D;
    unsigned bound;
    std::array<float, 4> colour;
    bool arcLifted; // modelview top: the camera, or the camera times the arc's lift
};

constexpr std::array<float, 4> white{1, 1, 1, 1};
constexpr std::array<float, 4> arcColour{0.1f, 0.06f, 0.2f, 1};
constexpr std::array<float, 4> floorColour{1, 1, 1, 0.5f};
constexpr std::array<float, 4> opaqueFloorColour{0.3f, 0.25f, 0.3f, 1};

class DrawPhase : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        windowWidth = 640;
        windowHeight = 480;
        elapsedSeconds = 0.0f;
        textureFlag = 1;
        initScene();
    }
    void TearDown() override { recgl::setObserver(nullptr); }

    void frame(float delta) {
        frameDelta = delta;
        elapsedSeconds += delta;
        renderFrame();
    }

    // Renders one frame, recording from its first call on.
    void recordFrame(float delta) {
        start = recgl::calls().size();
        snapshots.clear();
        recgl::setObserver([this](const recgl::Call&) {
            const recgl::State& s = recgl::state();
            snapshots.push_back({s.blend, s.depthTest, s.depthMask, s.texture2D, s.texGenS,
                                 s.texGenT, s.blendSrc, s.blendDst, s.depthFunc, s.boundTexture,
                                 s.colour, s.modelview.back(), s.modelview.size()});
        });
        frame(delta);
        recgl::setObserver(nullptr);
    }

    const Snapshot& after(std::size_t callIndex) const { return snapshots[callIndex - start]; }

    // The draw phase's calls as tokens: after the clear, push, sway and spin, up to and
    // including the glDepthMask(GL_TRUE) that ends it.
    std::vector<Token> condensedDrawPhase() const {
        const auto& calls = recgl::calls();
        std::vector<Token> tokens;
        std::size_t i = start + 4;
        for (;; ++i) {
            const recgl::Call& c = calls.at(i);
            const std::string text = c.text();
            if (text == "glBindTexture(3553, 2)" && calls[i + 1].text() == "glColor3f(1, 1, 1)") {
                while (calls[i].text() != "glDisable(3169)") {
                    ++i;
                }
                tokens.push_back({"electrodes", i});
            } else if (c.name == "glColor3f" && calls[i + 1].name == "glPushMatrix" &&
                       calls[i + 2].name == "glTranslatef") {
                // A spark: colour, push, translate, read-back, turn, quad, pop. Which
                // emitter: the frame is early enough that sparks are still near their anchor.
                const std::string side = calls[i + 2].args[0] < 0.0 ? "left" : "right";
                EXPECT_EQ(calls[i + 15].name, "glPopMatrix");
                i += 15;
                if (!tokens.empty() && tokens.back().text.rfind("sparks " + side, 0) == 0) {
                    const int n = std::stoi(tokens.back().text.substr(7 + side.size())) + 1;
                    tokens.back() = {"sparks " + side + " " + std::to_string(n), i};
                } else {
                    tokens.push_back({"sparks " + side + " 1", i});
                }
            } else if (text == "glDisable(3553)" &&
                       calls[i + 1].text() == "glTranslatef(0, 0.975, 0)") {
                int strands = 0;
                while (calls[i].text() != "glEnable(3553)") {
                    strands += calls[i].name == "glBegin" ? 1 : 0;
                    ++i;
                }
                EXPECT_EQ(strands, 16);
                tokens.push_back({"arc", i});
            } else {
                tokens.push_back({text, i});
                if (text == "glDepthMask(1)") {
                    return tokens;
                }
            }
        }
    }

    // How many sparks of an emitter a draw shows: spawned, and neither new nor dead.
    static int live(const SparkEmitter& e) {
        int n = 0;
        for (int i = 0; i < e.count; ++i) {
            n += e.life[i] > 0.0f && e.age[i] > 0.0f && e.age[i] < e.life[i] ? 1 : 0;
        }
        return n;
    }

    // The expected tokens, pass by pass.
    static std::vector<std::vector<std::string>>
    expectedPasses(bool enableTexturing, bool halfFloor, int left, int right) {
        std::vector<std::string> sparks;
        if (left > 0) {
            sparks.push_back("sparks left " + std::to_string(left));
        }
        if (right > 0) {
            sparks.push_back("sparks right " + std::to_string(right));
        }
        std::vector<std::string> electrodePass = {"glPushMatrix()"};
        if (enableTexturing) {
            electrodePass.push_back("glEnable(3553)");
        }
        electrodePass.insert(electrodePass.end(), {"electrodes", "glPopMatrix()"});

        std::vector<std::string> mirrored = {"glBlendFunc(1, 1)",      "glDepthMask(0)",
                                             "glEnable(3042)",         "glPushMatrix()",
                                             "glBindTexture(3553, 3)", "glScalef(1, -1, 1)"};
        mirrored.insert(mirrored.end(), sparks.begin(), sparks.end());
        mirrored.insert(mirrored.end(), {"arc", "glPopMatrix()"});

        const std::vector<std::string> floor = {"glBlendFunc(770, 771)",
                                                "glBindTexture(3553, 1)",
                                                "glBegin(7)",
                                                halfFloor ? "glColor4f(1, 1, 1, 0.5)"
                                                          : "glColor3f(0.3, 0.25, 0.3)",
                                                "glTexCoord2f(0, 0)",
                                                "glVertex3f(-2.25, 0, -2.25)",
                                                "glTexCoord2f(1, 0)",
                                                "glVertex3f(2.25, 0, -2.25)",
                                                "glTexCoord2f(1, 1)",
                                                "glVertex3f(2.25, 0, 2.25)",
                                                "glTexCoord2f(0, 1)",
                                                "glVertex3f(-2.25, 0, 2.25)",
                                                "glEnd()"};

        std::vector<std::string> direct = {"glBlendFunc(1, 1)", "glEnable(3042)", "glPushMatrix()",
                                           "glBindTexture(3553, 3)"};
        direct.insert(direct.end(), sparks.begin(), sparks.end());
        direct.insert(direct.end(), {"glPopMatrix()", "arc", "glDepthMask(1)"});
        return {electrodePass, mirrored, floor, direct};
    }

    // Checks the token list against the passes and the state at each boundary against the
    // rows: rows[0] is the entry, rows[k] the state after pass k.
    void checkDrawPhase(const std::vector<std::vector<std::string>>& passes,
                        const std::vector<Row>& rows) {
        const std::vector<Token> tokens = condensedDrawPhase();
        std::vector<std::string> texts;
        for (const Token& t : tokens) {
            texts.push_back(t.text);
        }
        std::vector<std::string> expected;
        std::vector<std::size_t> ends;
        for (const auto& pass : passes) {
            expected.insert(expected.end(), pass.begin(), pass.end());
            ends.push_back(expected.size());
        }
        ASSERT_EQ(texts, expected);

        // The camera: the modelview after the sway and spin, just before the draw phase.
        const Snapshot& entry = after(start + 3);
        recgl::Matrix lifted = entry.top;
        for (int row = 0; row < 4; ++row) {
            lifted[12 + row] += entry.top[4 + row] * 0.975f;
        }
        std::vector<const Snapshot*> boundaries = {&entry};
        for (const std::size_t end : ends) {
            boundaries.push_back(&after(tokens[end - 1].last));
        }
        ASSERT_EQ(boundaries.size(), rows.size());
        for (std::size_t b = 0; b < rows.size(); ++b) {
            const Row& r = rows[b];
            const Snapshot& s = *boundaries[b];
            SCOPED_TRACE(r.name);
            EXPECT_TRUE(s.depthTest);
            EXPECT_EQ(s.depthFunc, unsigned(GL_LESS));
            EXPECT_FALSE(s.texGenS);
            EXPECT_FALSE(s.texGenT);
            EXPECT_EQ(s.blend, r.blend);
            EXPECT_EQ(s.src, r.src);
            EXPECT_EQ(s.dst, r.dst);
            EXPECT_EQ(s.depthMask, r.depthMask);
            EXPECT_EQ(s.texture2D, r.texture2D);
            EXPECT_EQ(s.bound, r.bound);
            EXPECT_EQ(s.colour, r.colour);
            EXPECT_EQ(s.depth, 2u); // one above the bottom, at the frame's outer push
            const recgl::Matrix& top = r.arcLifted ? lifted : entry.top;
            for (int k = 0; k < 16; ++k) {
                EXPECT_NEAR(s.top[k], top[k], 1e-6f) << "modelview element " << k;
            }
        }
        // The tick phase and the outer pop change nothing but the matrix.
        const Snapshot& end = after(recgl::calls().size() - 1);
        const Snapshot& last = *boundaries.back();
        EXPECT_EQ(end.blend, last.blend);
        EXPECT_EQ(end.depthMask, last.depthMask);
        EXPECT_EQ(end.bound, last.bound);
        EXPECT_EQ(end.colour, last.colour);
        EXPECT_EQ(end.depth, 1u);
    }

    std::size_t start = 0;
    std::vector<Snapshot> snapshots;
};

constexpr unsigned one = GL_ONE, zero = GL_ZERO, alpha = GL_SRC_ALPHA,
                   inverseAlpha = GL_ONE_MINUS_SRC_ALPHA;

} // namespace

TEST_F(DrawPhase, FirstFrameFollowsTheTableFromInitScenesState) {
    for (const int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        if (flag == 0) {
            // initScene's state again. The sparks the first frame spawned are at age 0, so
            // this frame still draws none.
            recgl::reset();
            initScene();
        }
        textureFlag = flag;
        recordFrame(0.25f);
        const bool on = flag != 0;
        checkDrawPhase(
            expectedPasses(on, on, 0, 0),
            {
                {"entry, first frame", false, one, zero, true, false, sparkName, white, false},
                {"after the electrode pass", false, one, zero, true, on, environmentName, white,
                 false},
                {"after the mirrored pass", true, one, one, false, true, sparkName, arcColour,
                 false},
                {"after the floor", true, alpha, inverseAlpha, false, true, floorName,
                 on ? floorColour : opaqueFloorColour, false},
                {"after the direct pass", true, one, one, true, true, sparkName, arcColour, true},
            });
    }
}

TEST_F(DrawPhase, LaterFramesFollowTheTableWithSparksInBothPasses) {
    frame(0.5f);  // spawns about a third of the sparks, at age 0
    frame(0.05f); // those are now drawable, 0.015 emitter units from their anchor
    const int left = live(leftSparks);
    const int right = live(rightSparks);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    recordFrame(0.05f);
    checkDrawPhase(
        expectedPasses(true, true, left, right),
        {
            {"entry, later frame", true, one, one, true, true, sparkName, arcColour, false},
            {"after the electrode pass", false, one, one, true, true, environmentName, white,
             false},
            {"after the mirrored pass", true, one, one, false, true, sparkName, arcColour, false},
            {"after the floor", true, alpha, inverseAlpha, false, true, floorName, floorColour,
             false},
            {"after the direct pass", true, one, one, true, true, sparkName, arcColour, true},
        });
}

TEST_F(DrawPhase, TheTickReanchorsAndAdvancesBothEmittersByAThirdOfTheFrame) {
    leftSparks.setAnchor(7.0f, 7.0f, 7.0f);
    rightSparks.setDrift(7.0f, 7.0f, 7.0f);
    std::vector<float> before;
    for (const SparkEmitter* e : {&leftSparks, &rightSparks}) {
        before.insert(before.end(), e->age.get(), e->age.get() + e->count);
    }
    // For 0.07 the product rounds differently in double than in float: the step is the
    // double product, rounded once.
    const float delta = 0.07f;
    const float step = static_cast<float>(static_cast<double>(delta) * 0.3);
    volatile float floatFactor = 0.3f;
    ASSERT_NE(step, delta * floatFactor);
    frame(delta);

    int spawned = 0;
    int k = 0;
    for (const SparkEmitter* e : {&leftSparks, &rightSparks}) {
        const float anchorX = e == &leftSparks ? -1.0f : 1.0f;
        EXPECT_EQ(e->anchor[0], anchorX);
        EXPECT_EQ(e->anchor[1], 1.0f);
        EXPECT_EQ(e->anchor[2], 0.0f);
        EXPECT_EQ(e->drift[0], -0.5f * anchorX);
        EXPECT_EQ(e->drift[1], 0.0f);
        EXPECT_EQ(e->drift[2], 0.0f);
        for (int i = 0; i < e->count; ++i, ++k) {
            if (before[k] + step > 0.0f) {
                ++spawned;
                EXPECT_EQ(e->age[i], 0.0f);
                EXPECT_EQ(e->spawnX[i], anchorX) << "spawned from the anchor just set";
            } else {
                EXPECT_EQ(e->age[i], before[k] + step);
            }
        }
    }
    EXPECT_GT(spawned, 0);
}

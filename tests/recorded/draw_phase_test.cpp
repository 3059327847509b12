// One whole frame's draw phase against the recording GL: the outline of its calls, pass by
// pass, and the GL state at each boundary between its passes.
//
// The frame is recorded on a tape that keeps the state after every call. Its draw phase (from
// the camera's spin to the frame's outer pop) is read as an outline: each primitive is one
// entry, and so are the electrode pair, each spark and each arc; runs of sparks from one
// emitter merge into one entry. Each pass is the slice of the outline from its first entry to
// the next pass's, and the state after the pass is the state after its slice's last call.
// Textures are told apart by their role, not by the names the recorder happened to give them.
#include "core/host.h"
#include "scene/scene.h"
#include "scene/scene_objects.h"
#include "tests/support/recording_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using recgl::Entry;
using recgl::Outline;
using recgl::Tape;

// The name of each entry of an outline: the call's name for a single call, the text for a fold.
std::vector<std::string> shape(const Tape& tape, const Outline& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) {
        out.push_back(e.first == e.last ? tape.call(e.first).name : e.text);
    }
    return out;
}

bool turnsAboutY(const recgl::Call& rotation) {
    return rotation.args.size() == 4 && rotation.args[1] == 0.0 && rotation.args[2] == 1.0 &&
           rotation.args[3] == 0.0;
}

std::size_t countPrimitives(const Tape& tape, std::size_t first, std::size_t last, GLenum mode) {
    std::size_t n = 0;
    for (std::size_t i = first; i <= last; ++i) {
        n += tape.call(i).name == "glBegin" && tape.call(i).args[0] == mode ? 1 : 0;
    }
    return n;
}

// The electrode pair: from its bind and its white colour up to the texture generation switched
// off again, with its four meshes in between. Named by the texture it binds.
std::optional<Entry> electrodes(const Tape& tape, std::size_t at, std::size_t end) {
    if (tape.call(at).name != "glBindTexture" || at + 1 >= end ||
        recgl::describe(tape.call(at + 1)) != "glColor3f(1, 1, 1)") {
        return std::nullopt;
    }
    const std::size_t last = tape.find("glDisable", at, {GL_TEXTURE_GEN_T});
    if (last >= end || countPrimitives(tape, at, last, GL_TRIANGLES) != 4) {
        return std::nullopt;
    }
    const auto texture = static_cast<unsigned>(tape.call(at).args[1]);
    return Entry{"electrodes with " + recgl::textureRole(texture), at, last};
}

// A spark: its colour, then its billboarded square in a push of its own. Which emitter drew it
// shows in its place: the frames tested are early enough that the sparks are still near their
// anchors at x = -1 and 1.
std::optional<Entry> spark(const Tape& tape, std::size_t at, std::size_t end) {
    if (tape.call(at).name != "glColor3f" || at + 1 >= end ||
        tape.call(at + 1).name != "glPushMatrix") {
        return std::nullopt;
    }
    const std::size_t pop = tape.matchingPop(at + 1);
    if (pop >= end) {
        return std::nullopt;
    }
    const Outline inside = recgl::outline(tape, at + 2, pop);
    const std::vector<std::string> square = {"glTranslatef", "glGetFloatv", "glMultMatrixf",
                                             "glBegin(GL_QUADS) ... glEnd()"};
    // Eight calls between glBegin and glEnd: four corners, each after its texture coordinate.
    if (shape(tape, inside) != square || inside[3].last - inside[3].first - 1 != 8) {
        return std::nullopt;
    }
    const bool left = tape.call(inside[0].first).args[0] < 0.0;
    return Entry{left ? "spark left" : "spark right", at, pop};
}

// The arc: texturing off, its lift and colour and its sixteen strips, texturing on again.
std::optional<Entry> arc(const Tape& tape, std::size_t at, std::size_t end) {
    if (recgl::describe(tape.call(at)) != "glDisable(GL_TEXTURE_2D)") {
        return std::nullopt;
    }
    const std::size_t last = tape.find("glEnable", at, {GL_TEXTURE_2D});
    if (last >= end) {
        return std::nullopt;
    }
    const std::vector<std::string> inside = {
        "glTranslatef(0, 0.975, 0)", "glColor3f(0.1, 0.06, 0.2)",
        recgl::repeated("glBegin(GL_TRIANGLE_STRIP) ... glEnd()", 16)};
    if (recgl::texts(recgl::mergeRuns(recgl::outline(tape, at + 1, last))) != inside) {
        return std::nullopt;
    }
    return Entry{"arc", at, last};
}

// The GL state at a boundary between passes, beyond what holds at every boundary (depth test
// on with GL_LESS, no texture generation, the modelview one above the frame's outer push).
struct Boundary {
    bool blend;
    unsigned src, dst;
    bool depthMask, texture2D;
    const char* bound; // the bound texture's role
    std::array<float, 4> colour;
    bool arcLifted; // modelview top: the camera, or the camera times the arc's lift
};

struct Pass {
    const char* name;
    std::vector<std::string> outline;
    // The calls inside each primitive the outline shows (those not inside a fold), in order.
    std::vector<std::vector<std::string>> primitives;
    Boundary after;
};

constexpr std::array<float, 4> white{1, 1, 1, 1};
constexpr std::array<float, 4> arcColour{0.1f, 0.06f, 0.2f, 1};
constexpr std::array<float, 4> floorColour{1, 1, 1, 0.5f};
constexpr std::array<float, 4> opaqueFloorColour{0.3f, 0.25f, 0.3f, 1};

constexpr unsigned one = GL_ONE, zero = GL_ZERO, alpha = GL_SRC_ALPHA,
                   inverseAlpha = GL_ONE_MINUS_SRC_ALPHA;

class DrawPhase : public ::testing::Test {
  protected:
    void SetUp() override {
        recgl::reset();
        windowWidth = 640;
        windowHeight = 480;
        elapsedSeconds = 0.0f;
        textureFlag = 1;
        startScene();
    }
    void TearDown() override { tape.reset(); }

    void startScene() {
        initScene();
        recgl::nameTexture(floorTexture.glName(), "floor");
        recgl::nameTexture(environmentTexture.glName(), "environment");
        recgl::nameTexture(sparkTexture.glName(), "spark");
    }

    void frame(float delta) {
        frameDelta = delta;
        elapsedSeconds += delta;
        renderFrame();
    }

    void recordFrame(float delta) {
        tape = std::make_unique<Tape>();
        frame(delta);
        tape->stop();
    }

    // How many sparks of an emitter a draw shows: spawned, and neither new nor dead.
    static int live(const SparkEmitter& e) {
        int n = 0;
        for (int i = 0; i < e.count; ++i) {
            n += e.life[i] > 0.0f && e.age[i] > 0.0f && e.age[i] < e.life[i] ? 1 : 0;
        }
        return n;
    }

    // The outlines of the four passes and the state after each.
    static std::vector<Pass> passes(bool enableTexturing, bool halfFloor, int left, int right,
                                    const Boundary& afterElectrodes, const Boundary& afterFloor) {
        std::vector<std::string> sparks;
        if (left > 0) {
            sparks.push_back(recgl::repeated("spark left", left));
        }
        if (right > 0) {
            sparks.push_back(recgl::repeated("spark right", right));
        }
        std::vector<std::string> electrodePass = {"glPushMatrix()"};
        if (enableTexturing) {
            electrodePass.push_back("glEnable(GL_TEXTURE_2D)");
        }
        electrodePass.insert(electrodePass.end(), {"electrodes with environment", "glPopMatrix()"});

        std::vector<std::string> mirrored = {"glBlendFunc(GL_ONE, GL_ONE)",
                                             "glDepthMask(GL_FALSE)",
                                             "glEnable(GL_BLEND)",
                                             "glPushMatrix()",
                                             "glBindTexture(GL_TEXTURE_2D, spark)",
                                             "glScalef(1, -1, 1)"};
        mirrored.insert(mirrored.end(), sparks.begin(), sparks.end());
        mirrored.insert(mirrored.end(), {"arc", "glPopMatrix()"});

        const std::vector<std::string> floor = {"glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",
                                                "glBindTexture(GL_TEXTURE_2D, floor)",
                                                "glBegin(GL_QUADS) ... glEnd()"};
        const std::vector<std::string> floorQuad = {halfFloor ? "glColor4f(1, 1, 1, 0.5)"
                                                              : "glColor3f(0.3, 0.25, 0.3)",
                                                    "glTexCoord2f(0, 0)",
                                                    "glVertex3f(-2.25, 0, -2.25)",
                                                    "glTexCoord2f(1, 0)",
                                                    "glVertex3f(2.25, 0, -2.25)",
                                                    "glTexCoord2f(1, 1)",
                                                    "glVertex3f(2.25, 0, 2.25)",
                                                    "glTexCoord2f(0, 1)",
                                                    "glVertex3f(-2.25, 0, 2.25)"};

        std::vector<std::string> direct = {"glBlendFunc(GL_ONE, GL_ONE)", "glEnable(GL_BLEND)",
                                           "glPushMatrix()", "glBindTexture(GL_TEXTURE_2D, spark)"};
        direct.insert(direct.end(), sparks.begin(), sparks.end());
        direct.insert(direct.end(), {"glPopMatrix()", "arc", "glDepthMask(GL_TRUE)"});

        return {
            {"the electrode pass", electrodePass, {}, afterElectrodes},
            {"the mirrored pass",
             mirrored,
             {},
             {true, one, one, false, true, "spark", arcColour, false}},
            {"the floor", floor, {floorQuad}, afterFloor},
            {"the direct pass", direct, {}, {true, one, one, true, true, "spark", arcColour, true}},
        };
    }

    // Finds the draw phase on the tape, checks its passes' outlines in order and the state at
    // each boundary: entry before the first pass, each pass's own after it.
    void checkDrawPhase(const Boundary& entry, const std::vector<Pass>& expected) {
        const Tape& t = *tape;
        const std::size_t outerPush = t.find("glPushMatrix");
        const std::size_t outerPop = t.matchingPop(outerPush);
        ASSERT_LT(outerPop, t.size()) << "the frame's outer push is never popped";
        // The draw phase starts after the camera's spin, the frame's turn about y.
        std::size_t spin = t.find("glRotatef", outerPush);
        while (spin < outerPop && !turnsAboutY(t.call(spin))) {
            spin = t.find("glRotatef", spin + 1);
        }
        ASSERT_LT(spin, outerPop) << "no spin inside the frame's push";

        const Outline draw =
            recgl::mergeRuns(recgl::outline(t, spin + 1, outerPop, {electrodes, spark, arc}));
        SCOPED_TRACE("the draw phase's outline:\n" + recgl::print(draw));

        // Each pass runs from its first entry to the next pass's first entry after it.
        std::vector<std::size_t> starts = {0};
        for (std::size_t p = 1; p < expected.size(); ++p) {
            const std::string& marker = expected[p].outline.front();
            std::size_t k = starts.back() + 1;
            while (k < draw.size() && draw[k].text != marker) {
                ++k;
            }
            ASSERT_LT(k, draw.size()) << expected[p].name << " does not follow "
                                      << expected[p - 1].name << ": no " << marker;
            starts.push_back(k);
        }
        starts.push_back(draw.size());

        // The camera: the modelview after the sway and spin, just before the draw phase.
        const recgl::Snapshot& camera = t.after(spin);
        recgl::Matrix lifted = camera.modelview;
        for (int row = 0; row < 4; ++row) {
            lifted[12 + row] += camera.modelview[4 + row] * 0.975f;
        }
        const auto checkBoundary = [&](const Boundary& b, const recgl::Snapshot& s) {
            EXPECT_TRUE(s.depthTest);
            EXPECT_EQ(s.depthFunc, unsigned(GL_LESS));
            EXPECT_FALSE(s.texGenS);
            EXPECT_FALSE(s.texGenT);
            EXPECT_EQ(s.blend, b.blend);
            EXPECT_EQ(s.blendSrc, b.src);
            EXPECT_EQ(s.blendDst, b.dst);
            EXPECT_EQ(s.depthMask, b.depthMask);
            EXPECT_EQ(s.texture2D, b.texture2D);
            EXPECT_EQ(recgl::textureRole(s.boundTexture), b.bound);
            EXPECT_EQ(s.colour, b.colour);
            EXPECT_EQ(s.modelviewDepth, 2u); // one above the bottom, at the frame's outer push
            const recgl::Matrix& top = b.arcLifted ? lifted : camera.modelview;
            for (int k = 0; k < 16; ++k) {
                EXPECT_NEAR(s.modelview[k], top[k], 1e-6f) << "modelview element " << k;
            }
        };
        {
            SCOPED_TRACE("entering the draw phase");
            checkBoundary(entry, camera);
        }
        for (std::size_t p = 0; p < expected.size(); ++p) {
            const Pass& pass = expected[p];
            SCOPED_TRACE(pass.name);
            const Outline slice(draw.begin() + static_cast<std::ptrdiff_t>(starts[p]),
                                draw.begin() + static_cast<std::ptrdiff_t>(starts[p + 1]));
            EXPECT_EQ(recgl::texts(slice), pass.outline);
            std::size_t primitive = 0;
            for (const Entry& e : slice) {
                if (t.call(e.first).name != "glBegin" || e.first == e.last) {
                    continue;
                }
                ASSERT_LT(primitive, pass.primitives.size());
                std::vector<std::string> inside;
                for (std::size_t i = e.first + 1; i < e.last; ++i) {
                    inside.push_back(recgl::describe(t.call(i)));
                }
                EXPECT_EQ(inside, pass.primitives[primitive++]);
            }
            EXPECT_EQ(primitive, pass.primitives.size());
            SCOPED_TRACE("after it");
            checkBoundary(pass.after, t.after(slice.back().last));
        }

        // The tick phase and the outer pop change nothing but the matrix.
        const recgl::Snapshot& end = t.after(outerPop);
        const recgl::Snapshot& last = t.after(draw.back().last);
        EXPECT_EQ(end.blend, last.blend);
        EXPECT_EQ(end.depthMask, last.depthMask);
        EXPECT_EQ(end.boundTexture, last.boundTexture);
        EXPECT_EQ(end.colour, last.colour);
        EXPECT_EQ(end.modelviewDepth, 1u);
    }

    std::unique_ptr<Tape> tape;
};

} // namespace

TEST_F(DrawPhase, FirstFrameFollowsTheTableFromInitScenesState) {
    for (const int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        if (flag == 0) {
            // initScene's state again. The sparks the first frame spawned are at age 0, so
            // this frame still draws none.
            tape.reset();
            recgl::reset();
            startScene();
        }
        textureFlag = flag;
        recordFrame(0.25f);
        const bool on = flag != 0;
        // initScene leaves the spark texture bound and texturing off.
        checkDrawPhase({false, one, zero, true, false, "spark", white, false},
                       passes(on, on, 0, 0,
                              {false, one, zero, true, on, "environment", white, false},
                              {true, alpha, inverseAlpha, false, true, "floor",
                               on ? floorColour : opaqueFloorColour, false}));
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
    // The last frame's direct pass leaves its blending, the spark texture and the arc's colour.
    checkDrawPhase({true, one, one, true, true, "spark", arcColour, false},
                   passes(true, true, left, right,
                          {false, one, one, true, true, "environment", white, false},
                          {true, alpha, inverseAlpha, false, true, "floor", floorColour, false}));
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

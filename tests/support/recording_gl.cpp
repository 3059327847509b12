/*
 * A single shared Recorder sits behind the GL and GLU functions at the end: those that change
 * tracked state do so first and then call record, which shows the call to the observer and appends
 * it to the log. That order matters, because a Tape takes its snapshot inside the observer and
 * must see the call's effect. A Tape thus pairs calls with states, outline folds a stretch of them
 * into labelled entries, and mergeRuns, texts and print turn those into readable text. The state
 * lasts from one test to the next until reset is called.
 */
#include "tests/support/recording_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace recgl {
namespace {

// Held on the heap and never destroyed: the static Texture objects release their names at exit,
// after this file's own statics could otherwise have gone.
struct Recorder {
    State state;
    std::vector<Call> calls;
    bool recording = true;
    // Empty when nobody listens. It works independently of recording, so a Tape collects calls
    // even while the log is off.
    std::function<void(const Call&)> observer;
    // Starts at 1 because GL reserves name 0 for "no texture", which textureRole prints as "none".
    unsigned nextTextureName = 1;
    std::map<unsigned, std::string> textureRoles;
};

// Built on first use, so a GL call made while another file's statics are being initialised still
// finds a recorder.
Recorder& recorder() {
    static Recorder* instance = new Recorder;
    return *instance;
}

// Computes a * b with element (row, column) at index column * 4 + row, so b acts on a vertex
// first. With a moving x by 1 and b scaling by 2, r[0] is 2 and r[12] is 1: x becomes 2x + 1.
// Swapping the operands would give 2x + 2.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            r[column * 4 + row] = sum;
        }
    }
    return r;
}

// Modes other than GL_PROJECTION select the modelview stack. Both stacks start with one identity
// matrix and glPopMatrix keeps the last one, so back() always has an element to return.
std::vector<Matrix>& currentStack() {
    return recorder().state.matrixMode == GL_PROJECTION ? recorder().state.projection
                                                        : recorder().state.modelview;
}

// Multiplies on the right as GL does, so the transform issued last is applied to vertices first.
void multiplyCurrent(const Matrix& m) {
    auto& top = currentStack().back();
    top = multiply(top, m);
}

void record(const char* name, std::initializer_list<double> args) {
    // Leaves before the name and the argument vector are allocated, which keeps calls cheap when
    // nobody wants them.
    if (!recorder().recording && !recorder().observer) {
        return;
    }
    Call call{name, std::vector<double>(args)};
    // The observer comes before the log because the call is moved into the log below. While the
    // observer runs, calls() does not yet contain this call.
    if (recorder().observer) {
        recorder().observer(call);
    }
    if (recorder().recording) {
        recorder().calls.push_back(std::move(call));
    }
}

// Capabilities outside these five leave no trace in the state, though glEnable and glDisable still
// record them.
void setCapability(GLenum cap, bool on) {
    switch (cap) {
    case GL_BLEND:
        recorder().state.blend = on;
        break;
    case GL_DEPTH_TEST:
        recorder().state.depthTest = on;
        break;
    case GL_TEXTURE_2D:
        recorder().state.texture2D = on;
        break;
    case GL_TEXTURE_GEN_S:
        recorder().state.texGenS = on;
        break;
    case GL_TEXTURE_GEN_T:
        recorder().state.texGenT = on;
        break;
    default:
        break;
    }
}

// How describe prints each argument of the calls whose arguments are enums.
enum class Kind { number, capability, blendFactor, boolean, compare, primitive, target, texture };

// Keyed by call name, with one kind per argument position. A call needs an entry here before
// describe prints its enums by name.
const std::map<std::string, std::vector<Kind>>& argumentKinds() {
    static const std::map<std::string, std::vector<Kind>> kinds = {
        {"glEnable", {Kind::capability}},
        {"glDisable", {Kind::capability}},
        {"glBlendFunc", {Kind::blendFactor, Kind::blendFactor}},
        {"glDepthMask", {Kind::boolean}},
        {"glDepthFunc", {Kind::compare}},
        {"glBegin", {Kind::primitive}},
        {"glBindTexture", {Kind::target, Kind::texture}},
    };
    return kinds;
}

// The tables are split by kind because GL reuses values: 0 is GL_ZERO, GL_FALSE and GL_POINTS, and
// 1 is GL_ONE, GL_TRUE and GL_LINES. Returns nullptr for an unlisted value, and for the kinds
// number and texture, which have no table.
const char* enumName(Kind kind, unsigned value) {
    static const std::map<Kind, std::map<unsigned, const char*>> names = {
        {Kind::capability,
         {{GL_BLEND, "GL_BLEND"},
          {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
          {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
          {GL_TEXTURE_GEN_S, "GL_TEXTURE_GEN_S"},
          {GL_TEXTURE_GEN_T, "GL_TEXTURE_GEN_T"},
          {GL_CULL_FACE, "GL_CULL_FACE"},
          {GL_LIGHTING, "GL_LIGHTING"},
          {GL_STENCIL_TEST, "GL_STENCIL_TEST"}}},
        {Kind::blendFactor,
         {{GL_ZERO, "GL_ZERO"},
          {GL_ONE, "GL_ONE"},
          {GL_SRC_COLOR, "GL_SRC_COLOR"},
          {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
          {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
          {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
          {GL_DST_ALPHA, "GL_DST_ALPHA"},
          {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
          {GL_DST_COLOR, "GL_DST_COLOR"},
          {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"}}},
        {Kind::boolean, {{GL_FALSE, "GL_FALSE"}, {GL_TRUE, "GL_TRUE"}}},
        {Kind::compare,
         {{GL_NEVER, "GL_NEVER"},
          {GL_LESS, "GL_LESS"},
          {GL_EQUAL, "GL_EQUAL"},
          {GL_LEQUAL, "GL_LEQUAL"},
          {GL_GREATER, "GL_GREATER"},
          {GL_NOTEQUAL, "GL_NOTEQUAL"},
          {GL_GEQUAL, "GL_GEQUAL"},
          {GL_ALWAYS, "GL_ALWAYS"}}},
        {Kind::primitive,
         {{GL_POINTS, "GL_POINTS"},
          {GL_LINES, "GL_LINES"},
          {GL_LINE_STRIP, "GL_LINE_STRIP"},
          {GL_TRIANGLES, "GL_TRIANGLES"},
          {GL_TRIANGLE_STRIP, "GL_TRIANGLE_STRIP"},
          {GL_TRIANGLE_FAN, "GL_TRIANGLE_FAN"},
          {GL_QUADS, "GL_QUADS"},
          {GL_QUAD_STRIP, "GL_QUAD_STRIP"},
          {GL_POLYGON, "GL_POLYGON"}}},
        {Kind::target, {{GL_TEXTURE_2D, "GL_TEXTURE_2D"}}},
    };
    const auto table = names.find(kind);
    if (table == names.end()) {
        return nullptr;
    }
    const auto name = table->second.find(value);
    return name == table->second.end() ? nullptr : name->second;
}

// Uses the same format as Call::text, so a value without a name looks alike in both outputs.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// Counts one byte per component. An unlisted format gives 0, and gluBuild2DMipmaps then stores an
// image without pixels.
int bytesPerPixel(GLenum format) {
    switch (format) {
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    case GL_LUMINANCE:
        return 1;
    default:
        return 0;
    }
}

} // namespace

Matrix State::identity() {
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

std::string Call::text() const {
    std::string out = name + "(";
    char buffer[32];
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Six significant digits with sign, exponent and separator stay well within 32 characters,
        // so nothing is cut off.
        std::snprintf(buffer, sizeof buffer, "%s%.6g", i == 0 ? "" : ", ", args[i]);
        out += buffer;
    }
    return out + ")";
}

// Also drops the observer, so a Tape still alive receives nothing more. Texture names restart at
// 1, which gives each test that begins with a reset the same numbers.
void reset() {
    recorder().state = State{};
    recorder().calls.clear();
    recorder().recording = true;
    recorder().observer = nullptr;
    recorder().nextTextureName = 1;
    recorder().textureRoles.clear();
}

void setRecording(bool on) {
    recorder().recording = on;
}
// Refers to the live log: later calls extend it and reset empties it, so references to its
// elements should not be held across GL calls.
const std::vector<Call>& calls() {
    return recorder().calls;
}
State& state() {
    return recorder().state;
}
void setObserver(std::function<void(const Call&)> observer) {
    recorder().observer = std::move(observer);
}

// A first at or past the end gives an empty list. Taking calls().size() before an action and
// passing it here yields only that action's calls.
std::vector<std::string> texts(std::size_t first) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < recorder().calls.size(); ++i) {
        out.push_back(recorder().calls[i].text());
    }
    return out;
}

std::size_t count(const std::string& name) {
    return static_cast<std::size_t>(std::count_if(recorder().calls.begin(), recorder().calls.end(),
                                                  [&](const Call& c) { return c.name == name; }));
}

void nameTexture(unsigned glName, std::string role) {
    recorder().textureRoles[glName] = std::move(role);
}

// The role is looked up before the test for 0, so even name 0 can be given one.
std::string textureRole(unsigned glName) {
    const auto role = recorder().textureRoles.find(glName);
    if (role != recorder().textureRoles.end()) {
        return role->second;
    }
    return glName == 0 ? "none" : std::to_string(glName);
}

// For example, glBlendFunc with 770 and 1 looks up both values as blend factors and gives
// "glBlendFunc(GL_SRC_ALPHA, GL_ONE)".
std::string describe(const Call& call) {
    const auto kinds = argumentKinds().find(call.name);
    if (kinds == argumentKinds().end()) {
        return call.text();
    }
    std::string out = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        out += i == 0 ? "" : ", ";
        // Arguments beyond the listed kinds print as plain numbers.
        const Kind kind = i < kinds->second.size() ? kinds->second[i] : Kind::number;
        const double value = call.args[i];
        // Guards the casts to unsigned below, which are undefined for negative values or those
        // from 2^32 up. A NaN fails the first comparison.
        const bool whole = value >= 0.0 && value == std::floor(value) && value < 4294967296.0;
        const char* name = whole ? enumName(kind, static_cast<unsigned>(value)) : nullptr;
        if (kind == Kind::texture && whole) {
            out += textureRole(static_cast<unsigned>(value));
        } else {
            out += name != nullptr ? name : number(value);
        }
    }
    return out + ")";
}

Snapshot snapshot() {
    const State& s = recorder().state;
    // Filled by position, so the order must follow Snapshot's declaration. Two swapped bools would
    // still compile.
    return Snapshot{
        s.blend,     s.depthTest,        s.texture2D,        s.texGenS,    s.texGenT,
        s.depthMask, s.blendSrc,         s.blendDst,         s.depthFunc,  s.boundTexture,
        s.colour,    s.modelview.back(), s.modelview.size(), s.insideBegin};
}

Tape::Tape() {
    // The state before the first call goes in first, so states_ stays one longer than calls_: call
    // i lies between states_[i] and states_[i + 1], which before and after rely on.
    states_.push_back(snapshot());
    // The lambda captures this, so the Tape must stay at its address and remove the observer
    // before it dies.
    setObserver([this](const Call& call) {
        calls_.push_back(call);
        states_.push_back(snapshot());
    });
}

Tape::~Tape() {
    stop();
}

void Tape::stop() {
    // The flag makes a second stop do nothing, so destroying a Tape that was stopped earlier does
    // not remove the observer of a newer one.
    if (!stopped_) {
        setObserver(nullptr);
        stopped_ = true;
    }
}

std::size_t Tape::find(const std::string& name, std::size_t from,
                       const std::vector<double>& leadingArgs) const {
    for (std::size_t i = from; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        // The size test comes first because std::equal would otherwise read past the call's
        // arguments. Values are compared exactly: a recorded 0.1f matches 0.1f, not the double
        // 0.1.
        if (c.name == name && c.args.size() >= leadingArgs.size() &&
            std::equal(leadingArgs.begin(), leadingArgs.end(), c.args.begin())) {
            return i;
        }
    }
    return calls_.size();
}

// Compares depths, so nested pairs are passed over. From depth 1, a push, a nested push and two
// pops give depths 2, 3, 2, 1, and only the last pop matches.
std::size_t Tape::matchingPop(std::size_t push) const {
    const std::size_t depth = before(push).modelviewDepth;
    for (std::size_t i = push + 1; i < calls_.size(); ++i) {
        if (calls_[i].name == "glPopMatrix" && after(i).modelviewDepth == depth) {
            return i;
        }
    }
    return calls_.size();
}

// The first glEnd is enough because glBegin pairs do not nest.
std::size_t Tape::matchingEnd(std::size_t begin) const {
    return find("glEnd", begin + 1);
}

Outline outline(const Tape& tape, std::size_t first, std::size_t end,
                const std::vector<Fold>& folds) {
    Outline out;
    // Lets a caller pass an overlarge end to mean the rest of the tape.
    end = std::min(end, tape.size());
    for (std::size_t i = first; i < end; ++i) {
        std::optional<Entry> entry;
        for (const Fold& fold : folds) {
            entry = fold(tape, i, end);
            // A fold's entry counts only if it starts at this call and ends inside the stretch.
            // Otherwise it is discarded and the next fold is tried. Requiring last >= i also keeps
            // the outer loop moving forward.
            if (entry && entry->first == i && entry->last >= i && entry->last < end) {
                break;
            }
            entry.reset();
        }
        if (!entry && tape.call(i).name == "glBegin") {
            const std::size_t last = tape.matchingEnd(i);
            // matchingEnd gives size() when there is no glEnd, which is never below end, so an
            // unclosed glBegin becomes an ordinary entry.
            if (last < end) {
                entry = Entry{describe(tape.call(i)) + " ... glEnd()", i, last};
            }
        }
        if (!entry) {
            entry = Entry{describe(tape.call(i)), i, i};
        }
        // Jumps to the last folded call and the loop's increment steps past it: a primitive over
        // calls 4 to 9 is followed by call 10.
        i = entry->last;
        out.push_back(std::move(*entry));
    }
    return out;
}

std::string repeated(const std::string& text, int n) {
    return n > 1 ? text + " x" + std::to_string(n) : text;
}

// Entries "A", "A", "B" become "A x2" and "B". The merged entry runs from the first call of the
// first to the last call of the last, so its indices still point into the tape.
Outline mergeRuns(const Outline& entries) {
    Outline out;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].text == entries[i].text) {
            ++j;
        }
        out.push_back({repeated(entries[i].text, static_cast<int>(j - i)), entries[i].first,
                       entries[j - 1].last});
        i = j;
    }
    return out;
}

std::vector<std::string> texts(const Outline& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) {
        out.push_back(e.text);
    }
    return out;
}

std::string print(const Outline& entries) {
    std::string out;
    for (const Entry& e : entries) {
        out += "  " + e.text + "\n";
    }
    return out;
}

} // namespace recgl

using recgl::Matrix;
using recgl::record;
using recgl::recorder;

extern "C" {

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // Integer arguments need the cast because a braced list rejects narrowing from int to double.
    // Floats widen without one, so the float calls below pass theirs directly.
    record("glViewport", {double(x), double(y), double(width), double(height)});
}
void glMatrixMode(GLenum mode) {
    recorder().state.matrixMode = mode;
    record("glMatrixMode", {double(mode)});
}
void glLoadIdentity() {
    recgl::currentStack().back() = recgl::State::identity();
    record("glLoadIdentity", {});
}
void glPushMatrix() {
    auto& stack = recgl::currentStack();
    stack.push_back(stack.back());
    record("glPushMatrix", {});
}
void glPopMatrix() {
    auto& stack = recgl::currentStack();
    // Keeps the bottom matrix on a surplus pop, since the other matrix calls read back(). The pop
    // is recorded all the same.
    if (stack.size() > 1) {
        stack.pop_back();
    }
    record("glPopMatrix", {});
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix m = recgl::State::identity();
    // Elements 12 to 14 are the fourth column, which holds the translation.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    recgl::multiplyCurrent(m);
    record("glTranslatef", {x, y, z});
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix m = recgl::State::identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    recgl::multiplyCurrent(m);
    record("glScalef", {x, y, z});
}
// Builds the axis-angle matrix column by column from a unit axis, so the axis given must have a
// length above 0. For 90 degrees about z, c is 0 and s and t are 1: m[1] becomes 1 and m[4]
// becomes -1, which turns x into y and y into -x.
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    const double ux = x / length, uy = y / length, uz = z / length;
    const double r = angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r), t = 1.0 - c;
    Matrix m = recgl::State::identity();
    m[0] = float(ux * ux * t + c);
    m[1] = float(uy * ux * t + uz * s);
    m[2] = float(ux * uz * t - uy * s);
    m[4] = float(ux * uy * t - uz * s);
    m[5] = float(uy * uy * t + c);
    m[6] = float(uy * uz * t + ux * s);
    m[8] = float(ux * uz * t + uy * s);
    m[9] = float(uy * uz * t - ux * s);
    m[10] = float(uz * uz * t + c);
    recgl::multiplyCurrent(m);
    record("glRotatef", {angle, x, y, z});
}
void glMultMatrixf(const GLfloat* m) {
    Matrix matrix;
    std::copy(m, m + 16, matrix.begin());
    recgl::multiplyCurrent(matrix);
    record("glMultMatrixf", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10],
                             m[11], m[12], m[13], m[14], m[15]});
}
// Answers only for the two matrices, writing 16 floats. For other names out stays untouched and
// the query is just recorded.
void glGetFloatv(GLenum name, GLfloat* out) {
    if (name == GL_MODELVIEW_MATRIX) {
        std::copy(recorder().state.modelview.back().begin(),
                  recorder().state.modelview.back().end(), out);
    } else if (name == GL_PROJECTION_MATRIX) {
        std::copy(recorder().state.projection.back().begin(),
                  recorder().state.projection.back().end(), out);
    }
    record("glGetFloatv", {double(name)});
}
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    record("glClearColor", {r, g, b, a});
}
void glClear(GLbitfield mask) {
    record("glClear", {double(mask)});
}
void glEnable(GLenum cap) {
    recgl::setCapability(cap, true);
    record("glEnable", {double(cap)});
}
void glDisable(GLenum cap) {
    recgl::setCapability(cap, false);
    record("glDisable", {double(cap)});
}
void glBlendFunc(GLenum src, GLenum dst) {
    recorder().state.blendSrc = src;
    recorder().state.blendDst = dst;
    record("glBlendFunc", {double(src), double(dst)});
}
void glDepthMask(GLboolean flag) {
    recorder().state.depthMask = flag != GL_FALSE;
    record("glDepthMask", {double(flag)});
}
void glDepthFunc(GLenum func) {
    recorder().state.depthFunc = func;
    record("glDepthFunc", {double(func)});
}
void glBegin(GLenum mode) {
    // A counter rather than a flag, so a nested glBegin shows as 2 and a stray glEnd as -1.
    ++recorder().state.insideBegin;
    record("glBegin", {double(mode)});
}
void glEnd() {
    --recorder().state.insideBegin;
    record("glEnd", {});
}
void glVertex2f(GLfloat x, GLfloat y) {
    record("glVertex2f", {x, y});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    record("glVertex3f", {x, y, z});
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    record("glNormal3f", {x, y, z});
}
void glTexCoord2f(GLfloat s, GLfloat t) {
    record("glTexCoord2f", {s, t});
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    // GL sets alpha to 1 when a colour is given with three components.
    recorder().state.colour = {r, g, b, 1.0f};
    record("glColor3f", {r, g, b});
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    recorder().state.colour = {r, g, b, a};
    record("glColor4f", {r, g, b, a});
}
void glTexGenf(GLenum coord, GLenum name, GLfloat param) {
    record("glTexGenf", {double(coord), double(name), param});
}
void glGenTextures(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        // Names are not reused after deletion, so until reset a number refers to one texture only.
        names[i] = recorder().nextTextureName++;
        recorder().state.liveTextures.push_back(names[i]);
    }
    record("glGenTextures", {double(n)});
}
void glDeleteTextures(GLsizei n, const GLuint* names) {
    auto& live = recorder().state.liveTextures;
    for (GLsizei i = 0; i < n; ++i) {
        // Names that are not live, 0 included, are passed over.
        live.erase(std::remove(live.begin(), live.end(), names[i]), live.end());
        recorder().state.images.erase(names[i]);
    }
    // Records the count and the first name only. With n at 0 the array is not read and 0 stands
    // in.
    record("glDeleteTextures", {double(n), n > 0 ? double(names[0]) : 0.0});
}
void glBindTexture(GLenum target, GLuint name) {
    recorder().state.boundTexture = name;
    record("glBindTexture", {double(target), double(name)});
}
void glTexParameterf(GLenum target, GLenum name, GLfloat param) {
    record("glTexParameterf", {double(target), double(name), param});
}
void glPixelStorei(GLenum name, GLint param) {
    if (name == GL_UNPACK_ALIGNMENT) {
        recorder().state.unpackAlignment = param;
    }
    record("glPixelStorei", {double(name), double(param)});
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", {fovy, aspect, zNear, zFar});
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    recgl::TextureImage image;
    image.components = components;
    image.width = width;
    image.height = height;
    image.format = format;
    image.unpackAlignment = recorder().state.unpackAlignment;
    // Copy what GL would read under the current alignment, so a wrong alignment shows up as a
    // wrongly sized (and wrongly strided) image.
    const int rowBytes = width * recgl::bytesPerPixel(format);
    const int alignment = recorder().state.unpackAlignment;
    // Rounds the row up to a multiple of the alignment. A row of 5 RGB pixels has 15 bytes:
    // alignment 4 gives (15 + 3) / 4 * 4 = 16, alignment 1 gives 15.
    const int stride = (rowBytes + alignment - 1) / alignment * alignment;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int row = 0; row < height; ++row) {
        // Steps by the stride but copies only rowBytes, so the padding is left out of the stored
        // pixels.
        image.pixels.insert(image.pixels.end(), bytes + row * stride,
                            bytes + row * stride + rowBytes);
    }
    // Files the image under the bound texture, replacing an earlier one, so glBindTexture has to
    // come first.
    recorder().state.images[recorder().state.boundTexture] = std::move(image);
    record("gluBuild2DMipmaps", {double(target), double(components), double(width), double(height),
                                 double(format), double(type)});
    // Zero is GLU's value for success.
    return 0;
}

} // extern "C"

// A recording double of the GL 1.1 and GLU entry points that the core calls.
//
// Linked in place of libGL and libGLU, it records every call with its arguments and keeps the
// little state the tests look at: enables, blend and depth state, the bound texture, the current
// colour, the matrix stacks (so glGetFloatv can answer with a real modelview matrix) and the
// images given to each texture name. With recording off it is the no-op GL of the benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace recgl {

using Matrix = std::array<float, 16>; // column-major, as GL stores it

struct Call {
    std::string name;
    std::vector<double> args;
    // "glColor3f(0.1, 0.06, 0.2)", arguments printed with up to 6 significant digits.
    std::string text() const;
};

struct TextureImage {
    int components = 0;
    int width = 0;
    int height = 0;
    unsigned format = 0;
    int unpackAlignment = 4;
    std::vector<unsigned char> pixels; // the bytes GL would read, tightly packed
};

struct State {
    bool blend = false;
    bool depthTest = false;
    bool texture2D = false;
    bool texGenS = false;
    bool texGenT = false;
    bool depthMask = true;
    unsigned blendSrc = 1;       // GL_ONE
    unsigned blendDst = 0;       // GL_ZERO
    unsigned depthFunc = 0x0201; // GL_LESS
    unsigned boundTexture = 0;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    unsigned matrixMode = 0x1700; // GL_MODELVIEW
    std::vector<Matrix> modelview{identity()};
    std::vector<Matrix> projection{identity()};
    int unpackAlignment = 4;
    int insideBegin = 0;                     // nesting of glBegin, which must never exceed 1
    std::map<unsigned, TextureImage> images; // by GL texture name
    std::vector<unsigned> liveTextures;

    static Matrix identity();
};

// Forgets every call and puts the state back to GL's defaults.
void reset();
// Recording on (the default) or off; the state is kept either way.
void setRecording(bool on);
const std::vector<Call>& calls();
State& state();
// Called after each call has been applied to the state, with the call just made.
void setObserver(std::function<void(const Call&)> observer);

// The calls' texts from index first on, one per element.
std::vector<std::string> texts(std::size_t first = 0);
// How many recorded calls have this name.
std::size_t count(const std::string& name);

// Gives a texture name a role ("floor", "spark") that describe and textureRole print in its
// place, so that a test reads which texture is bound rather than which number it got. reset
// forgets the roles.
void nameTexture(unsigned glName, std::string role);
// The role given to the name, "none" for 0, or else the number itself.
std::string textureRole(unsigned glName);
// A call's text with its enum arguments by name and its texture names by role:
// "glBlendFunc(GL_ONE, GL_ONE)", "glBindTexture(GL_TEXTURE_2D, spark)". Values the table does
// not know print as numbers, as in text().
std::string describe(const Call& call);

// The part of the state a test compares between calls: all of State but the matrices below
// the top of the modelview stack, the projection and the texture images.
struct Snapshot {
    bool blend, depthTest, texture2D, texGenS, texGenT, depthMask;
    unsigned blendSrc, blendDst, depthFunc, boundTexture;
    std::array<float, 4> colour;
    Matrix modelview; // the top of the stack
    std::size_t modelviewDepth;
    int insideBegin;
};
Snapshot snapshot();

// The calls made while it lives, each with the state just after it, indexed from 0 whatever
// was recorded before. It holds the observer, so only one lives at a time.
class Tape {
  public:
    Tape();
    ~Tape();
    Tape(const Tape&) = delete;
    Tape& operator=(const Tape&) = delete;

    // Takes no more calls; the destructor does it too.
    void stop();
    std::size_t size() const { return calls_.size(); }
    const Call& call(std::size_t i) const { return calls_.at(i); }
    // The state before call i (before(size()) is the state after the last call), and after it.
    const Snapshot& before(std::size_t i) const { return states_.at(i); }
    const Snapshot& after(std::size_t i) const { return states_.at(i + 1); }

    // The first call from index from on with this name (and, if given, these leading
    // arguments); size() if none.
    std::size_t find(const std::string& name, std::size_t from = 0,
                     const std::vector<double>& leadingArgs = {}) const;
    // The glPopMatrix that brings the stack of a glPushMatrix back to its depth, and the glEnd
    // of a glBegin; size() if the tape ends first.
    std::size_t matchingPop(std::size_t push) const;
    std::size_t matchingEnd(std::size_t begin) const;

  private:
    std::vector<Call> calls_;
    std::vector<Snapshot> states_;
    bool stopped_ = false;
};

// A stretch of a tape read as a list of entries: single calls by their describe text, and
// longer stretches (a primitive, an object drawn by a helper) folded into one labelled entry.
struct Entry {
    std::string text;
    std::size_t first, last; // tape indices of its first and last call
};
using Outline = std::vector<Entry>;

// Given the tape and the index of a call (and the end of the stretch read), returns the entry
// for a stretch starting there, or nothing when the call starts no stretch it folds.
using Fold = std::function<std::optional<Entry>(const Tape&, std::size_t at, std::size_t end)>;

// The outline of the calls [first, end): at each call the folds are tried in order, then a
// glBegin is folded with everything up to its glEnd into "glBegin(GL_QUADS) ... glEnd()", and
// any other call is an entry of its own.
Outline outline(const Tape& tape, std::size_t first, std::size_t end,
                const std::vector<Fold>& folds = {});
// Each run of consecutive entries with the same text as one entry, its text "text xN" for a
// run of N > 1: a frame's repeated objects as one line, however many there are.
Outline mergeRuns(const Outline& entries);
// The text mergeRuns gives a run of n entries with this text.
std::string repeated(const std::string& text, int n);
std::vector<std::string> texts(const Outline& entries);
// The outline as lines, for a failure message.
std::string print(const Outline& entries);

} // namespace recgl

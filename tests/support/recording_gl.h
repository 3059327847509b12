// A recording double of the GL 1.1 and GLU entry points that the core calls.
//
// Linked in place of libGL and libGLU, it records every call with its arguments and keeps the
// little state the tests look at: enables, blend and depth state, the bound texture, the current
// colour, the matrix stacks (so glGetFloatv can answer with a real modelview matrix) and the
// images given to each texture name. With recording off it is the no-op GL of the benchmarks.
#pragma once

#include <array>
#include <functional>
#include <map>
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

} // namespace recgl

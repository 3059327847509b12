// The layer's GL 1.1 state, shared by its entry points and its renderer. Internal to gl11/.
//
// Vertices are finished at glVertex time as GL 1.1 finishes them: transformed to clip space
// through the modelview and projection matrices of that moment, with the current colour and
// texture coordinate (or the sphere map's), then assembled into triangles of one stream for
// the frame. So matrix changes never end a batch: only a change of the fragment state a draw
// call depends on (texture, blending, depth) starts a new one.
#pragma once

#include "gl11/entry_points.h"
#include "gl11/matrix.h"
#include "gl11/mipmaps.h"

#include <unordered_map>
#include <vector>

namespace gl11 {

// One vertex of the stream, as the shader reads it.
struct StreamVertex {
    float clip[4];
    float colour[4];
    float texCoord[2];
};

// What a draw call depends on besides its vertices.
struct DrawState {
    bool textured = false; // GL_TEXTURE_2D on and the bound texture complete
    GLuint texture = 0;
    bool blend = false;
    GLenum blendSource = GL_ONE;
    GLenum blendDestination = 0; // GL_ZERO
    bool depthTest = false;
    bool depthMask = true;
    GLenum depthFunction = GL_LESS;

    bool operator==(const DrawState& other) const;
    bool operator!=(const DrawState& other) const { return !(*this == other); }
};

// A run of stream vertices drawn by one call.
struct Batch {
    DrawState state;
    int first = 0;
    int count = 0;
};

// A texture name of the layer's own and what it holds. The GLES texture behind it is made when
// first needed; the parameters and the levels given are kept, so that after a lost context
// (reopen) the same texture can be made again on the new one.
struct TextureRecord {
    bool complete = false;    // every level a mipmapping filter reads is given
    GLuint object = 0;        // the GLES texture, 0 until one is made
    GLint minFilter = 0x2702; // GL_NEAREST_MIPMAP_LINEAR
    GLint magFilter = 0x2601; // GL_LINEAR
    GLint wrapS = 0x2901;     // GL_REPEAT
    GLint wrapT = 0x2901;
    GLenum format = 0;
    std::vector<MipLevel> levels;
};

struct Context {
    // Matrices.
    std::vector<Matrix> modelview{identityMatrix()};
    std::vector<Matrix> projection{identityMatrix()};
    GLenum matrixMode = GL_MODELVIEW;
    bool normalMatrixStale = true;
    NormalMatrix normals{};

    // Current attributes.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float texCoord[2] = {0.0f, 0.0f};

    // Primitive assembly between glBegin and glEnd.
    bool inside = false;
    GLenum mode = 0;
    bool modeSupported = false;
    int primitiveVertices = 0;
    StreamVertex pending[4]{};

    // Enables and fragment state.
    bool texture2D = false;
    bool generateS = false;
    bool generateT = false;
    GLenum generateModeS = 0x2400; // GL_EYE_LINEAR
    GLenum generateModeT = 0x2400;
    bool blend = false;
    GLenum blendSource = GL_ONE;
    GLenum blendDestination = 0;
    bool depthTest = false;
    bool depthMask = true;
    GLenum depthFunction = GL_LESS;
    float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLint unpackAlignment = 4;

    // Textures.
    GLuint boundTexture = 0;
    std::unordered_map<GLuint, TextureRecord> textures;
    GLuint nextTextureName = 1;

    // The frame's stream and its batches.
    std::vector<StreamVertex> stream;
    std::vector<Batch> batches;
    bool drawStateStale = true;
    DrawState drawState;
};

Context& context();
// Back to GL 1.1's initial state, and an empty stream.
void resetContext();
// The draw state the current GL 1.1 state gives.
DrawState currentDrawState(const Context& c);
// Appends one triangle to the stream, in the current batch when the state allows.
void emitTriangle(const StreamVertex& a, const StreamVertex& b, const StreamVertex& c);

// Draws and empties the stream (renderer.cpp). Everything that changes what pending draws
// would see (a clear, the viewport, a texture's image) calls it first.
void drawPending();
// GLES calls that must follow the pending draws (renderer.cpp).
void rendererClear(GLbitfield mask, const float colour[4], bool depthMask);
void rendererViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void rendererBindForUpload(GLuint texture);

// The GLES texture behind a layer's texture name, made (with its parameters) when there is none
// yet; 0 for the name 0 (textures.cpp).
GLuint textureObject(GLuint name);
// Makes every texture again on a new context, from the parameters and levels its record kept
// (textures.cpp). The old objects went with the old context.
void remakeTextures();

// Logs, once per function and value, a value the layer does not implement (stderr).
void reportUnsupported(const char* function, unsigned value);

} // namespace gl11

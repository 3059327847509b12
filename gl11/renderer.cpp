// The GLES 3 side: one program (GL_MODULATE of the vertex colour by the texture, or the colour
// alone), one vertex array, and one buffer the frame's whole stream goes through. The buffer
// grows as needed and is orphaned before each fill, so a draw still reading the last fill is
// never written under; each batch is then one glDrawArrays.
#include "gl11/context.h"
#include "gl11/layer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace gl11 {

namespace {

// No matrices here, since the stream's positions are already in clip space. The three locations
// must match the attribute indices makeObjects sets up, and the version line must stay the very
// first text of the string.
const char* const vertexSource = R"(#version 300 es
layout(location = 0) in vec4 clipPosition;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
out vec4 vertexColour;
out vec2 vertexTexCoord;
void main() {
    gl_Position = clipPosition;
    vertexColour = colour;
    vertexTexCoord = texCoord;
}
)";

// GLSL ES gives fragment shaders no default float precision, so the precision line is required.
// The switch is a uniform, so it has one value for a whole draw call, and apply sets it between
// batches.
const char* const fragmentSource = R"(#version 300 es
precision highp float;
uniform sampler2D image;
uniform bool textured;
in vec4 vertexColour;
in vec2 vertexTexCoord;
out vec4 fragmentColour;
void main() {
    fragmentColour = textured ? vertexColour * texture(image, vertexTexCoord) : vertexColour;
}
)";

// A default-constructed Renderer means closed with no objects; close and reopen depend on that
// when they assign a fresh one.
struct Renderer {
    bool open = false;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    // Bytes of storage the buffer has, not bytes in use; 0 until the first fill.
    GLsizeiptr capacity = 0;
    GLint texturedLocation = -1;
    // The last viewport given, set again on a context that was lost and given back.
    bool viewportGiven = false;
    GLint viewport[4] = {0, 0, 0, 0};
    // What GLES has now, so that a batch sets only what differs from the one before.
    DrawState applied;
    // Kept apart from applied, whose own textured and texture members are not updated: a DrawState
    // holds the layer's texture name, while appliedTexture holds the GLES object.
    bool appliedTextured = false;
    GLuint appliedTexture = 0;
    std::string error;
};

Renderer renderer;

// Returns a shader the caller must delete, or 0 with the reason in *log and nothing left to free.
GLuint compile(GLenum kind, const char* source, std::string* log) {
    const GLuint shader = ::glCreateShader(kind);
    ::glShaderSource(shader, 1, &source, nullptr);
    ::glCompileShader(shader);
    GLint ok = GL_FALSE;
    ::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_FALSE) {
        char text[1024] = {};
        ::glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        *log = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + text;
        ::glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Binds to the active unit, which makeObjects sets to 0, the unit the sampler reads. A bind that
// went round this function would leave appliedTexture stale, and a later batch could then draw
// with the wrong texture.
void bindTexture(GLuint texture) {
    if (renderer.appliedTexture != texture) {
        ::glBindTexture(GL_TEXTURE_2D, texture);
        renderer.appliedTexture = texture;
    }
}

void setEnabled(GLenum capability, bool on, bool* applied) {
    if (*applied != on) {
        if (on) {
            ::glEnable(capability);
        } else {
            ::glDisable(capability);
        }
        *applied = on;
    }
}

void apply(const DrawState& s) {
    DrawState& a = renderer.applied;
    setEnabled(GL_BLEND, s.blend, &a.blend);
    // While blending is off the function has no effect, so it is neither sent nor recorded. The
    // cache thus still holds what GLES really has, and the comparison is right when a later batch
    // turns blending on. The depth function below works the same way.
    if (s.blend && (s.blendSource != a.blendSource || s.blendDestination != a.blendDestination)) {
        ::glBlendFunc(s.blendSource, s.blendDestination);
        a.blendSource = s.blendSource;
        a.blendDestination = s.blendDestination;
    }
    setEnabled(GL_DEPTH_TEST, s.depthTest, &a.depthTest);
    if (s.depthTest && s.depthFunction != a.depthFunction) {
        ::glDepthFunc(s.depthFunction);
        a.depthFunction = s.depthFunction;
    }
    if (s.depthMask != a.depthMask) {
        ::glDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
        a.depthMask = s.depthMask;
    }
    if (s.textured != renderer.appliedTextured) {
        ::glUniform1i(renderer.texturedLocation, s.textured ? 1 : 0);
        renderer.appliedTextured = s.textured;
    }
    // textureObject turns the layer's name into the GLES object, making it if needed. An
    // untextured batch leaves the binding alone, so a textured one after it may need no new bind.
    if (s.textured) {
        bindTexture(textureObject(s.texture));
    }
}

// GLES's initial state, which open() also sets, as the cache's starting point.
void forgetApplied() {
    // These defaults are correct only once GLES really holds the same values; otherwise apply
    // would skip calls that are needed. That is why makeObjects calls this after its own state
    // calls.
    renderer.applied = DrawState{};
    renderer.appliedTextured = false;
    renderer.appliedTexture = 0;
}

// The program, the vertex array and the stream's buffer on the current context, and GL 1.1's
// initial state on the GLES side, whatever the context had.
bool makeObjects() {
    renderer.error.clear();
    std::string log;
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertexSource, &log);
    // Skipped when the vertex shader failed, so a 0 here covers both failures and the log names
    // the shader that caused it.
    const GLuint fragmentShader =
        vertexShader != 0 ? compile(GL_FRAGMENT_SHADER, fragmentSource, &log) : 0;
    if (fragmentShader == 0) {
        if (vertexShader != 0) {
            ::glDeleteShader(vertexShader);
        }
        renderer.error = "the GL 1.1 layer's shaders do not compile: " + log;
        return false;
    }
    // Deleting the shaders after linking only marks them: GL keeps them while they are attached,
    // and they go with the program.
    const GLuint program = ::glCreateProgram();
    ::glAttachShader(program, vertexShader);
    ::glAttachShader(program, fragmentShader);
    ::glLinkProgram(program);
    ::glDeleteShader(vertexShader);
    ::glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    ::glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        char text[1024] = {};
        ::glGetProgramInfoLog(program, sizeof text, nullptr, text);
        ::glDeleteProgram(program);
        renderer.error = std::string("the GL 1.1 layer's program does not link: ") + text;
        return false;
    }
    // Stored only after a successful link, so a failure leaves open false. The program stays in
    // use from here on, which apply needs, because glUniform1i acts on the current program.
    renderer.program = program;
    ::glUseProgram(program);
    ::glUniform1i(::glGetUniformLocation(program, "image"), 0);
    renderer.texturedLocation = ::glGetUniformLocation(program, "textured");
    ::glUniform1i(renderer.texturedLocation, 0);

    ::glGenVertexArrays(1, &renderer.vertexArray);
    ::glBindVertexArray(renderer.vertexArray);
    ::glGenBuffers(1, &renderer.buffer);
    ::glBindBuffer(GL_ARRAY_BUFFER, renderer.buffer);
    // Each vertex is 10 floats, so 40 bytes, with the attributes at 0, 16 and 32. The vertex array
    // remembers the buffer's name, so the pointers stay valid when drawPending gives that buffer
    // new storage.
    const auto stride = static_cast<GLsizei>(sizeof(StreamVertex));
    ::glEnableVertexAttribArray(0);
    ::glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(StreamVertex, clip)));
    ::glEnableVertexAttribArray(1);
    ::glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(StreamVertex, colour)));
    ::glEnableVertexAttribArray(2);
    ::glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(StreamVertex, texCoord)));
    renderer.capacity = 0;

    // GL 1.1's initial state on the GLES side too, whatever the context had.
    ::glActiveTexture(GL_TEXTURE0);
    ::glBindTexture(GL_TEXTURE_2D, 0);
    ::glDisable(GL_BLEND);
    ::glBlendFunc(GL_ONE, GL_ZERO);
    ::glDisable(GL_DEPTH_TEST);
    ::glDepthFunc(GL_LESS);
    ::glDepthMask(GL_TRUE);
    forgetApplied();
    renderer.open = true;
    return true;
}

} // namespace

bool open() {
    // Frees the objects of an earlier open while the context is current. It does nothing if the
    // layer is not open, so the state is reset separately below.
    close();
    resetContext();
    return makeObjects();
}

bool reopen() {
    // The lost context's objects went with it: they are forgotten, not deleted.
    Renderer kept;
    // Only the viewport is carried over; the handles, the capacity and the cached state would
    // describe the old context.
    kept.viewportGiven = renderer.viewportGiven;
    std::copy(renderer.viewport, renderer.viewport + 4, kept.viewport);
    renderer = kept;
    if (!makeObjects()) {
        return false;
    }
    // Comes after makeObjects because rendererBindForUpload does nothing until open is true.
    // Batches still waiting hold the layer's texture names, so they find the new objects when
    // drawn.
    remakeTextures();
    if (renderer.viewportGiven) {
        ::glViewport(renderer.viewport[0], renderer.viewport[1], renderer.viewport[2],
                     renderer.viewport[3]);
    }
    context().drawStateStale = true;
    return true;
}

void flush() {
    drawPending();
}

void close() {
    // Makes a second close harmless, and leaves the message of a failed open readable.
    if (!renderer.open) {
        return;
    }
    ::glDeleteBuffers(1, &renderer.buffer);
    ::glDeleteVertexArrays(1, &renderer.vertexArray);
    ::glDeleteProgram(renderer.program);
    renderer = Renderer{};
    resetContext();
}

const char* lastError() {
    // The pointer is into renderer's own string, so it holds only until the next open, reopen or
    // close; copy the text to keep it longer.
    return renderer.error.c_str();
}

void drawPending() {
    Context& c = context();
    // Without a context to draw on, the vertices are dropped, so the stream does not grow from
    // frame to frame.
    if (c.stream.empty() || !renderer.open) {
        c.stream.clear();
        c.batches.clear();
        return;
    }
    const auto bytes = static_cast<GLsizeiptr>(c.stream.size() * sizeof(StreamVertex));
    ::glBindBuffer(GL_ARRAY_BUFFER, renderer.buffer);
    if (bytes > renderer.capacity) {
        // Starts at 64 KiB, room for 1638 vertices, and doubles until the stream fits: 70000 bytes
        // give 131072. It does not shrink again, so the size settles at what the largest stream
        // needed.
        GLsizeiptr grown = renderer.capacity > 0 ? renderer.capacity : 64 * 1024;
        while (grown < bytes) {
            grown *= 2;
        }
        renderer.capacity = grown;
    }
    ::glBufferData(GL_ARRAY_BUFFER, renderer.capacity, nullptr, GL_STREAM_DRAW);
    ::glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, c.stream.data());
    // Batches are drawn in the order they were collected, which blending depends on.
    for (const Batch& batch : c.batches) {
        apply(batch.state);
        ::glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    c.stream.clear();
    c.batches.clear();
}

void rendererClear(GLbitfield mask, const float colour[4], bool depthMask) {
    if (!renderer.open) {
        return;
    }
    ::glClearColor(colour[0], colour[1], colour[2], colour[3]);
    // Recorded in the cache as well, so the next batch that wants another mask sees the difference
    // and sets its own.
    if (renderer.applied.depthMask != depthMask) {
        ::glDepthMask(depthMask ? GL_TRUE : GL_FALSE); // the depth clear obeys the mask
        renderer.applied.depthMask = depthMask;
    }
    ::glClear(mask);
}

void rendererViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // Recorded even while closed, so that a reopen can still set it.
    renderer.viewportGiven = true;
    renderer.viewport[0] = x;
    renderer.viewport[1] = y;
    renderer.viewport[2] = width;
    renderer.viewport[3] = height;
    if (renderer.open) {
        ::glViewport(x, y, width, height);
    }
}

void rendererBindForUpload(GLuint texture) {
    if (renderer.open) {
        // Goes through the cache, so the next apply knows that the upload changed the binding.
        bindTexture(texture);
    }
}

} // namespace gl11

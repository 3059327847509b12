// Enables, blending, depth, texture generation, pixel storage, the viewport and the clear.
// State a draw depends on is recorded for the next triangles' batch; the viewport and the
// clear go to GLES after the pending draws.
#include "gl11/context.h"

namespace gl11 {

namespace {

bool* capabilityFlag(Context& c, GLenum capability) {
    switch (capability) {
    case GL_TEXTURE_2D:
        return &c.texture2D;
    case GL_TEXTURE_GEN_S:
        return &c.generateS;
    case GL_TEXTURE_GEN_T:
        return &c.generateT;
    case GL_BLEND:
        return &c.blend;
    case GL_DEPTH_TEST:
        return &c.depthTest;
    default:
        return nullptr;
    }
}

void setCapability(const char* function, GLenum capability, bool on) {
    Context& c = context();
    bool* flag = capabilityFlag(c, capability);
    if (flag == nullptr) {
        reportUnsupported(function, capability);
        return;
    }
    *flag = on;
    c.drawStateStale = true;
}

bool blendFactorSupported(GLenum factor) {
    switch (factor) {
    case 0: // GL_ZERO
    case GL_ONE:
    case 0x0300: // GL_SRC_COLOR
    case 0x0301: // GL_ONE_MINUS_SRC_COLOR
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case 0x0304: // GL_DST_ALPHA
    case 0x0305: // GL_ONE_MINUS_DST_ALPHA
    case 0x0306: // GL_DST_COLOR
    case 0x0307: // GL_ONE_MINUS_DST_COLOR
    case 0x0308: // GL_SRC_ALPHA_SATURATE
        return true;
    default:
        return false;
    }
}

} // namespace

void glEnable(GLenum capability) {
    setCapability("glEnable", capability, true);
}

void glDisable(GLenum capability) {
    setCapability("glDisable", capability, false);
}

void glTexGenf(GLenum coordinate, GLenum name, GLfloat value) {
    Context& c = context();
    const auto mode = static_cast<GLenum>(value);
    if (name != GL_TEXTURE_GEN_MODE) {
        reportUnsupported("glTexGenf", name);
        return;
    }
    if (mode != GL_SPHERE_MAP) {
        reportUnsupported("glTexGenf(GL_TEXTURE_GEN_MODE)", mode);
        return;
    }
    if (coordinate == GL_S) {
        c.generateModeS = mode;
    } else if (coordinate == GL_T) {
        c.generateModeT = mode;
    } else {
        reportUnsupported("glTexGenf", coordinate);
    }
}

void glBlendFunc(GLenum source, GLenum destination) {
    // GL 1.1 has no GL_DST_COLOR-style source factors for the destination and the reverse;
    // GLES takes the same set on both sides, so only unknown values are refused.
    if (!blendFactorSupported(source) || !blendFactorSupported(destination)) {
        reportUnsupported("glBlendFunc", blendFactorSupported(source) ? destination : source);
        return;
    }
    Context& c = context();
    c.blendSource = source;
    c.blendDestination = destination;
    c.drawStateStale = true;
}

void glDepthMask(GLboolean flag) {
    Context& c = context();
    c.depthMask = flag != GL_FALSE;
    c.drawStateStale = true;
}

void glDepthFunc(GLenum function) {
    if (function < 0x0200 || function > 0x0207) { // GL_NEVER to GL_ALWAYS
        reportUnsupported("glDepthFunc", function);
        return;
    }
    Context& c = context();
    c.depthFunction = function;
    c.drawStateStale = true;
}

void glPixelStorei(GLenum name, GLint value) {
    if (name != GL_UNPACK_ALIGNMENT) {
        reportUnsupported("glPixelStorei", name);
        return;
    }
    if (value != 1 && value != 2 && value != 4 && value != 8) {
        reportUnsupported("glPixelStorei(GL_UNPACK_ALIGNMENT)", static_cast<unsigned>(value));
        return;
    }
    context().unpackAlignment = value;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    drawPending();
    rendererViewport(x, y, width, height);
}

void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    float* colour = context().clearColour;
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    colour[3] = alpha;
}

void glClear(GLbitfield mask) {
    const GLbitfield supported = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if ((mask & ~supported) != 0) {
        reportUnsupported("glClear", mask & ~supported);
    }
    drawPending();
    const Context& c = context();
    rendererClear(mask & supported, c.clearColour, c.depthMask);
}

} // namespace gl11

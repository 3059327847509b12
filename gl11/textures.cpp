// Texture names, parameters and images. Names are GLES's own; an image is built into its
// mipmap levels on the CPU (gl11/mipmaps.h) and each level given to GLES.
#include "gl11/context.h"
#include "gl11/mipmaps.h"

#include <GLES3/gl3.h>

namespace gl11 {

namespace {
constexpr GLint gluInvalidEnum = 100900;
constexpr GLint gluInvalidValue = 100901;
} // namespace

void glGenTextures(GLsizei count, GLuint* names) {
    ::glGenTextures(count, names);
    for (GLsizei i = 0; i < count; ++i) {
        context().textures[names[i]] = TextureRecord{};
    }
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    drawPending();
    Context& c = context();
    for (GLsizei i = 0; i < count; ++i) {
        if (names[i] == 0) {
            continue;
        }
        c.textures.erase(names[i]);
        if (c.boundTexture == names[i]) {
            c.boundTexture = 0; // a bound texture's deletion binds the default one
        }
    }
    rendererBindForUpload(0);
    ::glDeleteTextures(count, names);
    c.drawStateStale = true;
}

void glBindTexture(GLenum target, GLuint name) {
    if (target != GL_TEXTURE_2D) {
        reportUnsupported("glBindTexture", target);
        return;
    }
    Context& c = context();
    c.boundTexture = name;
    if (name != 0 && c.textures.find(name) == c.textures.end()) {
        c.textures[name] = TextureRecord{}; // GL 1.1 makes a texture of an unused name
    }
    c.drawStateStale = true;
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) {
    if (target != GL_TEXTURE_2D) {
        reportUnsupported("glTexParameterf", target);
        return;
    }
    const auto v = static_cast<GLenum>(value);
    bool valid = false;
    switch (name) {
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        valid = v == GL_REPEAT; // GL 1.1's GL_CLAMP has no GLES equivalent
        break;
    case GL_TEXTURE_MAG_FILTER:
        valid = v == GL_NEAREST || v == GL_LINEAR;
        break;
    case GL_TEXTURE_MIN_FILTER:
        valid = v == GL_NEAREST || v == GL_LINEAR || (v >= 0x2700 && v <= 0x2703);
        break;
    default:
        reportUnsupported("glTexParameterf", name);
        return;
    }
    if (!valid) {
        reportUnsupported("glTexParameterf value", v);
        return;
    }
    drawPending();
    rendererBindForUpload(context().boundTexture);
    ::glTexParameteri(GL_TEXTURE_2D, name, static_cast<GLint>(v));
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                        GLenum type, const void* data) {
    if (target != GL_TEXTURE_2D) {
        reportUnsupported("gluBuild2DMipmaps target", target);
        return gluInvalidEnum;
    }
    if (type != GL_UNSIGNED_BYTE) {
        reportUnsupported("gluBuild2DMipmaps type", type);
        return gluInvalidEnum;
    }
    int bytes = 0;
    if (format == GL_RGB && (components == 3 || components == GL_RGB)) {
        bytes = 3;
    } else if (format == GL_LUMINANCE && (components == 1 || components == GL_LUMINANCE)) {
        bytes = 1;
    } else {
        reportUnsupported("gluBuild2DMipmaps format", format);
        return gluInvalidEnum;
    }
    if (width < 1 || height < 1) {
        return gluInvalidValue;
    }
    Context& c = context();
    const std::vector<MipLevel> levels = buildMipmaps(static_cast<const unsigned char*>(data),
                                                      width, height, bytes, c.unpackAlignment);
    drawPending();
    rendererBindForUpload(c.boundTexture);
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        ::glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format),
                       levels[level].width, levels[level].height, 0, format, GL_UNSIGNED_BYTE,
                       levels[level].texels.data());
    }
    c.textures[c.boundTexture].complete = true;
    c.drawStateStale = true;
    return 0;
}

} // namespace gl11

// Texture names, parameters and images. Names are the layer's own, each backed by a GLES
// texture; an image is built into its mipmap levels on the CPU (gl11/mipmaps.h) and each level
// given to GLES. The record keeps the parameters and the levels, so that a context that was
// lost and given back (a GPU reset, a browser dropping it) gets the same textures again.
#include "gl11/context.h"
#include "gl11/mipmaps.h"

#include <GLES3/gl3.h>

#include <utility>

namespace gl11 {

namespace {
// gluBuild2DMipmaps returns the first for a target, type or format it refuses and the second for a
// side below 1; 0 means success.
constexpr GLint gluInvalidEnum = 100900;
constexpr GLint gluInvalidValue = 100901;

// A GLES texture with the record's parameters and levels, bound for upload.
GLuint makeObject(TextureRecord* record) {
    ::glGenTextures(1, &record->object);
    // The parameter and image calls below act on whichever texture is bound, so the new object is
    // bound first.
    rendererBindForUpload(record->object);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, record->minFilter);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, record->magFilter);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, record->wrapS);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, record->wrapT);
    // A record without an image gets parameters only. Alignment 1 makes GLES read rows without
    // padding: a 2-texel RGB row is 6 bytes, which the default alignment of 4 would step over as
    // 8.
    if (!record->levels.empty()) {
        ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (std::size_t level = 0; level < record->levels.size(); ++level) {
            const MipLevel& m = record->levels[level];
            ::glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level),
                           static_cast<GLint>(record->format), m.width, m.height, 0, record->format,
                           GL_UNSIGNED_BYTE, m.texels.data());
        }
    }
    return record->object;
}

} // namespace

// The GLES object behind a layer name, made from the record on first use and reused after that.
// Name 0 gives 0 and makes nothing; a name without a record gets a default one through operator[].
GLuint textureObject(GLuint name) {
    if (name == 0) {
        return 0;
    }
    TextureRecord& record = context().textures[name];
    return record.object != 0 ? record.object : makeObject(&record);
}

// The old object numbers belong to the lost context, so they are overwritten without being
// deleted. Name 0 can have a record, since parameters and images are stored under whatever is
// bound, but it never gets an object of its own.
void remakeTextures() {
    for (auto& entry : context().textures) {
        entry.second.object = 0;
        if (entry.first != 0) {
            makeObject(&entry.second);
        }
    }
    rendererBindForUpload(0);
}

void glGenTextures(GLsizei count, GLuint* names) {
    Context& c = context();
    for (GLsizei i = 0; i < count; ++i) {
        // Skips 0, the default texture, also after the counter wraps. With the counter at 1 and
        // name 1 already bound by the program, the first name given is 2.
        while (c.nextTextureName == 0 || c.textures.count(c.nextTextureName) != 0) {
            ++c.nextTextureName; // a name bound before it was generated is taken
        }
        names[i] = c.nextTextureName++;
        // The record reserves the name at once; its GLES object waits for textureObject.
        c.textures[names[i]] = TextureRecord{};
    }
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    // Triangles still pending may use these textures, so they are drawn before any object goes.
    drawPending();
    Context& c = context();
    rendererBindForUpload(0);
    for (GLsizei i = 0; i < count; ++i) {
        // 0 and unknown names are skipped, and so is a name listed twice, whose record is gone by
        // its second turn.
        const auto record = names[i] != 0 ? c.textures.find(names[i]) : c.textures.end();
        if (record == c.textures.end()) {
            continue;
        }
        if (record->second.object != 0) {
            ::glDeleteTextures(1, &record->second.object);
        }
        c.textures.erase(record);
        if (c.boundTexture == names[i]) {
            c.boundTexture = 0; // a bound texture's deletion binds the default one
        }
    }
    c.drawStateStale = true;
}

// Only the layer's state changes here; no GLES object is made or bound.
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
    // The enum values arrive as floats, which hold integers of this size exactly. Checking comes
    // before drawPending, so a refused call neither draws nor changes the record.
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
    // Pending triangles were issued under the old parameter and must be drawn with it.
    drawPending();
    Context& c = context();
    TextureRecord& record = c.textures[c.boundTexture];
    switch (name) {
    case GL_TEXTURE_WRAP_S:
        record.wrapS = static_cast<GLint>(v);
        break;
    case GL_TEXTURE_WRAP_T:
        record.wrapT = static_cast<GLint>(v);
        break;
    case GL_TEXTURE_MAG_FILTER:
        record.magFilter = static_cast<GLint>(v);
        break;
    // Only GL_TEXTURE_MIN_FILTER reaches this, as the first switch returned for other names.
    default:
        record.minFilter = static_cast<GLint>(v);
        break;
    }
    // An object made here already takes the new value from the record, and the call below repeats
    // it; an existing object gets it only from that call.
    rendererBindForUpload(textureObject(c.boundTexture));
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
    // The caller's unpack alignment applies to reading data here, not to the upload below, which
    // sets its own.
    std::vector<MipLevel> levels = buildMipmaps(static_cast<const unsigned char*>(data), width,
                                                height, bytes, c.unpackAlignment);
    drawPending();
    TextureRecord& record = c.textures[c.boundTexture];
    rendererBindForUpload(textureObject(c.boundTexture));
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        ::glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format),
                       levels[level].width, levels[level].height, 0, format, GL_UNSIGNED_BYTE,
                       levels[level].texels.data());
    }
    // The record takes the levels only after the loop has read them, since the move empties the
    // local vector. makeObject later uploads from this copy.
    record.format = format;
    record.levels = std::move(levels);
    record.complete = true;
    c.drawStateStale = true;
    return 0;
}

} // namespace gl11

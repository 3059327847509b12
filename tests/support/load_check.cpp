/*
 * Loads one image file through Texture on the current GL context, reads the result back and holds
 * it against the caller's own decoding of that file. The checks go from GL errors, name and
 * binding to the load's verdict, the sizes and texels, and last the mipmap chain. The first that
 * fails returns a sentence saying what is wrong; an empty string means that all held.
 */
#include "tests/support/load_check.h"

#include "core/opengl.h"
#include "tests/support/texture_levels.h"
#include "textures/texture.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using texturelevels::hasFullMipmapChain;
using texturelevels::levelSize;
using texturelevels::texels;

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, 48 & 47 is 32. Zero
// would pass that test too, hence the first condition.
bool isPowerOfTwo(GLint side) {
    return side > 0 && (side & (side - 1)) == 0;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

std::string checkTextureLoad(const char* path, const JpegFileImage& layer) {
    // Errors left by an earlier caller are not this load's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    Texture texture;
    const bool loaded = texture.load(path);

    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        char text[32];
        std::snprintf(text, sizeof text, "GL error 0x%04X", static_cast<unsigned>(error));
        return text;
    }
    // fileName keeps a terminating null, so a longer path is expected cut to one character less
    // than the array.
    if (std::string(texture.fileName) != std::string(path).substr(0, sizeof texture.fileName - 1)) {
        return "the texture is named \"" + std::string(texture.fileName) + "\"";
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // textureId is the GL name plus one, with 0 for no texture: an id of 2 means that name 1 must
    // be bound.
    if (texture.textureId == 0 || static_cast<GLuint>(bound) != texture.textureId - 1) {
        return "the new texture is not bound";
    }
    if (loaded != layer.decoded) {
        return std::string("load gives ") + (loaded ? "true" : "false") + " but the layer " +
               (layer.decoded ? "decodes" : "does not decode") + " the file";
    }
    const GLint levelWidth = levelSize(0, GL_TEXTURE_WIDTH);
    const GLint levelHeight = levelSize(0, GL_TEXTURE_HEIGHT);
    if (loaded) {
        if (texture.width != layer.width || texture.height != layer.height) {
            return "the texture says " + sizeText(texture.width, texture.height) +
                   ", the file is " + sizeText(layer.width, layer.height);
        }
        // GLU may rescale level 0, so its size need not be the file's.
        if (!isPowerOfTwo(levelWidth) || !isPowerOfTwo(levelHeight)) {
            return "level 0 is " + sizeText(levelWidth, levelHeight);
        }
        // GLU uploads an image whose sides are powers of two as it is, when it fits.
        if (levelWidth == layer.width && levelHeight == layer.height &&
            texels(0, GL_RGB) !=
                std::vector<unsigned char>(layer.pixels.get(), layer.pixels.get() + layer.bytes)) {
            return "level 0 differs from the decoded image";
        }
    } else {
        if (texture.width != 2 || texture.height != 2 || levelWidth != 2 || levelHeight != 2) {
            return "the fallback is " + sizeText(texture.width, texture.height) + ", level 0 " +
                   sizeText(levelWidth, levelHeight);
        }
        if (texels(0, GL_LUMINANCE) != std::vector<unsigned char>{0, 255, 255, 0}) {
            return "the fallback is not the checkerboard";
        }
    }
    if (!hasFullMipmapChain()) {
        return "the mipmap chain is incomplete";
    }
    return {};
}

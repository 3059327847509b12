// What the bound GL_TEXTURE_2D holds, level by level, read back from a real GL context: the
// checks that a texture upload gave the image and the mipmaps the program filters with.
#pragma once

#include "core/opengl.h"

#include <cstddef>
#include <vector>

namespace texturelevels {

// GL_TEXTURE_WIDTH or GL_TEXTURE_HEIGHT of one level; 0 for a level that is not there.
inline GLint levelSize(GLint level, GLenum which) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &value);
    return value;
}

// One level in the given format (GL_RGB or GL_LUMINANCE), rows tightly packed.
inline std::vector<unsigned char> texels(GLint level, GLenum format) {
    const std::size_t channels = format == GL_RGB ? 3 : 1;
    std::vector<unsigned char> out(static_cast<std::size_t>(levelSize(level, GL_TEXTURE_WIDTH)) *
                                   static_cast<std::size_t>(levelSize(level, GL_TEXTURE_HEIGHT)) *
                                   channels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Every level down to 1 x 1, each half the one above (a side of 1 stays 1): the complete chain
// that the mipmapping minification filter needs.
inline bool hasFullMipmapChain() {
    GLint width = levelSize(0, GL_TEXTURE_WIDTH);
    GLint height = levelSize(0, GL_TEXTURE_HEIGHT);
    for (GLint level = 1; level < 32 && (width > 1 || height > 1); ++level) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        if (levelSize(level, GL_TEXTURE_WIDTH) != width ||
            levelSize(level, GL_TEXTURE_HEIGHT) != height) {
            return false;
        }
    }
    return width == 1 && height == 1;
}

} // namespace texturelevels

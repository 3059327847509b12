#include "textures/texture.h"

#include "textures/jpeg_file.h"

#include "core/opengl.h"

#include <cstring>

namespace {
// Two rows of two luminance texels: black, white / white, black.
const unsigned char checkerboard[4] = {0, 255, 255, 0};
} // namespace

Texture::~Texture() {
    release();
}

void Texture::release() {
    if (textureId != 0) {
        const GLuint name = textureId - 1;
        glDeleteTextures(1, &name);
        textureId = 0;
    }
}

void Texture::create(const char* name) {
    release();
    // Longer names are cut to 63 characters; the field is always terminated.
    std::strncpy(fileName, name, sizeof fileName - 1);
    fileName[sizeof fileName - 1] = '\0';
    GLuint generated = 0;
    glGenTextures(1, &generated);
    textureId = generated + 1;
    glBindTexture(GL_TEXTURE_2D, generated);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_REPEAT));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_REPEAT));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLfloat>(GL_LINEAR_MIPMAP_NEAREST));
}

void Texture::bind() const {
    glBindTexture(GL_TEXTURE_2D, glName());
}

bool Texture::load(const char* name) {
    create(name);

    const JpegFileImage image = decodeJpegFile(name);
    if (!image.prepared) {
        return false; // the texture keeps its parameters and no image
    }
    if (image.decoded) {
        width = image.width;
        height = image.height;
        // Rows are tightly packed; GL's default alignment of 4 would misread odd widths.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE,
                          image.pixels.get());
        return true;
    }
    // No image, whether the size, the buffer or the decoding failed: the checkerboard.
    width = 2;
    height = 2;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 1, 2, 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, checkerboard);
    return false;
}

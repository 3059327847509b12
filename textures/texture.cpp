#include "textures/texture.h"

#include "textures/jpeg_decoder.h"

#include "core/opengl.h"

#include <cstdlib>
#include <cstring>

namespace {
// Two rows of two luminance texels: black, white / white, black.
const unsigned char checkerboard[4] = {0, 255, 255, 0};
} // namespace

bool textureBufferSize(int width, int height, std::size_t* bytes) {
    if (width <= 0 || height <= 0 || width > maxTextureSide || height > maxTextureSide) {
        return false;
    }
    // Both sides are at most 2^14, so the product fits size_t on every platform we build for.
    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u;
    if (size > maxTextureBytes) {
        return false;
    }
    *bytes = size;
    return true;
}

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

    JpegDecoder* decoder = prepareJpegDecoder();
    if (decoder == nullptr) {
        return false; // the texture keeps its parameters and no image
    }

    int imageWidth = 0;
    int imageHeight = 0;
    bool ok = readJpegSize(decoder, name, &imageWidth, &imageHeight);
    if (ok) {
        width = imageWidth;
        height = imageHeight;
        std::size_t bytes = 0;
        unsigned char* pixels = nullptr;
        if (textureBufferSize(width, height, &bytes)) {
            pixels = static_cast<unsigned char*>(std::malloc(bytes));
        }
        // No buffer means no image: that is a failure, and it gets the checkerboard.
        ok = pixels != nullptr && readJpegImage(decoder, pixels, width, height);
        if (ok) {
            // Rows are tightly packed; GL's default alignment of 4 would misread odd widths.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        }
        std::free(pixels);
    }
    releaseJpegDecoder(decoder);

    if (!ok) {
        width = 2;
        height = 2;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 1, 2, 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, checkerboard);
        return false;
    }
    return true;
}

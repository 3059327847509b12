#include "tests/support/load_check.h"

#include "core/opengl.h"
#include "textures/jpeg_decoder.h"
#include "textures/texture.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

LayerResult decodeAsTheLoaderDoes(const char* path) {
    LayerResult result;
    JpegDecoder* decoder = prepareJpegDecoder();
    if (decoder == nullptr) {
        return result;
    }
    result.sizeRead = readJpegSize(decoder, path, &result.width, &result.height);
    std::size_t bytes = 0;
    if (result.sizeRead && !textureBufferSize(result.width, result.height, &bytes)) {
        result.bufferRefused = true;
    } else if (result.sizeRead) {
        result.pixels.resize(bytes);
        result.decoded = readJpegImage(decoder, result.pixels.data(), result.width, result.height);
        if (!result.decoded) {
            result.pixels.clear();
        }
    }
    releaseJpegDecoder(decoder);
    return result;
}

namespace {

GLint levelSize(GLint level, GLenum which) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &value);
    return value;
}

bool isPowerOfTwo(GLint side) {
    return side > 0 && (side & (side - 1)) == 0;
}

// Every level down to 1 x 1, each half the one above: what the mipmapping filter needs.
bool hasFullMipmapChain() {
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

std::vector<unsigned char> levelZero(GLenum format, std::size_t texels) {
    std::vector<unsigned char> out(texels * (format == GL_RGB ? 3 : 1));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

std::string checkTextureLoad(const char* path, const LayerResult& layer) {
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
    if (std::string(texture.fileName) != std::string(path).substr(0, sizeof texture.fileName - 1)) {
        return "the texture is named \"" + std::string(texture.fileName) + "\"";
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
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
        if (!isPowerOfTwo(levelWidth) || !isPowerOfTwo(levelHeight)) {
            return "level 0 is " + sizeText(levelWidth, levelHeight);
        }
        // GLU uploads an image whose sides are powers of two as it is, when it fits.
        if (levelWidth == layer.width && levelHeight == layer.height &&
            levelZero(GL_RGB, static_cast<std::size_t>(levelWidth) * levelHeight) != layer.pixels) {
            return "level 0 differs from the decoded image";
        }
    } else {
        if (texture.width != 2 || texture.height != 2 || levelWidth != 2 || levelHeight != 2) {
            return "the fallback is " + sizeText(texture.width, texture.height) + ", level 0 " +
                   sizeText(levelWidth, levelHeight);
        }
        if (levelZero(GL_LUMINANCE, 4) != std::vector<unsigned char>{0, 255, 255, 0}) {
            return "the fallback is not the checkerboard";
        }
    }
    if (!hasFullMipmapChain()) {
        return "the mipmap chain is incomplete";
    }
    return {};
}

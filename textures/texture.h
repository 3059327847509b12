// A texture object that owns one GL 2D texture and fills it from a JPEG file, or with a 2x2
// checkerboard when the file cannot be decoded.
#pragma once

#include <cstdint>

class Texture {
  public:
    Texture() = default; // no GL call: the static objects are built before any context exists
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Deletes the GL texture, if any. Harmless twice, and harmless with no context current.
    void release();
    // Replaces the held texture by a new, bound one with repeat wrapping and mipmap filtering.
    void create(const char* name);
    // Binds the held texture to GL_TEXTURE_2D.
    void bind() const;
    // The GL name that bind binds, for drawing code that binds the texture itself.
    std::uint32_t glName() const { return textureId - 1; }
    // create, then the file's image with its mipmaps (true) or the checkerboard (false). The
    // new texture stays bound.
    bool load(const char* name);

    char fileName[64] = {};
    std::uint32_t textureId = 0; // the GL name plus one; 0 holds nothing
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One file through Texture::load, and whether the outcome is sound. Shared by the texture fuzzer
// and the test that replays every fuzzer input kept in the repository.
#pragma once

#include "textures/jpeg_file.h"

#include <string>

// Texture::load on the current GL context, checked against what decodeJpegFile made of the same
// file: it gives true with the image (its size, a complete mipmap chain, and for sides that
// are powers of two the very pixels) exactly when the file decodes, and otherwise false
// with the 2 x 2 checkerboard; either way the texture is bound, named after the file, and GL
// reports no error. Returns what is wrong, or an empty string. The texture is deleted before
// it returns.
std::string checkTextureLoad(const char* path, const JpegFileImage& layer);

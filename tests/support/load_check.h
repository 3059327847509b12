// One file through the JPEG layer and Texture::load, and whether the outcome is sound. Shared
// by the texture fuzzer and the test that replays every fuzzer input kept in the repository.
#pragma once

#include <string>
#include <vector>

struct LayerResult {
    bool sizeRead = false;
    int width = 0;
    int height = 0;
    bool bufferRefused = false; // the size was read but is beyond the loader's bounds
    bool decoded = false;
    std::vector<unsigned char> pixels; // RGB rows when decoded
};

// The JPEG layer driven as Texture::load drives it (size read, the loader's buffer bounds,
// decode, release), into a buffer of exactly the image's size, so that any write past it
// shows under the sanitizers.
LayerResult decodeAsTheLoaderDoes(const char* path);

// Texture::load on the current GL context, checked against what the layer made of the same
// file: it gives true with the image (its size, a complete mipmap chain, and for sides that
// are powers of two the very pixels) exactly when the layer decodes it, and otherwise false
// with the 2 x 2 checkerboard; either way the texture is bound, named after the file, and GL
// reports no error. Returns what is wrong, or an empty string. The texture is deleted before
// it returns.
std::string checkTextureLoad(const char* path, const LayerResult& layer);

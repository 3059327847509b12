// Writes the program's data files, or the JPEG layer's test fixtures, into a directory.
//
//   kestrune-make-data DIR             the four data files (core/data_files.h)
//   kestrune-make-data --fixtures DIR  the JPEG test fixtures
//   kestrune-make-data --icons SVG DIR kestrune-48.png, kestrune-256.png, kestrune.ico from SVG,
//                                      and the page's kestrune-192.png and kestrune-512.png
//   kestrune-make-data --icon-header SVG SIDE FILE
//                                      the icon at SIDE pixels as a C++ header (the build's)
//
// The output depends only on this code and on the TurboJPEG and libpng encoders, so it is the same
// on every run; a test regenerates both sets and compares them with the committed files.
#include "core/data_files.h"
#include "icon.h"
#include "make_data.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool writeImage(const std::string& path, const Image& image, const JpegOptions& options) {
    const std::vector<unsigned char> pixels = toBytes(image);
    const std::vector<unsigned char> jpeg =
        encodeJpeg(pixels.data(), image.width, image.height, TJPF_RGB, options);
    return !jpeg.empty() && writeFile(path, jpeg);
}

bool writeDataFiles(const std::string& directory) {
    const std::string dir = directory + "/";
    JpegOptions metal;
    metal.quality = 85;
    JpegOptions environment;
    environment.quality = 88;
    // The sprite is drawn additively: its black must stay exactly black, and its colours sharp.
    JpegOptions sprite;
    sprite.quality = 95;
    sprite.fullChroma = true;
    constexpr int sampleRate = 22050;
    return writeImage(dir + floorTextureFile, makeMetalPlate(), metal) &&
           writeImage(dir + environmentTextureFile, makeEnvironmentMap(), environment) &&
           writeImage(dir + sparkTextureFile, makeSparkSprite(), sprite) &&
           writeFile(dir + soundLoopFile, encodeWav(makeHumLoop(sampleRate), sampleRate));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        return writeDataFiles(argv[1]) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--fixtures") == 0) {
        return writeJpegFixtures(argv[2]) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) {
        return writeIcons(argv[2], argv[3]) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--icon-header") == 0) {
        const int side = std::atoi(argv[3]);
        return side > 0 && side <= 256 && writeIconHeader(argv[2], side, argv[4]) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: kestrune-make-data DIR | kestrune-make-data --fixtures DIR | "
                         "kestrune-make-data --icons SVG DIR | "
                         "kestrune-make-data --icon-header SVG SIDE FILE\n");
    return 2;
}

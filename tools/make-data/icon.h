// The icon: the hand-drawn SVG read as flat-filled shapes, rasterised at a size, and written as
// PNG files and a Windows icon.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A value in [0, 1] as a byte, rounded and clamped.
inline std::uint8_t toByte(double value) {
    const double v = std::floor(value * 255.0 + 0.5);
    return static_cast<std::uint8_t>(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
}

// Appends the low BYTES bytes of value, least significant first, as the Windows formats store
// their numbers.
inline void putLittleEndian(std::vector<unsigned char>* out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        out->push_back(static_cast<unsigned char>((value >> (8 * k)) & 0xFF));
    }
}

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// One filled element: closed contours, filled by the non-zero winding rule in one colour.
struct FilledShape {
    std::vector<std::vector<Point>> contours;
    double rgb[3] = {0.0, 0.0, 0.0}; // in [0, 1]
    double opacity = 1.0;
};

struct Drawing {
    double width = 0.0; // the viewBox's size, in its own units
    double height = 0.0;
    std::vector<FilledShape> shapes; // back to front
};

// Reads the subset of SVG the icon uses: <path> (absolute M, L, H, V, C, Q and Z) and <circle>,
// each with a fill="#rrggbb" and an optional fill-opacity, in an <svg> with a viewBox at 0 0;
// <title>, <desc>, comments and the XML declaration are skipped. Anything else is an error,
// so the SVG cannot show something the PNGs leave out.
bool parseSvgSubset(const std::string& text, Drawing* drawing, std::string* error);

// Renders the drawing into a square of side x side pixels: RGBA rows, top first, straight
// (not premultiplied) alpha, transparent where nothing is drawn.
std::vector<unsigned char> rasterise(const Drawing& drawing, int side);

// An 8-bit RGBA PNG through libpng.
std::vector<unsigned char> encodePngRgba(const std::vector<unsigned char>& pixels, int width,
                                         int height);

struct IconImage {
    int side = 0;
    std::vector<unsigned char> png;
};
// A Windows .ico holding each image as a PNG, which Windows reads since Vista.
std::vector<unsigned char> encodeIco(const std::vector<IconImage>& images);

// Reads and parses the SVG file; false, with the cause on stderr, when it cannot.
bool readDrawing(const std::string& svgPath, Drawing* drawing);

// kestrune-48.png, kestrune-256.png and kestrune.ico from the SVG file, into directory.
bool writeIcons(const std::string& svgPath, const std::string& directory);

// A C++ header holding the icon rasterised at side x side pixels, for a program to hand its
// window system at run time without reading a file: windowIconSide and windowIconPixels, RGBA
// rows top first, straight alpha.
bool writeIconHeader(const std::string& svgPath, int side, const std::string& headerPath);

// A 24-bit Windows bitmap of tightly packed RGB rows, top first.
std::vector<unsigned char> encodeBmp(const std::vector<unsigned char>& rgb, int width, int height);
// The setup program's 164 x 314 side picture, the icon over its own night and floor, as a BMP.
std::vector<unsigned char> makeSetupPicture(const Drawing& drawing);
// kestrune-setup.bmp from the SVG file, at path.
bool writeSetupPicture(const std::string& svgPath, const std::string& path);

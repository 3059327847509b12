// The setup program's side picture, shown down the left of its welcome and finish pages: the
// icon standing in a violet glow over the night and the floor it is drawn on, written as the
// 24-bit Windows bitmap (BMP) the setup program's pages load. Whole-pixel arithmetic on the
// rasterised icon, so the same source always gives the same bytes.
#include "icon.h"

#include "make_data.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The size the setup program's pages give their picture, in pixels at 96 DPI.
constexpr int pictureWidth = 164;
constexpr int pictureHeight = 314;
constexpr int iconSide = 128;
constexpr int iconLeft = (pictureWidth - iconSide) / 2;
constexpr int iconTop = 64;
// The floor's edge, below the icon; under it the floor darkens towards the bottom.
constexpr int horizon = 236;

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Colour hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The icon's own colours: its night, its floor and the floor's lit edge, its arc's glow.
constexpr Colour sky = hex(0x1c1733);
constexpr Colour skyTop = hex(0x08060f);
constexpr Colour floorColour = hex(0x2e2852);
constexpr Colour floorEdge = hex(0x4a4378);
constexpr Colour glow = hex(0xa45cff);

Colour background(int x, int y) {
    Colour colour;
    if (y < horizon) {
        colour = mix(skyTop, sky, static_cast<double>(y) / horizon);
    } else if (y < horizon + 3) {
        colour = floorEdge;
    } else {
        colour =
            mix(floorColour, skyTop, static_cast<double>(y - horizon) / (pictureHeight - horizon));
    }
    // A soft glow centred on the arc, which sits a third of the way down the icon.
    const double dx = x + 0.5 - pictureWidth / 2.0;
    const double dy = y + 0.5 - (iconTop + iconSide * 0.32);
    const double strength = 0.45 * std::exp(-(dx * dx + dy * dy) / (2.0 * 48.0 * 48.0));
    return mix(colour, glow, strength);
}

} // namespace

std::vector<unsigned char> encodeBmp(const std::vector<unsigned char>& rgb, int width, int height) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    const std::uint32_t headerBytes = 14 + 40;
    std::vector<unsigned char> out;
    out.reserve(headerBytes + pixelBytes);
    // The file header.
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(&out, headerBytes + pixelBytes, 4);
    putLittleEndian(&out, 0, 4); // reserved
    putLittleEndian(&out, headerBytes, 4);
    // BITMAPINFOHEADER: bottom-up rows, 24 bits, no compression, 96 DPI (3780 per metre).
    putLittleEndian(&out, 40, 4);
    putLittleEndian(&out, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(&out, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(&out, 1, 2);
    putLittleEndian(&out, 24, 2);
    putLittleEndian(&out, 0, 4); // BI_RGB
    putLittleEndian(&out, pixelBytes, 4);
    putLittleEndian(&out, 3780, 4);
    putLittleEndian(&out, 3780, 4);
    putLittleEndian(&out, 0, 4); // no palette
    putLittleEndian(&out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out.push_back(pixel[2]); // blue, green, red
            out.push_back(pixel[1]);
            out.push_back(pixel[0]);
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

std::vector<unsigned char> makeSetupPicture(const Drawing& drawing) {
    const std::vector<unsigned char> icon = rasterise(drawing, iconSide);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(pictureWidth) * pictureHeight * 3);
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            Colour colour = background(x, y);
            const int ix = x - iconLeft;
            const int iy = y - iconTop;
            if (ix >= 0 && ix < iconSide && iy >= 0 && iy < iconSide) {
                const unsigned char* pixel =
                    &icon[(static_cast<std::size_t>(iy) * iconSide + ix) * 4];
                colour = mix(colour, {pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0},
                             pixel[3] / 255.0);
            }
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * pictureWidth + x) * 3];
            out[0] = toByte(colour.r);
            out[1] = toByte(colour.g);
            out[2] = toByte(colour.b);
        }
    }
    return encodeBmp(rgb, pictureWidth, pictureHeight);
}

bool writeSetupPicture(const std::string& svgPath, const std::string& path) {
    Drawing drawing;
    if (!readDrawing(svgPath, &drawing)) {
        return false;
    }
    return writeFile(path, makeSetupPicture(drawing));
}

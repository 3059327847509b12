// Fixtures for the JPEG layer's tests: a few good files with their decoded RGB, and a set of
// broken or unusual ones cut and patched from them.
#include "make_data.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstring>

namespace {

// 37 x 23: a row of 111 bytes, not a multiple of 4, so any padding assumption shows.
constexpr int fixtureWidth = 37;
constexpr int fixtureHeight = 23;

// Smooth colour ramps and a soft disc: easy on every IDCT, so other decoders land within a
// few levels of the reference.
Image fixtureImage() {
    Image image(fixtureWidth, fixtureHeight);
    for (int y = 0; y < fixtureHeight; ++y) {
        for (int x = 0; x < fixtureWidth; ++x) {
            const double u = x / double(fixtureWidth - 1);
            const double v = y / double(fixtureHeight - 1);
            const double dx = u - 0.6;
            const double dy = v - 0.4;
            const double disc = std::exp(-(dx * dx + dy * dy) / 0.06);
            float* p = image.at(x, y);
            p[0] = static_cast<float>(0.15 + 0.7 * u * (1.0 - 0.5 * disc));
            p[1] = static_cast<float>(0.2 + 0.5 * v + 0.25 * disc);
            p[2] = static_cast<float>(0.8 - 0.5 * u + 0.1 * disc);
        }
    }
    return image;
}

// Offset of the first FF xx marker, or 0.
std::size_t findMarker(const std::vector<unsigned char>& jpeg, unsigned char code) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) {
            return i;
        }
    }
    return 0;
}

std::vector<unsigned char> cut(const std::vector<unsigned char>& jpeg, std::size_t size) {
    return std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + static_cast<long>(size));
}

std::vector<unsigned char> flip(std::vector<unsigned char> jpeg, std::size_t at,
                                std::size_t count) {
    for (std::size_t i = at; i < at + count && i < jpeg.size(); ++i) {
        jpeg[i] ^= 0xFF;
    }
    return jpeg;
}

} // namespace

bool writeJpegFixtures(const std::string& directory) {
    const std::string dir = directory + "/";
    const std::vector<unsigned char> rgb = toBytes(fixtureImage());

    std::vector<unsigned char> grey(rgb.size() / 3);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        grey[i] = static_cast<unsigned char>(
            (rgb[3 * i] * 3 + rgb[3 * i + 1] * 5 + rgb[3 * i + 2] * 2) / 10);
    }
    // CMYK as the inverse of RGB, with no black: only the colour model matters here.
    std::vector<unsigned char> cmyk(grey.size() * 4);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        cmyk[4 * i] = static_cast<unsigned char>(255 - rgb[3 * i]);
        cmyk[4 * i + 1] = static_cast<unsigned char>(255 - rgb[3 * i + 1]);
        cmyk[4 * i + 2] = static_cast<unsigned char>(255 - rgb[3 * i + 2]);
        cmyk[4 * i + 3] = 0;
    }

    JpegOptions plain;
    plain.quality = 90;
    plain.fullChroma = true;
    JpegOptions progressive = plain;
    progressive.progressive = true;

    const auto odd = encodeJpeg(rgb.data(), fixtureWidth, fixtureHeight, TJPF_RGB, plain);
    const auto gray = encodeJpeg(grey.data(), fixtureWidth, fixtureHeight, TJPF_GRAY, plain);
    const auto prog = encodeJpeg(rgb.data(), fixtureWidth, fixtureHeight, TJPF_RGB, progressive);
    const auto cmykJpeg = encodeJpeg(cmyk.data(), fixtureWidth, fixtureHeight, TJPF_CMYK, plain);
    if (odd.empty() || gray.empty() || prog.empty() || cmykJpeg.empty()) {
        return false;
    }

    const std::size_t frame = findMarker(odd, 0xC0); // baseline start of frame
    const std::size_t scan = findMarker(odd, 0xDA);  // start of scan
    const std::size_t huffman = findMarker(odd, 0xC4);
    if (frame == 0 || scan == 0 || huffman == 0) {
        return false;
    }
    const std::size_t scanHeader = scan + 2 + (std::size_t{odd[scan + 2]} << 8 | odd[scan + 3]);
    const std::size_t dataMiddle = (scanHeader + odd.size()) / 2;

    // The frame header with both sides set to 65535 (height, then width, after the length
    // and the sample precision).
    std::vector<unsigned char> huge = odd;
    for (std::size_t i = frame + 5; i < frame + 9; ++i) {
        huge[i] = 0xFF;
    }
    // The frame header claiming a component count the data does not have.
    std::vector<unsigned char> components = odd;
    components[frame + 9] = 0x7F;

    const std::string notJpeg = "P3\n# a text file, whatever its name says\n1 1\n255\n0 0 0\n";

    struct Output {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Output outputs[] = {
        {"odd-37x23.jpg", odd},
        {"odd-37x23.rgb", decodeJpegRgb(odd)},
        {"gray.jpg", gray},
        {"gray.rgb", decodeJpegRgb(gray)},
        {"progressive.jpg", prog},
        {"progressive.rgb", decodeJpegRgb(prog)},
        {"cmyk.jpg", cmykJpeg},
        {"empty.jpg", {}},
        {"not-a-jpeg.jpg", std::vector<unsigned char>(notJpeg.begin(), notJpeg.end())},
        {"cut-in-marker.jpg", cut(odd, 1)},
        {"cut-in-header.jpg", cut(odd, frame + 6)},
        {"cut-after-scan-header.jpg", cut(odd, scanHeader)},
        {"cut-in-data.jpg", cut(odd, dataMiddle)},
        {"cut-before-end.jpg", cut(odd, odd.size() - 2)},
        {"flipped-data.jpg", flip(odd, dataMiddle, 6)},
        {"flipped-huffman.jpg", flip(odd, huffman + 5, 12)},
        {"bad-components.jpg", components},
        {"claims-65535x65535.jpg", huge},
    };
    for (const Output& output : outputs) {
        if (output.bytes.empty() && std::strcmp(output.name, "empty.jpg") != 0) {
            return false;
        }
        if (!writeFile(dir + output.name, output.bytes)) {
            return false;
        }
    }
    return true;
}

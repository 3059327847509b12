// The icon's SVG reader, rasteriser and Windows icon writer, on small drawings whose pixels can
// be worked out by hand, and on the committed icon and setup picture themselves.
#include "icon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string svg(const std::string& body, const std::string& viewBox = "0 0 8 8") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">" + body +
           "</svg>";
}

Drawing parsed(const std::string& text) {
    Drawing drawing;
    std::string error;
    EXPECT_TRUE(parseSvgSubset(text, &drawing, &error)) << error;
    return drawing;
}

struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(const std::vector<unsigned char>& rgba, int side, int x, int y) {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void expectPixel(const std::vector<unsigned char>& rgba, int side, int x, int y, Rgba expected) {
    const Rgba got = pixelAt(rgba, side, x, y);
    EXPECT_EQ(got.r, expected.r) << "red at " << x << "," << y;
    EXPECT_EQ(got.g, expected.g) << "green at " << x << "," << y;
    EXPECT_EQ(got.b, expected.b) << "blue at " << x << "," << y;
    EXPECT_EQ(got.a, expected.a) << "alpha at " << x << "," << y;
}

std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k) {
        value = value << 8 | bytes.at(at + k);
    }
    return value;
}

std::uint32_t bigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes.at(at) << 24 | bytes.at(at + 1) << 16 | bytes.at(at + 2) << 8 | bytes.at(at + 3);
}

const std::string iconDir = KESTRUNE_ICON_DIR;

} // namespace

TEST(SvgSubset, RefusesWhatThePngsWouldLeaveOut) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another element",
         svg("<rect fill=\"#ffffff\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>")},
        {"a group", svg("<g><path fill=\"#ffffff\" d=\"M0 0 L4 0 L4 4 Z\"/></g>")},
        {"a relative command", svg("<path fill=\"#ffffff\" d=\"M0 0 l4 0 l0 4 Z\"/>")},
        {"an arc command", svg("<path fill=\"#ffffff\" d=\"M0 0 A2 2 0 0 1 4 4 Z\"/>")},
        {"a colour name", svg("<path fill=\"red\" d=\"M0 0 L4 0 L4 4 Z\"/>")},
        {"no fill", svg("<path d=\"M0 0 L4 0 L4 4 Z\"/>")},
        {"a transform",
         svg("<path fill=\"#ffffff\" transform=\"scale(2)\" d=\"M0 0 L4 0 L4 4 Z\"/>")},
        {"a stroke", svg("<path fill=\"#ffffff\" stroke=\"#000000\" d=\"M0 0 L4 0 L4 4 Z\"/>")},
        {"an opacity above 1",
         svg("<path fill=\"#ffffff\" fill-opacity=\"1.5\" d=\"M0 0 L4 0 L4 4 Z\"/>")},
        {"a circle without a radius", svg("<circle fill=\"#ffffff\" cx=\"4\" cy=\"4\"/>")},
        {"a viewBox away from 0 0",
         svg("<path fill=\"#ffffff\" d=\"M0 0 L4 0 L4 4 Z\"/>", "2 2 8 8")},
        {"a shape outside the svg", "<path fill=\"#ffffff\" d=\"M0 0 L4 0 L4 4 Z\"/>"},
        {"nothing to draw", svg("")},
    };
    for (const auto& c : cases) {
        Drawing drawing;
        std::string error;
        EXPECT_FALSE(parseSvgSubset(c.text, &drawing, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Rasterise, CoversEdgePixelsByTheAreaInside) {
    // A square from 1.5 to 4.5: whole pixels inside, half pixels along its sides, quarter
    // pixels at its corners, nothing outside.
    const Drawing drawing =
        parsed(svg("<path fill=\"#ff8000\" d=\"M1.5 1.5 L4.5 1.5 L4.5 4.5 L1.5 4.5 Z\"/>"));
    const std::vector<unsigned char> rgba = rasterise(drawing, 8);
    ASSERT_EQ(rgba.size(), 8u * 8u * 4u);
    expectPixel(rgba, 8, 2, 2, {255, 128, 0, 255});
    expectPixel(rgba, 8, 3, 3, {255, 128, 0, 255});
    expectPixel(rgba, 8, 1, 3, {255, 128, 0, 128});
    expectPixel(rgba, 8, 3, 4, {255, 128, 0, 128});
    expectPixel(rgba, 8, 1, 1, {255, 128, 0, 64});
    expectPixel(rgba, 8, 4, 4, {255, 128, 0, 64});
    expectPixel(rgba, 8, 0, 0, {0, 0, 0, 0});
    expectPixel(rgba, 8, 5, 3, {0, 0, 0, 0});
    // Twice the size scales the drawing, not the canvas's corner.
    const std::vector<unsigned char> large = rasterise(drawing, 16);
    expectPixel(large, 16, 3, 5, {255, 128, 0, 255});
    expectPixel(large, 16, 2, 2, {0, 0, 0, 0});
}

TEST(Rasterise, FillsByTheNonZeroWindingRule) {
    const std::string outer = "M0 0 L8 0 L8 8 L0 8 Z ";
    // The inner square drawn the same way round adds to the winding; drawn the other way it
    // cancels it and leaves a hole.
    const std::vector<unsigned char> same = rasterise(
        parsed(svg("<path fill=\"#ffffff\" d=\"" + outer + "M2 2 L6 2 L6 6 L2 6 Z\"/>")), 8);
    const std::vector<unsigned char> reversed = rasterise(
        parsed(svg("<path fill=\"#ffffff\" d=\"" + outer + "M2 2 L2 6 L6 6 L6 2 Z\"/>")), 8);
    expectPixel(same, 8, 4, 4, {255, 255, 255, 255});
    expectPixel(reversed, 8, 4, 4, {0, 0, 0, 0});
    expectPixel(reversed, 8, 0, 4, {255, 255, 255, 255});
}

TEST(Rasterise, CompositesTranslucentShapesOverWhatIsBehind) {
    // Half-transparent blue over opaque red on the left, over nothing on the right: straight
    // alpha keeps the right half's colour pure blue.
    const Drawing drawing = parsed(svg("<path fill=\"#ff0000\" d=\"M0 0 L4 0 L4 8 L0 8 Z\"/>"
                                       "<path fill=\"#0000ff\" fill-opacity=\"0.5\" "
                                       "d=\"M0 0 L8 0 L8 8 L0 8 Z\"/>"));
    const std::vector<unsigned char> rgba = rasterise(drawing, 8);
    expectPixel(rgba, 8, 1, 1, {128, 0, 128, 255});
    expectPixel(rgba, 8, 6, 1, {0, 0, 255, 128});
}

TEST(Rasterise, DrawsCurvesAndCirclesThroughTheirPoints) {
    const Drawing drawing = parsed(svg("<circle fill=\"#ffffff\" cx=\"16\" cy=\"16\" r=\"8\"/>"
                                       "<path fill=\"#00ff00\" d=\"M0 32 Q16 8 32 32 Z\"/>",
                                       "0 0 32 32"));
    const std::vector<unsigned char> rgba = rasterise(drawing, 32);
    expectPixel(rgba, 32, 15, 9, {255, 255, 255, 255}); // inside the circle, near its top
    expectPixel(rgba, 32, 16, 6, {0, 0, 0, 0});         // above it
    expectPixel(rgba, 32, 9, 9, {0, 0, 0, 0});          // beyond it, on the diagonal
    // The quadratic curve peaks at y = 20 in the middle, below the circle's bottom at 24.
    expectPixel(rgba, 32, 16, 22, {0, 255, 0, 255});
    expectPixel(rgba, 32, 16, 18, {255, 255, 255, 255});
    expectPixel(rgba, 32, 2, 26, {0, 0, 0, 0});
}

TEST(Icon, TheCommittedSvgDrawsItsColoursWhereTheyAre) {
    const Drawing drawing = parsed(readText(iconDir + "/kestrune.svg"));
    const std::vector<unsigned char> rgba = rasterise(drawing, 256);
    expectPixel(rgba, 256, 1, 1, {0, 0, 0, 0});                // outside the rounded corner
    expectPixel(rgba, 256, 128, 30, {0x1c, 0x17, 0x33, 255});  // the night
    expectPixel(rgba, 256, 128, 230, {0x2e, 0x28, 0x52, 255}); // the floor
    expectPixel(rgba, 256, 96, 66, {255, 255, 255, 255});      // a spark
    expectPixel(rgba, 256, 56, 180, {0x7d, 0x86, 0x9c, 255});  // the left horn's dark side
}

TEST(Icon, TheWindowsIconHoldsEachSizeAsAPngOfThatSize) {
    const std::vector<unsigned char> ico = readBytes(iconDir + "/kestrune.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(littleEndian(ico, 0, 2), 0u);
    EXPECT_EQ(littleEndian(ico, 2, 2), 1u); // an icon
    const std::uint32_t count = littleEndian(ico, 4, 2);
    const int sides[] = {16, 24, 32, 48, 64, 256};
    ASSERT_EQ(count, std::size(sides));
    std::size_t end = 6 + 16 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int side = sides[i];
        EXPECT_EQ(ico.at(entry), side == 256 ? 0 : side) << "width byte of entry " << i;
        EXPECT_EQ(ico.at(entry + 1), side == 256 ? 0 : side) << "height byte of entry " << i;
        EXPECT_EQ(littleEndian(ico, entry + 6, 2), 32u);
        const std::uint32_t size = littleEndian(ico, entry + 8, 4);
        const std::uint32_t offset = littleEndian(ico, entry + 12, 4);
        ASSERT_EQ(offset, end) << "entry " << i << " does not follow the one before";
        ASSERT_LE(offset + size, ico.size());
        end = offset + size;
        // The PNG signature, then IHDR with the entry's size, 8-bit RGBA.
        const std::vector<unsigned char> png(ico.begin() + offset, ico.begin() + offset + size);
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(bigEndian(png, 0), 0x89504e47u);
        EXPECT_EQ(bigEndian(png, 16), static_cast<std::uint32_t>(side));
        EXPECT_EQ(bigEndian(png, 20), static_cast<std::uint32_t>(side));
        EXPECT_EQ(png.at(24), 8);
        EXPECT_EQ(png.at(25), 6);
        if (side == 48 || side == 256) {
            EXPECT_EQ(png, readBytes(iconDir + "/kestrune-" + std::to_string(side) + ".png"))
                << "the .ico's " << side << " pixel image is not the PNG beside it";
        }
    }
    EXPECT_EQ(end, ico.size());
}

TEST(SetupPicture, IsABottomUpBmpOfTheIconOverItsNightAndFloor) {
    const std::vector<unsigned char> bmp = readBytes(iconDir + "/kestrune-setup.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.at(0), 'B');
    EXPECT_EQ(bmp.at(1), 'M');
    EXPECT_EQ(littleEndian(bmp, 2, 4), bmp.size());
    EXPECT_EQ(littleEndian(bmp, 10, 4), 54u); // the pixels right after the two headers
    EXPECT_EQ(littleEndian(bmp, 14, 4), 40u); // BITMAPINFOHEADER
    EXPECT_EQ(littleEndian(bmp, 18, 4), 164u);
    EXPECT_EQ(littleEndian(bmp, 22, 4), 314u); // positive: the bottom row first
    EXPECT_EQ(littleEndian(bmp, 28, 2), 24u);
    EXPECT_EQ(littleEndian(bmp, 30, 4), 0u); // uncompressed
    const std::size_t rowBytes = 164 * 3;    // already a multiple of 4
    ASSERT_EQ(bmp.size(), 54 + rowBytes * 314);
    // Blue, green, red at (x, y), y counted from the top as the page shows it.
    const auto pixel = [&](int x, int y) {
        const std::size_t at = 54 + (313 - y) * rowBytes + x * 3;
        return Rgba{bmp[at + 2], bmp[at + 1], bmp[at], 255};
    };
    const auto expectAt = [&](int x, int y, Rgba expected) {
        const Rgba got = pixel(x, y);
        EXPECT_EQ(got.r, expected.r) << "red at " << x << ", " << y;
        EXPECT_EQ(got.g, expected.g) << "green at " << x << ", " << y;
        EXPECT_EQ(got.b, expected.b) << "blue at " << x << ", " << y;
    };
    // The icon, 128 pixels wide, centred 64 pixels down: its night, its floor and a spark (the
    // 256 pixel icon's places, halved).
    expectAt(82, 64 + 15, {0x1c, 0x17, 0x33, 255});
    expectAt(82, 64 + 115, {0x2e, 0x28, 0x52, 255});
    expectAt(18 + 48, 64 + 33, {255, 255, 255, 255});
    // The floor's lit edge across the picture, below the icon, and the night darkening upwards.
    expectAt(0, 237, {0x4a, 0x43, 0x78, 255});
    expectAt(163, 237, {0x4a, 0x43, 0x78, 255});
    EXPECT_LT(pixel(0, 0).r + pixel(0, 0).g + pixel(0, 0).b,
              pixel(0, 230).r + pixel(0, 230).g + pixel(0, 230).b);
}

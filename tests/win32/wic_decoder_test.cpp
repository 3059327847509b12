// The WIC backend of the JPEG layer against pictures decoded by libjpeg-turbo (the .rgb files
// beside each fixture), and its clean failures on files it must not take.
#include <windows.h>

#include <objbase.h>

#include "textures/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string dataPath(const char* name) {
    return std::string(KESTRUNE_WIN32_TEST_DATA_DIR) + "/" + name;
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            bytes.push_back(static_cast<unsigned char>(c));
        }
        std::fclose(file);
    }
    return bytes;
}

struct DecodeCase {
    const char* file;
    int width;
    int height;
};

// Odd sizes (rows not a multiple of 4 bytes), 4:2:0 chroma, grayscale and progressive.
const DecodeCase decodeCases[] = {
    {"colour_17x13", 17, 13},
    {"gray_9x7", 9, 7},
    {"progressive_16x12", 16, 12},
};

// Decoders differ in their chroma upsampling by a few levels at most (6 seen at the odd last
// column of the 4:2:0 picture; grayscale and 4:4:4 match exactly).
constexpr int tolerance = 8;

class WicDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(WicDecode, MatchesTheReferencePictureInSizeAndPixels) {
    const DecodeCase& c = GetParam();
    const std::vector<unsigned char> reference = readFile(dataPath(c.file) + ".rgb");
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.width * c.height * 3));

    JpegDecoder* decoder = prepareJpegDecoder();
    ASSERT_NE(decoder, nullptr);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(readJpegSize(decoder, (dataPath(c.file) + ".jpg").c_str(), &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // A guard byte past the end catches a stride or size that writes too far.
    std::vector<unsigned char> pixels(reference.size() + 1, 0xA5);
    ASSERT_TRUE(readJpegImage(decoder, pixels.data(), width, height));
    releaseJpegDecoder(decoder);

    EXPECT_EQ(pixels.back(), 0xA5);
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const int difference = std::abs(pixels[i] - reference[i]);
        if (difference > worst) {
            worst = difference;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, tolerance) << "at pixel " << worstAt / 3 << ", channel " << worstAt % 3;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WicDecode, ::testing::ValuesIn(decodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& test) { return std::string(test.param.file); });

// CMYK is refused as by the libjpeg-turbo backend, so both builds show the same texture.
const char* const refusedFiles[] = {"missing.jpg", "empty.jpg", "text.jpg", "not_jpeg.png",
                                    "cmyk_8x8.jpg"};

class WicRefuse : public ::testing::TestWithParam<const char*> {};

TEST_P(WicRefuse, FailsAtTheSizeReadAndReleasesCleanly) {
    JpegDecoder* decoder = prepareJpegDecoder();
    ASSERT_NE(decoder, nullptr);
    int width = -1;
    int height = -1;
    EXPECT_FALSE(readJpegSize(decoder, dataPath(GetParam()).c_str(), &width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    unsigned char pixel[3] = {};
    EXPECT_FALSE(readJpegImage(decoder, pixel, 1, 1));
    releaseJpegDecoder(decoder);
}

INSTANTIATE_TEST_SUITE_P(BadFiles, WicRefuse, ::testing::ValuesIn(refusedFiles),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             std::string name = test.param;
                             return name.substr(0, name.find('.'));
                         });

// A stream cut off in the middle of its scan must not pass for a whole picture: it fails at
// one of the two reads.
TEST(WicDecoder, FailsOnAStreamCutInItsScan) {
    JpegDecoder* decoder = prepareJpegDecoder();
    ASSERT_NE(decoder, nullptr);
    int width = 0;
    int height = 0;
    bool decoded = readJpegSize(decoder, dataPath("truncated.jpg").c_str(), &width, &height);
    if (decoded) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3));
        decoded = readJpegImage(decoder, pixels.data(), width, height);
    }
    releaseJpegDecoder(decoder);
    EXPECT_FALSE(decoded);
}

// The decoder's COM start-up is undone by its release: afterwards COM starts afresh.
TEST(WicDecoder, ReleaseBalancesItsComStartUp) {
    releaseJpegDecoder(prepareJpegDecoder());
    const HRESULT result = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(result, S_OK);
    CoUninitialize();
}

} // namespace

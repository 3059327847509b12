// The JPEG layer alone, on good, unusual and broken files: each gives the decoded image or a
// clean failure, never a crash, an overrun or a leak (the sanitizer build runs this too). Also
// built for Windows and run under Wine against the WIC backend.
#include "tests/support/rgb_pixels.h"
#include "tests/support/test_files.h"
#include "textures/jpeg_decoder.h"
#include "textures/jpeg_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testfiles::jpegFixture;
using testfiles::readAll;

enum class Outcome {
    Decodes,       // must decode, equal to its reference within the tolerance
    Fails,         // no decoder can make an image of it
    FailsNatively, // TurboJPEG's backend rejects it; another may turn it into some image
    Either,        // an image of the header's size or a failure, both fine
};

struct Case {
    const char* file;
    Outcome outcome;
    const char* reference; // decoded RGB for Outcome::Decodes
};

// WIC's IDCT and upsampling differ a little from libjpeg-turbo's; the native backend decodes
// the references themselves, so it must match exactly.
#if defined(_WIN32)
constexpr int tolerance = 8;
constexpr bool native = false;
#else
constexpr int tolerance = 0;
constexpr bool native = true;
#endif

// All fixtures are cut or patched from a 37 x 23 image.
constexpr int fixtureWidth = 37;
constexpr int fixtureHeight = 23;

const Case cases[] = {
    {"odd-37x23.jpg", Outcome::Decodes, "odd-37x23.rgb"},
    {"gray.jpg", Outcome::Decodes, "gray.rgb"},
    {"progressive.jpg", Outcome::Decodes, "progressive.rgb"},
    {"no-such-file.jpg", Outcome::Fails, nullptr},
    {"empty.jpg", Outcome::Fails, nullptr},
    {"not-a-jpeg.jpg", Outcome::Fails, nullptr},
    {"cut-in-marker.jpg", Outcome::Fails, nullptr},
    {"cut-in-header.jpg", Outcome::Fails, nullptr},
    {"cmyk.jpg", Outcome::FailsNatively, nullptr},
    {"cut-after-scan-header.jpg", Outcome::FailsNatively, nullptr},
    {"cut-in-data.jpg", Outcome::FailsNatively, nullptr},
    {"cut-before-end.jpg", Outcome::FailsNatively, nullptr},
    {"flipped-huffman.jpg", Outcome::FailsNatively, nullptr},
    {"bad-components.jpg", Outcome::FailsNatively, nullptr},
    {"flipped-data.jpg", Outcome::Either, nullptr},
};

// Test names show the file rather than the case's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.file;
}

class JpegFile : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(JpegFile, DecodesToItsReferenceOrFailsCleanly) {
    const Case& c = GetParam();
    // As the texture loader decodes it: the buffer sized exactly, so that any write past it
    // shows under the sanitizers.
    const JpegFileImage result = decodeJpegFile(jpegFixture(c.file).c_str());
    ASSERT_TRUE(result.prepared) << "no decoder";

    switch (c.outcome) {
    case Outcome::Decodes: {
        ASSERT_TRUE(result.sizeRead);
        ASSERT_EQ(result.width, fixtureWidth);
        ASSERT_EQ(result.height, fixtureHeight);
        ASSERT_TRUE(result.decoded);
        const std::vector<unsigned char> reference = readAll(jpegFixture(c.reference));
        ASSERT_EQ(result.bytes, reference.size());
        EXPECT_LE(testimage::compareRgb(result.pixels.get(), reference.data(), reference.size(),
                                        tolerance)
                      .worst,
                  tolerance);
        break;
    }
    case Outcome::Fails:
        EXPECT_FALSE(result.sizeRead && result.decoded);
        break;
    case Outcome::FailsNatively:
    case Outcome::Either:
        if (native && c.outcome == Outcome::FailsNatively) {
            EXPECT_FALSE(result.sizeRead && result.decoded);
        }
        if (result.decoded) {
            EXPECT_EQ(result.width, fixtureWidth);
            EXPECT_EQ(result.height, fixtureHeight);
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegFile, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// The size comes from the header alone: a file claiming 65535 x 65535 reports that (or is
// refused) without the decoder reserving anything for it; the loader's own limit refuses it.
TEST(JpegDecoder, AHugeHeaderIsReportedWithoutDecoding) {
    const JpegFileImage image = decodeJpegFile(jpegFixture("claims-65535x65535.jpg").c_str());
    EXPECT_EQ(image.bufferRefused, image.sizeRead);
    EXPECT_FALSE(image.decoded);

    JpegDecoder* decoder = prepareJpegDecoder();
    ASSERT_NE(decoder, nullptr);
    int width = 0;
    int height = 0;
    if (readJpegSize(decoder, jpegFixture("claims-65535x65535.jpg").c_str(), &width, &height)) {
        EXPECT_EQ(width, 65535);
        EXPECT_EQ(height, 65535);
    }
    releaseJpegDecoder(decoder);
    releaseJpegDecoder(nullptr);
}

// One decoder per file is how the loader uses it, but a second size read on the same decoder
// must not keep the first file's data around or mix the two.
TEST(JpegDecoder, ASecondFileOnTheSameDecoderReplacesTheFirst) {
    JpegDecoder* decoder = prepareJpegDecoder();
    ASSERT_NE(decoder, nullptr);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(readJpegSize(decoder, jpegFixture("progressive.jpg").c_str(), &width, &height));
    ASSERT_TRUE(readJpegSize(decoder, jpegFixture("gray.jpg").c_str(), &width, &height));
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    ASSERT_TRUE(readJpegImage(decoder, pixels.data(), width, height));
    EXPECT_EQ(pixels, readAll(jpegFixture("gray.rgb")));
    releaseJpegDecoder(decoder);
}

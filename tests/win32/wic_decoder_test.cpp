// What the WIC backend of the JPEG layer does beyond the shared table of tests/portable: it
// takes only JPEG files although WIC decodes other formats too, it refuses CMYK as the
// libjpeg-turbo backend does, so both builds show the same texture, and it leaves COM as it
// found it.
#include <windows.h>

#include <objbase.h>

#include "textures/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RefusedFile {
    const char* name;
    const char* path;
};

const RefusedFile refusedFiles[] = {
    {"png", KESTRUNE_TEST_DATA_DIR "/win32/not_jpeg.png"}, // a valid PNG picture
    {"cmyk", KESTRUNE_TEST_DATA_DIR "/jpeg/cmyk.jpg"},
};

class WicRefuse : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(WicRefuse, FailsAtTheSizeReadAndReleasesCleanly) {
    JpegDecoder* decoder = prepareJpegDecoder();
    ASSERT_NE(decoder, nullptr);
    int width = -1;
    int height = -1;
    EXPECT_FALSE(readJpegSize(decoder, GetParam().path, &width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    unsigned char pixel[3] = {};
    EXPECT_FALSE(readJpegImage(decoder, pixel, 1, 1));
    releaseJpegDecoder(decoder);
}

INSTANTIATE_TEST_SUITE_P(Files, WicRefuse, ::testing::ValuesIn(refusedFiles),
                         [](const ::testing::TestParamInfo<RefusedFile>& test) {
                             return std::string(test.param.name);
                         });

// The decoder's COM start-up is undone by its release: afterwards COM starts afresh.
TEST(WicDecoder, ReleaseBalancesItsComStartUp) {
    releaseJpegDecoder(prepareJpegDecoder());
    const HRESULT result = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(result, S_OK);
    CoUninitialize();
}

} // namespace

// The capture tool's command line: what each option sets, the defaults, and which forms and
// combinations are refused with which message. The tool's reaction (exit code 2, no frames) is
// the capture suite's.
#include "tools/capture/capture_options.h"
#include "tests/support/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Parsed = ParsedCommand<CaptureOptions>;

// Runs the option parser on the words as they would follow the program's name, which goes in
// separately. So the cases below list arguments only, and a refusal shows as ok being false with
// its text in error.
Parsed parse(std::vector<std::string> words) {
    return parseCommand(parseCaptureOptions, "kestrune-capture", std::move(words));
}

} // namespace

// With no words at all the options keep their starting values. The rate is held as a fraction, 60
// counts over a scale of 1. The data folder is "." while dataDirGiven stays false, so a defaulted
// folder can be told from one the user typed.
TEST(CaptureOptions, NoOptionsGiveSixtyFramesOfSixHundredAndFortyByFourHundredAndEighty) {
    const Parsed parsed = parse({});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 60);
    EXPECT_EQ(parsed.options.start, 0);
    EXPECT_EQ(parsed.options.rateCounts, 60);
    EXPECT_EQ(parsed.options.rateScale, 1);
    EXPECT_EQ(parsed.options.width, 640);
    EXPECT_EQ(parsed.options.height, 480);
    EXPECT_EQ(parsed.options.format, CaptureFormat::PngFrames);
    EXPECT_EQ(parsed.options.outDir, "frames");
    EXPECT_EQ(parsed.options.dataDir, ".");
    EXPECT_FALSE(parsed.options.dataDirGiven);
}

TEST(CaptureOptions, ValuesAfterASpaceOrAnEqualsSignSetTheSameOptions) {
    // The second list also writes the size with a capital X, so the separator has to be read in
    // either case.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--frames", "12", "--start", "30", "--fps", "29.97", "--size", "320x240", "--out",
              "clip", "--data", "assets"},
             {"--frames=12", "--start=30", "--fps=29.97", "--size=320X240", "--out=clip",
              "--data=assets"}}) {
        const Parsed parsed = parse(words);
        ASSERT_TRUE(parsed.ok) << words[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.options.frames, 12);
        EXPECT_EQ(parsed.options.start, 30);
        // 29.97 is kept as the whole numbers 2997 and 100, not as a rounded floating-point rate:
        // 2997 / 100 is exactly what was typed.
        EXPECT_EQ(parsed.options.rateCounts, 2997);
        EXPECT_EQ(parsed.options.rateScale, 100);
        EXPECT_EQ(parsed.options.width, 320);
        EXPECT_EQ(parsed.options.height, 240);
        EXPECT_EQ(parsed.options.outDir, "clip");
        EXPECT_EQ(parsed.options.dataDir, "assets");
        EXPECT_TRUE(parsed.options.dataDirGiven);
    }
}

// Seconds can only become frames once the rate is final. With "--seconds 2 --fps 20", converting
// as soon as the seconds were read would use the default rate and give 2 * 60 = 120 instead of 40.
TEST(CaptureOptions, SecondsBecomeFramesAtTheRateWhateverTheOrder) {
    const struct {
        std::vector<std::string> words;
        long frames;
    } cases[] = {
        {{"--seconds", "2.5"}, 150},
        {{"--seconds", "2", "--fps", "20"}, 40},
        {{"--fps", "20", "--seconds", "2"}, 40},
        {{"--seconds", "1", "--fps", "29.97"}, 30},  // 29.97 frames, to the nearest
        {{"--seconds", "0.001", "--fps", "500"}, 1}, // half a frame rounds up
        {{"--seconds", "16666.666", "--fps", "60"}, 1000000},
    };
    // The last case sits at the upper limit: 16666.666 * 60 = 999999.96, which rounds to 1000000,
    // the largest count accepted. The product is rounded before it is compared with what is
    // expected here, so the fraction below the limit is not cut off.
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.words);
        ASSERT_TRUE(parsed.ok) << c.words[1] << ": " << parsed.error;
        EXPECT_EQ(parsed.options.frames, c.frames) << c.words[1];
    }
}

// The ending alone picks the format, compared without regard to case, and a folder in front does
// not disturb it.
TEST(CaptureOptions, AVideosKindComesFromItsExtensionInAnyCase) {
    const struct {
        const char* path;
        CaptureFormat format;
    } cases[] = {
        {"clip.mp4", CaptureFormat::Mp4},
        {"out/Clip.MP4", CaptureFormat::Mp4},
        {"clip.webm", CaptureFormat::Webm},
        {"clip.GIF", CaptureFormat::Gif},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse({"--video", c.path});
        ASSERT_TRUE(parsed.ok) << c.path << ": " << parsed.error;
        EXPECT_EQ(parsed.options.format, c.format) << c.path;
        // Ignoring case is for the comparison only: the path comes back as typed, capitals
        // included, because it names the file on a disk that may tell them apart.
        EXPECT_EQ(parsed.options.videoPath, c.path);
    }
    // 0 and 51 are the two ends of the quality range and both must be taken; 52 is among the
    // refusals below. The two forms of giving a value are mixed here as well.
    EXPECT_EQ(parse({"--video", "clip.webm", "--quality", "0"}).options.quality, 0);
    EXPECT_EQ(parse({"--video", "clip.mp4", "--quality=51"}).options.quality, 51);
}

// The unknown "--bogus" after "-h" would be an error if reading went on, so ok being true shows
// that it stopped there.
TEST(CaptureOptions, HelpEndsTheReadingAtOnce) {
    const Parsed parsed = parse({"--frames", "5", "-h", "--bogus"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.options.help);
    EXPECT_TRUE(parse({"--help"}).options.help);
}

// The messages are compared whole, so a change of wording in the parser has to be made here too.
// An option joined to its value by an equals sign is named without the value, and a lone "-"
// counts as an argument, not an option.
TEST(CaptureOptions, EachBadFormIsRefusedWithAMessageNamingIt) {
    // "--frames" as the last word has no value, while "--frames=" has an empty one, and the two
    // get different messages. "--start -1" shows that the word after an option is its value even
    // with a dash in front. Some refusals depend on several options together: 20000 seconds at the
    // default 60 frames a second make 1200000 frames, over the limit, though the length alone is
    // well formed.
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--colour", "red"}, "unknown option \"--colour\" (see --help)"},
        {{"--colour=red"}, "unknown option \"--colour\" (see --help)"},
        {{"-x"}, "unknown option \"-x\" (see --help)"},
        {{"frames"}, "unexpected argument \"frames\" (see --help)"},
        {{"-"}, "unexpected argument \"-\" (see --help)"},
        {{"--frames"}, "--frames needs a value (see --help)"},
        {{"--size", "640x480", "--out"}, "--out needs a value (see --help)"},
        {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000000, not \"0\""},
        {{"--frames", "12abc"}, "--frames needs a whole number from 1 to 1000000, not \"12abc\""},
        {{"--frames="}, "--frames needs a whole number from 1 to 1000000, not \"\""},
        {{"--start", "-1"}, "--start needs a whole number from 0 to 100000000, not \"-1\""},
        {{"--quality", "52"}, "--quality needs a whole number from 0 (best) to 51, not \"52\""},
        {{"--fps", "0"},
         "--fps needs a rate from 1 to 1000 with at most three decimals, such as 60 or 29.97, "
         "not \"0\""},
        {{"--fps", "1000.001"},
         "--fps needs a rate from 1 to 1000 with at most three decimals, such as 60 or 29.97, "
         "not \"1000.001\""},
        {{"--fps", "30."},
         "--fps needs a rate from 1 to 1000 with at most three decimals, such as 60 or 29.97, "
         "not \"30.\""},
        {{"--seconds", "1.2345"},
         "--seconds needs a length in seconds with at most three decimals, such as 5 or 2.5, "
         "not \"1.2345\""},
        {{"--size", "640x480x2"},
         "--size needs WIDTHxHEIGHT, each from 1 to 8192, such as 640x480, not \"640x480x2\""},
        {{"--size", "8193x10"},
         "--size needs WIDTHxHEIGHT, each from 1 to 8192, such as 640x480, not \"8193x10\""},
        {{"--video", "clip.avi"},
         "--video needs a file ending in .mp4, .webm or .gif, not "
         "\"clip.avi\""},
        {{"--video", ".mp4"}, "--video needs a file ending in .mp4, .webm or .gif, not \".mp4\""},
        {{"--out", ""}, "--out needs a folder, not \"\""},
        {{"--data="}, "--data needs a folder, not \"\""},
        {{"--frames", "10", "--seconds", "1"},
         "--frames and --seconds say the same thing: give one of them"},
        {{"--seconds", "20000"},
         "--seconds gives 1200000 frames at this rate; it must give from 1 to 1000000"},
        {{"--video", "clip.mp4", "--out", "frames"},
         "--out is for PNG frames and --video for one file: give one of them"},
        {{"--quality", "20"}, "--quality is for .mp4 and .webm videos"},
        {{"--video", "clip.gif", "--quality", "20"}, "--quality is for .mp4 and .webm videos"},
        {{"--video", "clip.mp4", "--size", "321x240"},
         "an .mp4 or .webm video needs an even width and height, not 321x240"},
    };
    // These are EXPECT checks, so one wrong message does not hide the cases after it.
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.words[0];
        EXPECT_EQ(parsed.error, c.message) << c.words[0];
    }
    // A GIF keeps whole pixels: an odd size is fine there.
    EXPECT_TRUE(parse({"--video", "clip.gif", "--size", "321x241"}).ok);
}

/*
 * Turns argv into a CaptureOptions whose members start at their defaults, or into a one-line
 * message about the first problem met. One loop splits each option from its value, then checks the
 * value and stores it at once, so options may be partly overwritten when the result is false.
 * Rules that involve two options wait until the loop ends, because options come in any order.
 * Rates and lengths stay whole-number fractions until the frame count is worked out.
 */
#include "tools/capture/capture_options.h"

#include "host/command_line.h"

#include <string>

namespace {

// The whole part of --seconds is held to this limit too, which keeps its counts near 1000000 x
// 1000 at most, within a 32-bit long.
constexpr long maxFrames = 1000000;
constexpr long maxStart = 100000000;
constexpr long maxSide = 8192;
constexpr long maxQuality = 51;

// A number with at most three decimals, kept as counts / scale (both whole) so it is exact.
bool parseDecimal(const std::string& text, long wholeLimit, long* counts, long* scale) {
    // Without a dot, find gives npos and substr(0, npos) takes the whole text as digits.
    const std::size_t dot = text.find('.');
    const bool hasDot = dot != std::string::npos;
    const std::string digits = text.substr(0, dot);
    const std::string fraction = hasDot ? text.substr(dot + 1) : std::string();
    // Both sides of a dot need a digit: ".5", "5." and "1.2345" are all refused.
    if (digits.empty() || fraction.size() > 3 || (hasDot && fraction.empty())) {
        return false;
    }
    long whole = 0;
    long part = 0;
    if (!parseWholeNumber(digits, 0, wholeLimit, &whole) ||
        (!fraction.empty() && !parseWholeNumber(fraction, 0, 999, &part))) {
        return false;
    }
    // The scale is ten to the number of decimals: "29.97" has two, so s is 100 and counts is 29 x
    // 100 + 97 = 2997.
    long s = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        s *= 10;
    }
    *counts = whole * s + part;
    *scale = s;
    return true;
}

// A rate from 1 to 1000 frames a second with at most three decimals.
bool parseRate(const std::string& text, long* counts, long* scale) {
    long c = 0;
    long s = 1;
    // The limit given to parseDecimal bounds only the whole part, so "1000.5" passes it as 10005 /
    // 10 and is refused here, being over 1000 x 10. Likewise "0.5" is 5 / 10, and 5 < 10 puts it
    // below one frame a second.
    if (!parseDecimal(text, 1000, &c, &s) || c < s || c > 1000 * s) {
        return false;
    }
    *counts = c;
    *scale = s;
    return true;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The text must be strictly longer than the ending, so a bare ".mp4" does not count as a video
    // path.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The kind of file a --video path asks for, by its extension (in any case).
bool videoFormatOf(const std::string& path, CaptureFormat* format) {
    // Only this copy is lowered; the caller stores the path as typed, since case can matter in a
    // file name.
    std::string lower = path;
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (endsWith(lower, ".mp4")) {
        *format = CaptureFormat::Mp4;
    } else if (endsWith(lower, ".webm")) {
        *format = CaptureFormat::Webm;
    } else if (endsWith(lower, ".gif")) {
        *format = CaptureFormat::Gif;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error) {
    // The defaults in CaptureOptions look like real values, so these flags are what tells
    // "--frames 60" from no --frames at all in the checks after the loop.
    bool framesGiven = false;
    bool outGiven = false;
    bool qualityGiven = false;
    // --seconds is turned into frames once the rate is known, whatever the order of the two.
    long secondsCounts = 0;
    long secondsScale = 0;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        // Both "--frames 10" and "--frames=10".
        if (const auto equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            // The value is copied before resize cuts it off the name. The split is at the first
            // '=', so "--video=a=b.mp4" names the file "a=b.mp4".
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        // Help ends the parsing at once: later arguments are not looked at and the checks after
        // the loop do not run, but a bad argument before it has already been reported.
        if (name == "--help" || name == "-h") {
            options->help = true;
            return true;
        }
        static const char* const valued[] = {"--frames", "--seconds", "--fps",
                                             "--size",   "--start",   "--out",
                                             "--video",  "--quality", "--data"};
        bool known = false;
        for (const char* option : valued) {
            known = known || name == option;
        }
        if (!known) {
            // The tool takes no arguments but options: a word without a dash is a stray one.
            *error = name.size() > 1 && name[0] == '-' ? unknownOptionMessage(name)
                                                       : unexpectedArgumentMessage(name);
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = missingValueMessage(name);
                return false;
            }
            // The next argument is taken whatever it looks like, a leading dash included, and
            // stepping i keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        // Each branch sets good and the wording of what it wanted, so the message is built in one
        // place below. A repeated option simply overwrites the earlier value.
        bool good = true;
        std::string expected;
        if (name == "--frames") {
            good = parseWholeNumber(value, 1, maxFrames, &options->frames);
            expected = wholeNumberWanted(1, maxFrames);
            framesGiven = true;
        } else if (name == "--seconds") {
            // Zero is refused here, which leaves secondsCounts free to mean "not given" when it is
            // 0 after the loop.
            good =
                parseDecimal(value, maxFrames, &secondsCounts, &secondsScale) && secondsCounts > 0;
            expected = "a length in seconds with at most three decimals, such as 5 or 2.5";
        } else if (name == "--quality") {
            long quality = 0;
            good = parseWholeNumber(value, 0, maxQuality, &quality);
            options->quality = static_cast<int>(quality);
            expected = "a whole number from 0 (best) to " + std::to_string(maxQuality);
            qualityGiven = true;
        } else if (name == "--video") {
            good = videoFormatOf(value, &options->format);
            options->videoPath = value;
            expected = "a file ending in .mp4, .webm or .gif";
        } else if (name == "--start") {
            good = parseWholeNumber(value, 0, maxStart, &options->start);
            expected = wholeNumberWanted(0, maxStart);
        } else if (name == "--fps") {
            good = parseRate(value, &options->rateCounts, &options->rateScale);
            expected = "a rate from 1 to 1000 with at most three decimals, such as 60 or 29.97";
        } else if (name == "--size") {
            good = parseSize(value, maxSide, &options->width, &options->height);
            expected = sizeWanted(maxSide, "640x480");
        } else if (name == "--out") {
            good = !value.empty();
            options->outDir = value;
            expected = "a folder";
            outGiven = true;
        } else {
            // Only --data is left at this point. A name added to the valued list without a branch
            // of its own would land here and set the data folder.
            good = !value.empty();
            options->dataDir = value;
            options->dataDirGiven = true;
            expected = "a folder";
        }
        if (!good) {
            *error = badValueMessage(name, expected, value);
            return false;
        }
    }

    if (secondsCounts > 0) {
        if (framesGiven) {
            *error = "--frames and --seconds say the same thing: give one of them";
            return false;
        }
        // seconds x fps, to the nearest frame: (sc / ss) x (rc / rs).
        const long double frames = static_cast<long double>(secondsCounts) * options->rateCounts /
                                   (static_cast<long double>(secondsScale) * options->rateScale);
        // Tested before the conversion to long, with bounds that match the rounding: 0.5 is the
        // least that rounds to 1, and 1000000.5 would round past the limit. For example, 2.5 s at
        // 29.97 is 25 x 2997 / (10 x 100) = 74.925, which gives 75 frames.
        if (frames < 0.5L || frames >= maxFrames + 0.5L) {
            *error = "--seconds gives " + std::to_string(static_cast<long long>(frames + 0.5L)) +
                     " frames at this rate; it must give from 1 to " + std::to_string(maxFrames);
            return false;
        }
        options->frames = static_cast<long>(frames + 0.5L);
    }
    const bool video = options->format != CaptureFormat::PngFrames;
    if (video && outGiven) {
        *error = "--out is for PNG frames and --video for one file: give one of them";
        return false;
    }
    // PNG frames and .gif have no use for a quality, so giving one is an error rather than
    // silently ignored.
    if (qualityGiven && options->format != CaptureFormat::Mp4 &&
        options->format != CaptureFormat::Webm) {
        *error = "--quality is for .mp4 and .webm videos";
        return false;
    }
    // 4:2:0 video keeps one colour sample for each square of four pixels.
    if ((options->format == CaptureFormat::Mp4 || options->format == CaptureFormat::Webm) &&
        (options->width % 2 != 0 || options->height % 2 != 0)) {
        *error = "an .mp4 or .webm video needs an even width and height, not " +
                 std::to_string(options->width) + "x" + std::to_string(options->height);
        return false;
    }
    return true;
}

// The defaults quoted in this text are typed by hand and must be changed together with those in
// CaptureOptions.
const char* captureUsage() {
    return "Usage: kestrune-capture [options]\n"
           "Renders the effect offscreen with a fixed time step and writes numbered PNG frames\n"
           "(frame-0000.png, frame-0001.png, ...) or one video. Never opens a window, never\n"
           "plays sound.\n"
           "\n"
           "  --frames N     frames to write (default 60)\n"
           "  --seconds S    instead of --frames: S seconds, S x F frames (decimals allowed)\n"
           "  --fps F        frames per second; each frame advances the clock by 1/F s\n"
           "                 (default 60; decimals allowed, such as 29.97)\n"
           "  --size WxH     picture size in pixels (default 640x480)\n"
           "  --start K      frames to simulate before the first one written (default 0)\n"
           "  --out DIR      folder for the frames, created if missing (default ./frames)\n"
           "  --video FILE   one file instead of PNG frames, its kind from the extension:\n"
           "                 .mp4 (H.264), .webm (VP9) or .gif (a palette made for the clip)\n"
           "  --quality Q    for .mp4 and .webm: 0 (best, largest) to 51 (smallest), like\n"
           "                 x264's crf (default 23)\n"
           "  --data DIR     folder holding metal2.jpg, envmap.jpg and lens.jpg\n"
           "                 (default the current folder; an installed tool falls back to its\n"
           "                 own data folder when the current one has none of them)\n"
           "  --help         this text\n"
           "\n"
           "The same options give byte-identical frames on the same Mesa build.\n"
           "Examples: kestrune-capture --frames 180 --size 320x240 --out clip\n"
           "          kestrune-capture --seconds 5 --size 1280x720 --video clip.mp4\n";
}

#include "tools/capture/capture_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long maxFrames = 1000000;
constexpr long maxStart = 100000000;
constexpr int maxSide = 8192;

// A whole number in [low, high], digits only: no sign, no spaces, no trailing text.
bool parseWhole(const char* text, long low, long high, long* value) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) {
        return false;
    }
    errno = 0;
    const long parsed = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

// A positive rate with at most three decimals, kept as counts / scale so the step is exact.
bool parseRate(const char* text, long* counts, long* scale) {
    const char* dot = std::strchr(text, '.');
    std::string digits = dot != nullptr ? std::string(text, dot) : std::string(text);
    std::string fraction = dot != nullptr ? std::string(dot + 1) : std::string();
    if (digits.empty() || fraction.size() > 3 || (dot != nullptr && fraction.empty())) {
        return false;
    }
    long whole = 0;
    long part = 0;
    if (!parseWhole(digits.c_str(), 0, 1000, &whole) ||
        (!fraction.empty() && !parseWhole(fraction.c_str(), 0, 999, &part))) {
        return false;
    }
    long s = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        s *= 10;
    }
    const long c = whole * s + part;
    // At least 1 frame per second and at most 1000.
    if (c < s || c > 1000 * s) {
        return false;
    }
    *counts = c;
    *scale = s;
    return true;
}

bool parseSize(const char* text, int* width, int* height) {
    const char* x = std::strpbrk(text, "xX");
    if (x == nullptr) {
        return false;
    }
    long w = 0;
    long h = 0;
    if (!parseWhole(std::string(text, x).c_str(), 1, maxSide, &w) ||
        !parseWhole(x + 1, 1, maxSide, &h)) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

} // namespace

bool parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        // Both "--frames 10" and "--frames=10".
        if (const auto equals = name.find('=');
            name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            options->help = true;
            return true;
        }
        static const char* const valued[] = {"--frames", "--fps", "--size",
                                             "--start",  "--out", "--data"};
        bool known = false;
        for (const char* option : valued) {
            known = known || name == option;
        }
        if (!known) {
            *error = "unknown option \"" + name + "\" (see --help)";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = name + " needs a value (see --help)";
                return false;
            }
            value = argv[++i];
        }
        const char* v = value.c_str();
        bool good = true;
        std::string expected;
        if (name == "--frames") {
            good = parseWhole(v, 1, maxFrames, &options->frames);
            expected = "a whole number from 1 to " + std::to_string(maxFrames);
        } else if (name == "--start") {
            good = parseWhole(v, 0, maxStart, &options->start);
            expected = "a whole number from 0 to " + std::to_string(maxStart);
        } else if (name == "--fps") {
            good = parseRate(v, &options->rateCounts, &options->rateScale);
            expected = "a rate from 1 to 1000 with at most three decimals, such as 60 or 29.97";
        } else if (name == "--size") {
            good = parseSize(v, &options->width, &options->height);
            expected =
                "WIDTHxHEIGHT, each from 1 to " + std::to_string(maxSide) + ", such as 640x480";
        } else if (name == "--out") {
            good = !value.empty();
            options->outDir = value;
            expected = "a folder";
        } else {
            good = !value.empty();
            options->dataDir = value;
            options->dataDirGiven = true;
            expected = "a folder";
        }
        if (!good) {
            *error = name + " needs " + expected + ", not \"" + value + "\"";
            return false;
        }
    }
    return true;
}

const char* captureUsage() {
    return "Usage: kestrune-capture [options]\n"
           "Renders the effect offscreen with a fixed time step and writes numbered PNG frames\n"
           "(frame-0000.png, frame-0001.png, ...). Never opens a window, never plays sound.\n"
           "\n"
           "  --frames N     frames to write (default 60)\n"
           "  --fps F        frames per second; each frame advances the clock by 1/F s\n"
           "                 (default 60; decimals allowed, such as 29.97)\n"
           "  --size WxH     picture size in pixels (default 640x480)\n"
           "  --start K      frames to simulate before the first one written (default 0)\n"
           "  --out DIR      folder for the frames, created if missing (default ./frames)\n"
           "  --data DIR     folder holding metal2.jpg, envmap.jpg and lens.jpg\n"
           "                 (default the current folder; an installed tool falls back to its\n"
           "                 own data folder when the current one has none of them)\n"
           "  --help         this text\n"
           "\n"
           "The same options give byte-identical frames on the same Mesa build.\n"
           "Example: kestrune-capture --frames 180 --size 320x240 --out clip\n";
}

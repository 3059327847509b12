// The capture tool's command line.
#pragma once

#include <string>

// What a capture writes: numbered PNG files in a folder, or one file whose kind its extension
// names.
enum class CaptureFormat { PngFrames, Mp4, Webm, Gif };

struct CaptureOptions {
    long frames = 60; // frames written
    long start = 0;   // frames simulated before the first one written
    // The frame rate as an exact fraction: the fixed step is rateScale / rateCounts seconds.
    // "29.97" is 2997 / 100, so the clock can be driven by whole counter values.
    long rateCounts = 60;
    long rateScale = 1;
    int width = 640;
    int height = 480;
    CaptureFormat format = CaptureFormat::PngFrames;
    std::string outDir = "frames";
    std::string videoPath; // set with --video; format says which kind
    // A crf-like scale for .mp4 and .webm: 0 is the best picture, 51 the smallest file.
    int quality = 23;
    std::string dataDir = ".";
    bool dataDirGiven = false;
    bool help = false;
    bool version = false;
};

// Fills options from argv. On a bad argument returns false with a one-line message in error.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);

// The --help text.
const char* captureUsage();

// The --version line.
const char* captureVersion();

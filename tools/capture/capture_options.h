// The capture tool's command line.
#pragma once

#include <string>

struct CaptureOptions {
    long frames = 60; // frames written
    long start = 0;   // frames simulated before the first one written
    // The frame rate as an exact fraction: the fixed step is rateScale / rateCounts seconds.
    // "29.97" is 2997 / 100, so the clock can be driven by whole counter values.
    long rateCounts = 60;
    long rateScale = 1;
    int width = 640;
    int height = 480;
    std::string outDir = "frames";
    std::string dataDir = ".";
    bool dataDirGiven = false;
    bool help = false;
};

// Fills options from argv. On a bad argument returns false with a one-line message in error.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);

// The --help text.
const char* captureUsage();

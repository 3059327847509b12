/*
 * Writes each frame to its own numbered PNG. open() must come first: it sets the folder and number
 * width, which write() only reads. No file stays open between calls.
 */
#include "tools/capture/png_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

bool PngWriter::open(const fs::path& folder, long frames, std::string* error) {
    dir = folder;
    // Numbering starts at 0, so the last index sets the width: 10000 frames end at 9999 and keep
    // four digits, 10001 need five.
    digits = std::max<std::size_t>(4, std::to_string(frames - 1).size());
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        *error = "cannot use \"" + dir.string() + "\" as the output folder" +
                 (ec ? ": " + ec.message() : ": it is not a folder");
        return false;
    }
    const fs::path probe = dir / (".kestrune-capture-probe-" + std::to_string(getpid()));
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        *error =
            "cannot write to the output folder \"" + dir.string() + "\": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    fs::remove(probe, ec);
    return true;
}

FrameSink::Pace PngWriter::pace() const {
    // Gives 1 to 4 writers: 8 hardware threads give 4, and an unknown count, reported as 0, gives
    // 1.
    const unsigned writers = std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
    return {writers, 2 * std::size_t{writers}};
}

bool PngWriter::write(long index, const RgbImage& image, std::string* error) {
    std::string number = std::to_string(index);
    // The min stops the unsigned subtraction from wrapping when the index is longer than digits.
    number.insert(0, digits - std::min(digits, number.size()), '0');
    const std::string path = (dir / ("frame-" + number + ".png")).string();
    if (!writePng(path, image)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

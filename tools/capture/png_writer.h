// Numbered PNG files in a folder, frame-0000.png on: four digits, more when the count needs them,
// so the names sort in order.
#pragma once

#include "tools/capture/frame_sink.h"

#include <filesystem>
#include <string>

class PngWriter : public FrameSink {
  public:
    // Creates the folder if needed and proves that a file can be made in it, so that a bad --out
    // is reported before the scene is set up. `frames` is the count, for the names' width.
    bool open(const std::filesystem::path& dir, long frames, std::string* error);

    // The files are independent of each other: the rest of the machine, a few threads at most,
    // writes them while the main thread renders.
    Pace pace() const override;
    bool write(long index, const RgbImage& image, std::string* error) override;
    // Every file is complete when it is written.
    bool finish(std::string*) override { return true; }
    std::string destination() const override { return dir.string(); }

  private:
    std::filesystem::path dir;
    std::size_t digits = 4;
};

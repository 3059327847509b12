/*
 * One path serves the whole process: createInputFile must run first to set it, then writeInputFile
 * reopens that file by name for each input.
 */
#include "tests/fuzz/input_file.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzinput {

namespace {
std::string inputPath;

void removeInputFile() {
    std::remove(inputPath.c_str());
}
} // namespace

const std::string& createInputFile(const char* prefix) {
    const char* directory = std::getenv("TMPDIR");
    inputPath = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/" +
                prefix + "-XXXXXX";
    // mkstemp replaces the X's in place, so inputPath then holds the real name.
    const int descriptor = mkstemp(inputPath.data());
    if (descriptor < 0) {
        std::perror("kestrune fuzzer: cannot create the input file");
        std::abort();
    }
    close(descriptor);
    std::atexit(removeInputFile);
    return inputPath;
}

void writeInputFile(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (file == nullptr) {
        std::perror("kestrune fuzzer: cannot write the input file");
        std::abort();
    }
    // An empty input skips fwrite, as "wb" has already emptied the file. fclose is checked too,
    // since buffered bytes may fail only when flushed.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) {
        std::perror("kestrune fuzzer: cannot write the input file");
        std::abort();
    }
}

} // namespace fuzzinput

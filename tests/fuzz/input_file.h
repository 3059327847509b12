// The file each fuzzer input is written to: the loader and the JPEG layer read named files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

// Creates a file of this process's own in TMPDIR (or /tmp), named after the prefix, removed
// at exit. Aborts when it cannot: the fuzzer would otherwise run on nothing.
const std::string& createInputFile(const char* prefix);

// Replaces the file's contents by the input. Aborts on failure: a full temporary directory
// would otherwise pass as "nothing found".
void writeInputFile(const std::uint8_t* data, std::size_t size);

} // namespace fuzzinput

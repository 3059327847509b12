#include "host/data_folder.h"

#include <system_error>

std::filesystem::path folderBesideProgram(const char* relative) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return (self.parent_path() / relative).lexically_normal();
}

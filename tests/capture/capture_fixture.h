// The capture tool's tests' fixture: a scratch folder per test, and the tool (or another
// program) run as a separate process with its output caught in files.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace capture_test {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh scratch folder per test, removed afterwards.
class Capture : public ::testing::Test {
  public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrune-capture-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(scratch / "locked", fs::perms::owner_all, ec);
        fs::remove_all(scratch, ec);
    }

    // Runs the tool with the data folder (when the checkout has one: without it the textures are
    // checkerboards, which is as good for these tests) and stdout and stderr caught in files, so
    // stderr is not a terminal and progress comes as plain lines.
    ToolRun capture(std::vector<std::string> args, bool withData = true) {
        return finish(startCapture(std::move(args), withData));
    }

    // The tool started, not waited for.
    pid_t startCapture(std::vector<std::string> args, bool withData = true) {
        std::vector<std::string> all = {KESTRUNE_CAPTURE};
        if (withData && fs::is_directory(KESTRUNE_DATA_DIR)) {
            all.insert(all.end(), {"--data", KESTRUNE_DATA_DIR});
        }
        all.insert(all.end(), args.begin(), args.end());
        return start(all);
    }

    // Any program, by its full path, its output in stdout.txt and stderr.txt of the scratch
    // folder. Returns its process, or 0 if it could not be started.
    pid_t start(std::vector<std::string> all) {
        std::vector<char*> argv;
        argv.reserve(all.size() + 1);
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits for a started program and collects its exit code and output.
    ToolRun finish(pid_t pid) {
        ToolRun run;
        if (pid != 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        run.out = slurp(outFile());
        run.err = slurp(errFile());
        return run;
    }

    ToolRun runProgram(std::vector<std::string> all) { return finish(start(std::move(all))); }

    fs::path outFile() const { return scratch / "stdout.txt"; }
    fs::path errFile() const { return scratch / "stderr.txt"; }

    std::string frame(const std::string& dir, int index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", index);
        return slurp(scratch / dir / name);
    }

    std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(scratch / dir, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string out(const std::string& dir) { return (scratch / dir).string(); }

    fs::path scratch;
};

} // namespace capture_test

// The programs' command lines side by side: a size, a whole number and a refused form get
// the same verdict, and the same message, from each program that takes them. Each keeps its own
// limits, so the tables hold values inside all of them or plainly outside.
#include "host/sdl/sdl_options.h"
#include "host/wayland/wayland_options.h"
#include "host/xscreensaver/hack_options.h"
#include "tests/support/command_words.h"
#include "tools/capture/capture_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Each enumerator stands for one command-line parser. nameOf and run both switch over them, so a
// new program needs a case in each, and an entry in allPrograms to join the test of shared
// refusals.
enum class Program { Window, Hack, Capture, Wayland };

const char* nameOf(Program program) {
    switch (program) {
    case Program::Window:
        return "kestrune";
    case Program::Hack:
        return "kestrune-hack";
    case Program::Capture:
        return "kestrune-capture";
    case Program::Wayland:
        return "kestrune-wayland";
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return "?";
}

// What the program's parser says of the words: whether it takes them, and its message.
struct Verdict {
    bool ok;
    std::string error;
};

// Each parser fills its own options type, so the parsed results are unrelated types. Keeping just
// the two common fields lets one test compare them.
template <typename Options> Verdict verdictOf(const ParsedCommand<Options>& parsed) {
    return {parsed.ok, parsed.error};
}

// The words exclude the program's name, which goes to parseCommand separately. They are taken by
// value and moved into the one parser that runs, so a caller's own list stays intact.
Verdict run(Program program, std::vector<std::string> words) {
    const std::string name = nameOf(program);
    switch (program) {
    case Program::Window:
        return verdictOf(parseCommand(parseProgramOptions, name, std::move(words)));
    case Program::Hack:
        return verdictOf(parseCommand(parseHackOptions, name, std::move(words)));
    case Program::Capture:
        return verdictOf(parseCommand(parseCaptureOptions, name, std::move(words)));
    case Program::Wayland:
        return verdictOf(parseCommand(parseWaylandOptions, name, std::move(words)));
    }
    // A refusal whose text matches none of the expected messages, so a program without a case
    // fails the message checks.
    return {false, "no such program"};
}

// The part of a value's message after the option's own wording: the value as quoted back.
std::string quotedValue(const std::string& error) {
    // The last match is taken, so the same words earlier in the message do no harm: an error
    // ending in , not "320" gives back just that ending. Without the marker the result is empty.
    const std::size_t at = error.rfind(", not \"");
    return at == std::string::npos ? "" : error.substr(at);
}

const Program allPrograms[] = {Program::Window, Program::Hack, Program::Capture, Program::Wayland};

} // namespace

// The hack takes no size: the window program's --window and the capture tool's --size do.
TEST(SameRules, ASizeGetsTheSameVerdictFromEveryProgramThatTakesOne) {
    // Either case of x separates the sides, and both must be plain digits from 1 up. The
    // twenty-digit width is beyond even a 64-bit integer, so it must be refused rather than
    // wrapped into range.
    const struct {
        const char* size;
        bool taken;
    } cases[] = {
        {"320x240", true},    {"320X240", true},
        {"1x1", true},        {"8192x8192", true},
        {"0x240", false},     {"320x0", false},
        {"320", false},       {"x240", false},
        {"320x", false},      {"320x240x2", false},
        {"320xX240", false},  {"320*240", false},
        {" 320x240", false},  {"320x240 ", false},
        {"320 x 240", false}, {"+320x240", false},
        {"320x-240", false},  {"3e2x240", false},
        {"", false},          {"99999999999999999999x1", false},
    };
    for (const auto& c : cases) {
        // The size is a word of its own, so the empty case is a value that is present but empty,
        // not a missing one.
        const Verdict window = run(Program::Window, {"--window", c.size});
        const Verdict capture = run(Program::Capture, {"--size", c.size});
        EXPECT_EQ(window.ok, c.taken) << '"' << c.size << "\": " << window.error;
        EXPECT_EQ(capture.ok, c.taken) << '"' << c.size << "\": " << capture.error;
        if (!c.taken) {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the message begins with this text. The text stops before the upper limit,
            // which may differ between the programs.
            EXPECT_EQ(window.error.rfind("--window needs WIDTHxHEIGHT, each from 1 to ", 0), 0U)
                << window.error;
            EXPECT_EQ(capture.error.rfind("--size needs WIDTHxHEIGHT, each from 1 to ", 0), 0U)
                << capture.error;
            // The option's name differs between the two messages, so only the quoted tails are
            // compared.
            EXPECT_EQ(quotedValue(window.error), quotedValue(capture.error)) << c.size;
        }
    }
}

// --max-fps (1 to 1000), --delay (0 to 10000000) and --frames (1 to 1000000).
TEST(SameRules, AWholeNumberGetsTheSameVerdictFromEveryProgram) {
    // A number must get one verdict under all three ranges. That is why 0 is absent, as --delay
    // alone takes it, and 1001 too, as --max-fps alone refuses it. Leading zeros are allowed, so
    // 0060 passes like 60.
    const struct {
        const char* number;
        bool taken;
    } cases[] = {
        {"1", true},      {"60", true},     {"0060", true},
        {"1000", true},   {"", false},      {"-5", false},
        {"+5", false},    {" 60", false},   {"60 ", false},
        {"60fps", false}, {"1.5", false},   {"1e3", false},
        {"0x10", false},  {"1_000", false}, {"99999999999999999999", false},
    };
    const struct {
        Program program;
        const char* option;
    } options[] = {
        {Program::Window, "--max-fps"}, {Program::Hack, "--delay"}, {Program::Capture, "--frames"}};
    for (const auto& c : cases) {
        for (const auto& o : options) {
            const Verdict verdict = run(o.program, {o.option, c.number});
            EXPECT_EQ(verdict.ok, c.taken)
                << o.option << " \"" << c.number << "\": " << verdict.error;
            if (!c.taken) {
                EXPECT_EQ(verdict.error.rfind(std::string(o.option) + " needs ", 0), 0U)
                    << verdict.error;
                // The value must come back character for character, so " 60" keeps its space
                // inside the quotes.
                EXPECT_EQ(quotedValue(verdict.error), std::string(", not \"") + c.number + "\"")
                    << verdict.error;
            }
        }
    }
}

TEST(SameRules, EveryProgramRefusesAnOptionItLacksAndAStrayArgumentInOneForm) {
    // An option with a joined value is reported by the part before the equals sign, and a lone
    // dash counts as an argument, not an option.
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--no-such-option"}, "unknown option \"--no-such-option\" (see --help)"},
        {{"--colour=red"}, "unknown option \"--colour\" (see --help)"},
        {{"-q"}, "unknown option \"-q\" (see --help)"},
        {{"leftover"}, "unexpected argument \"leftover\" (see --help)"},
        {{"-"}, "unexpected argument \"-\" (see --help)"},
    };
    for (const auto& c : cases) {
        for (const Program program : allPrograms) {
            // run gets a fresh copy of the words each time, as the same case goes to all four
            // programs.
            const Verdict verdict = run(program, c.words);
            EXPECT_FALSE(verdict.ok) << nameOf(program) << ' ' << c.words[0];
            // The whole message is compared, so it cannot carry the program's own name.
            EXPECT_EQ(verdict.error, c.message) << nameOf(program);
        }
    }
}

TEST(SameRules, EveryProgramNamesAnOptionWhoseValueIsMissingInOneForm) {
    const struct {
        Program program;
        const char* option;
    } cases[] = {
        {Program::Window, "--window"},  {Program::Window, "--max-fps"},
        {Program::Hack, "--delay"},     {Program::Hack, "--window-id"},
        {Program::Capture, "--size"},   {Program::Capture, "--frames"},
        {Program::Wayland, "--output"},
    };
    for (const auto& c : cases) {
        // The option is the last word, so nothing follows that could serve as its value.
        const Verdict verdict = run(c.program, {c.option});
        EXPECT_FALSE(verdict.ok) << c.option;
        EXPECT_EQ(verdict.error, std::string(c.option) + " needs a value (see --help)");
    }
    // And one that takes no value, given one, in the two programs that can be told so.
    EXPECT_EQ(run(Program::Window, {"--vsync=1"}).error, "--vsync takes no value (see --help)");
    // The value is joined with an equals sign to tie it to the option, and the message names the
    // option without it.
    EXPECT_EQ(run(Program::Hack, {"--fps=1"}).error, "--fps takes no value (see --help)");
    EXPECT_EQ(run(Program::Wayland, {"--sound=1"}).error, "--sound takes no value (see --help)");
}

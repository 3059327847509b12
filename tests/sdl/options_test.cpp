// The native program's command line: what each accepted form sets, and which forms are refused
// with which message. The program's reaction (exit codes, no window) is the e2e suite's.
#include "host/sdl/sdl_options.h"
#include "tests/support/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Parsed = ParsedCommand<ProgramOptions>;

// The words leave out the program's name, which parseCommand puts in front as argv[0]. The argv
// strings are gone once this returns, so only what the parser stored in the options and the error
// can be checked.
Parsed parse(std::vector<std::string> words) {
    return parseCommand(parseProgramOptions, "/usr/games/kestrune", std::move(words));
}

} // namespace

TEST(ProgramOptions, NoOptionsKeepTheSpecifiedWindow) {
    const Parsed parsed = parse({});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_FALSE(parsed.options.fullscreen);
    // A width of 0 stands for no --window and a maxFps of 0 for no --max-fps. Neither can be
    // typed, since both ranges start at 1.
    EXPECT_EQ(parsed.options.clientWidth, 0);
    EXPECT_FALSE(parsed.options.vsync);
    EXPECT_EQ(parsed.options.maxFps, 0);
    EXPECT_FALSE(parsed.options.verbose);
}

TEST(ProgramOptions, LongShortAndJoinedFormsSetTheSameValues) {
    // Rows in turn: full names, single letters, letters bundled or joined to their value, and
    // shortened long names. The last row needs each prefix to fit one option only: "--ver" would
    // fit both --verbose and --version, so "--verb" is the shortest that works.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--fullscreen", "--window", "800x600", "--vsync", "--max-fps", "60", "--verbose"},
             {"-f", "-w", "800x600", "--vsync", "--max-fps=60", "-v"},
             {"-fv", "-w800x600", "--vsync", "--max-fps", "60"},
             {"--full", "--win=800x600", "--vs", "--max=60", "--verb"}}) {
        const Parsed parsed = parse(words);
        ASSERT_TRUE(parsed.ok) << words[0] << ": " << parsed.error;
        EXPECT_TRUE(parsed.options.fullscreen);
        EXPECT_EQ(parsed.options.clientWidth, 800);
        EXPECT_EQ(parsed.options.clientHeight, 600);
        EXPECT_TRUE(parsed.options.vsync);
        EXPECT_EQ(parsed.options.maxFps, 60);
        EXPECT_TRUE(parsed.options.verbose);
    }
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-V"}).options.version);
    // The largest accepted values, with the smallest width beside them; the refused cases below
    // step just outside, with 0, 16385 and 1001.
    EXPECT_EQ(parse({"--window", "1x16384"}).options.clientHeight, 16384);
    EXPECT_EQ(parse({"--max-fps", "1000"}).options.maxFps, 1000);
}

TEST(ProgramOptions, EachBadFormIsRefusedWithAMessageNamingIt) {
    // An unknown option is named without its value, and out of a bundle by its own letter: "-fx"
    // reports "-x". A missing value names the form typed, "-w" or "--window". A bad value is
    // quoted whole, including signs, spaces and trailing letters that a lenient number parser
    // would let through; the twenty nines exceed 64 bits, so overflow must be refused and not wrap
    // into range.
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
        {{"--bogus=3"}, "unknown option \"--bogus\" (see --help)"},
        {{"-x"}, "unknown option \"-x\" (see --help)"},
        {{"-fx"}, "unknown option \"-x\" (see --help)"},
        {{"--window"}, "--window needs a value (see --help)"},
        {{"-w"}, "-w needs a value (see --help)"},
        {{"--max-fps"}, "--max-fps needs a value (see --help)"},
        {{"--vsync=1"}, "--vsync takes no value (see --help)"},
        {{"--window", "800"},
         "--window needs WIDTHxHEIGHT, each from 1 to 16384, such as 800x600, not \"800\""},
        {{"--window", "0x600"},
         "--window needs WIDTHxHEIGHT, each from 1 to 16384, such as 800x600, not \"0x600\""},
        {{"--window", "800x+6"},
         "--window needs WIDTHxHEIGHT, each from 1 to 16384, such as 800x600, not \"800x+6\""},
        {{"--window", "16385x600"},
         "--window needs WIDTHxHEIGHT, each from 1 to 16384, such as 800x600, not \"16385x600\""},
        {{"--window", "99999999999999999999x1"},
         "--window needs WIDTHxHEIGHT, each from 1 to 16384, such as 800x600, not "
         "\"99999999999999999999x1\""},
        {{"--max-fps", "0"}, "--max-fps needs a whole number from 1 to 1000, not \"0\""},
        {{"--max-fps", " 60"}, "--max-fps needs a whole number from 1 to 1000, not \" 60\""},
        {{"--max-fps", "60fps"}, "--max-fps needs a whole number from 1 to 1000, not \"60fps\""},
        {{"--max-fps", "1001"}, "--max-fps needs a whole number from 1 to 1000, not \"1001\""},
        {{"stray"}, "unexpected argument \"stray\" (see --help)"},
        {{"--fullscreen", "--", "stray"}, "unexpected argument \"stray\" (see --help)"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.words[0];
        EXPECT_EQ(parsed.error, c.message) << c.words[0];
    }
}

TEST(ProgramOptions, TheHelpListsEveryOption) {
    // The value's placeholder is part of the searched text, so renaming WxH or N in the help fails
    // here too.
    const std::string usage = programUsage();
    for (const char* option : {"--fullscreen", "--window WxH", "--vsync", "--max-fps N",
                               "--verbose", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // version itself free.
    EXPECT_EQ(std::string(programVersion()).rfind("kestrune ", 0), 0U);
}

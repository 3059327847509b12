// The screensaver hack's command line: every spelling the daemon and older configurations use,
// what each sets, and which forms are refused with which message. The hack's reaction (exit
// code 2, nothing drawn) is the e2e suite's.
#include "host/xscreensaver/hack_options.h"
#include "tests/support/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Parsed = ParsedCommand<HackOptions>;

// The words go behind a fixed program path, so a test lists only what a user would type. They are
// taken by value and moved on, which lets a caller pass a braced list directly and keep its own
// vector intact.
Parsed parse(std::vector<std::string> words) {
    return parseCommand(parseHackOptions, "/usr/libexec/xscreensaver/kestrune", std::move(words));
}

} // namespace

// An empty command line is a valid one, not a request for help. The default delay of 16667 is
// 1000000 / 60 rounded to a whole microsecond.
TEST(HackOptions, NoOptionsOpenAWindowOfItsOwnAtASixtyHertzPace) {
    const Parsed parsed = parse({});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.target, HackTarget::OwnWindow);
    EXPECT_EQ(parsed.options.delayMicroseconds, 16667);
    EXPECT_FALSE(parsed.options.fps);
    EXPECT_FALSE(parsed.options.sound);
    EXPECT_FALSE(parsed.options.help);
}

TEST(HackOptions, OneDashTwoDashesAndJoinedValuesSetTheSameValues) {
    // Each row states the same settings, so one set of expectations serves them all: 44040199 is
    // 0x2a00007 in decimal, and the hex prefix and digits may be in either case. The rows also mix
    // one and two dashes within a single command line.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--window-id", "0x2a00007", "--delay", "50000", "--fps", "--sound"},
             {"-window-id", "44040199", "-delay", "50000", "-fps", "-sound"},
             {"--window-id=0X2A00007", "--delay=50000", "-fps", "--sound"},
             {"-window-id=0x2a00007", "-delay=50000", "--fps", "-sound"}}) {
        const Parsed parsed = parse(words);
        // A refused row ends the whole test here, so options are not compared after a failed
        // parse. The first word differs in every row and so identifies the failing one.
        ASSERT_TRUE(parsed.ok) << words[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.options.target, HackTarget::GivenWindow) << words[0];
        EXPECT_EQ(parsed.options.windowId, 0x2a00007UL) << words[0];
        EXPECT_EQ(parsed.options.delayMicroseconds, 50000) << words[0];
        EXPECT_TRUE(parsed.options.fps) << words[0];
        EXPECT_TRUE(parsed.options.sound) << words[0];
    }
    // The last choice of window wins, as a configuration's options come after the daemon's.
    EXPECT_EQ(parse({"-root"}).options.target, HackTarget::Root);
    EXPECT_EQ(parse({"--window-id", "5", "--root"}).options.target, HackTarget::Root);
    // OwnWindow is also the default, so the --root before it is what shows that -window really
    // sets the target.
    EXPECT_EQ(parse({"--root", "-window"}).options.target, HackTarget::OwnWindow);
    // Both ends of the delay range are accepted, 0 here and 10000000 below; the table of refused
    // forms holds 10000001, one step past the end.
    EXPECT_EQ(parse({"--delay", "0"}).options.delayMicroseconds, 0);
    EXPECT_EQ(parse({"-delay", "10000000"}).options.delayMicroseconds, 10000000);
    // 536870911 is 2^29 - 1, the largest id with the top three bits of a 32-bit word clear, as X
    // resource ids have them. The refused 0x40000000 sets one of those bits.
    EXPECT_EQ(parse({"-window-id", "536870911"}).options.windowId, 0x1fffffffUL);
    // --help is read with the rest, so a bad option after it is still refused.
    for (const char* help : {"--help", "-help", "-h", "--h"}) {
        EXPECT_TRUE(parse({help}).options.help) << help;
    }
    EXPECT_FALSE(parse({"--help", "--bogus"}).ok);
}

// Messages are compared whole, so a change of wording must be made here too. Unknown options and
// missing or unwanted values are reported with the dashes as typed, but a bad value is reported
// under the two-dash name: -delay 10000001 is answered with --delay.
TEST(HackOptions, EachBadFormIsRefusedWithAMessageNamingIt) {
    // Some rows differ only slightly in form. A bare --window-id lacks a value, while --window-id=
    // has an empty one and gets the bad-value message. In --delay -5 the second word is read as
    // the value despite its dash, and a lone dash counts as an argument, not an option.
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
        {{"-bogus"}, "unknown option \"-bogus\" (see --help)"},
        {{"--bogus=3"}, "unknown option \"--bogus\" (see --help)"},
        {{"-x"}, "unknown option \"-x\" (see --help)"},
        {{"--geometry", "800x600"}, "unknown option \"--geometry\" (see --help)"},
        {{"stray"}, "unexpected argument \"stray\" (see --help)"},
        {{"-"}, "unexpected argument \"-\" (see --help)"},
        {{"--root", "stray"}, "unexpected argument \"stray\" (see --help)"},
        {{"--window-id"}, "--window-id needs a value (see --help)"},
        {{"-delay"}, "-delay needs a value (see --help)"},
        {{"--fps=1"}, "--fps takes no value (see --help)"},
        {{"-root=yes"}, "-root takes no value (see --help)"},
        {{"--window-id", "0"}, "--window-id needs a window id (decimal or 0x hex), not \"0\""},
        {{"--window-id", "12ab"},
         "--window-id needs a window id (decimal or 0x hex), not \"12ab\""},
        {{"--window-id", "0x"}, "--window-id needs a window id (decimal or 0x hex), not \"0x\""},
        {{"-window-id", "0x40000000"},
         "--window-id needs a window id (decimal or 0x hex), not \"0x40000000\""},
        {{"--window-id="}, "--window-id needs a window id (decimal or 0x hex), not \"\""},
        {{"--delay", "-5"}, "--delay needs microseconds from 0 to 10000000, not \"-5\""},
        {{"--delay", "1.5"}, "--delay needs microseconds from 0 to 10000000, not \"1.5\""},
        {{"-delay", "10000001"}, "--delay needs microseconds from 0 to 10000000, not \"10000001\""},
        {{"--delay", "99999999999999999999"},
         "--delay needs microseconds from 0 to 10000000, not \"99999999999999999999\""},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.words);
        // These checks do not stop the test, so one run reports every row that fails.
        EXPECT_FALSE(parsed.ok) << c.words[0];
        EXPECT_EQ(parsed.error, c.message) << c.words[0];
    }
}

TEST(HackOptions, AddToListIsAnOptionOfItsOwnThatTakesNoValue) {
    for (const char* spelling : {"--add-to-list", "-add-to-list"}) {
        const Parsed parsed = parse({spelling});
        ASSERT_TRUE(parsed.ok) << spelling << ": " << parsed.error;
        EXPECT_TRUE(parsed.options.addToList) << spelling;
    }
    // The flag is off by default, so the true values above come from the option itself.
    EXPECT_FALSE(parse({}).options.addToList);
    EXPECT_EQ(parse({"--add-to-list=yes"}).error, "--add-to-list takes no value (see --help)");
}

// The name is the last component of the path, kept whole, so kestrune-hack is not shortened. An
// empty or null path falls back to kestrune.
TEST(HackOptions, ItGoesByTheNameItWasRunUnder) {
    EXPECT_EQ(hackProgramName("/usr/libexec/xscreensaver/kestrune"), "kestrune");
    EXPECT_EQ(hackProgramName("build/native/host/xscreensaver/kestrune-hack"), "kestrune-hack");
    EXPECT_EQ(hackProgramName("kestrune"), "kestrune");
    EXPECT_EQ(hackProgramName(""), "kestrune");
    EXPECT_EQ(hackProgramName(nullptr), "kestrune");
    const std::string usage = hackUsage("kestrune", "/usr/libexec/xscreensaver/kestrune");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the usage text begins with this line.
    EXPECT_EQ(usage.rfind("Usage: kestrune [OPTION...]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("/usr/libexec/xscreensaver/kestrune"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--add-to-list"), std::string::npos) << usage;
}

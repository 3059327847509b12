// The layer-shell program's command line: what each option sets and what is refused. Its
// reaction (exit code 2, nothing drawn) is the e2e suite's; the forms it shares with the other
// programs are same_rules_test.cpp's.
#include "host/wayland/wayland_options.h"
#include "tests/support/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Parsed = ParsedCommand<WaylandOptions>;

Parsed parse(std::vector<std::string> words) {
    return parseCommand(parseWaylandOptions, "kestrune-wayland", std::move(words));
}

} // namespace

TEST(WaylandOptions, NoOptionsIsASilentQuietWallpaperOnEveryOutput) {
    const Parsed parsed = parse({});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.role, SurfaceRole::Wallpaper);
    EXPECT_TRUE(parsed.options.outputName.empty());
    EXPECT_FALSE(parsed.options.sound);
    EXPECT_FALSE(parsed.options.verbose);
}

TEST(WaylandOptions, EachOptionSetsItsOwnValue) {
    const Parsed saver = parse({"--screensaver", "--output", "HDMI-A-1", "--sound", "-v"});
    ASSERT_TRUE(saver.ok) << saver.error;
    EXPECT_EQ(saver.options.role, SurfaceRole::Screensaver);
    EXPECT_EQ(saver.options.outputName, "HDMI-A-1");
    EXPECT_TRUE(saver.options.sound);
    EXPECT_TRUE(saver.options.verbose);
    EXPECT_EQ(parse({"--output=eDP-1", "--wallpaper"}).options.outputName, "eDP-1");
    EXPECT_TRUE(parse({"-vh"}).options.help);
    EXPECT_TRUE(parse({"-V"}).options.version);
}

TEST(WaylandOptions, RefusesTwoWaysAtOnceAndAnEmptyOutputName) {
    EXPECT_EQ(parse({"--wallpaper", "--screensaver"}).error,
              "--wallpaper and --screensaver are two ways to run; give one (see --help)");
    EXPECT_EQ(parse({"--output="}).error,
              "--output needs an output's name, such as HDMI-A-1, not \"\"");
    EXPECT_EQ(parse({"--output"}).error, "--output needs a value (see --help)");
}

// --add-to-list's edit of ~/.xscreensaver: the forms of the programs resource the daemon and
// users write, what an entry that runs the hack looks like, and the file on disk (a first file
// from the default list, a second run that changes nothing, the backup). The daemon reading the
// result is the e2e suite's.
#include "host/xscreensaver/hack_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The last part of this path, "kestrune", matters as much as the whole: entries that give only the
// name must be recognised too.
const std::string hack = "/usr/libexec/xscreensaver/kestrune";
// Built from hack, so it has to stay below it: constants in one file are initialised in the order
// they are written.
const std::string entry = hackListEntry(hack);

// For edits that must succeed: checks the outcome and hands back the new text. A wrong outcome is
// reported with the input, and the caller's comparison still runs.
std::string added(const std::string& text) {
    const ListEdit edit = addToProgramsList(text, hack, entry);
    EXPECT_EQ(edit.outcome, ListEdit::Outcome::Added) << text;
    return edit.text;
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// care whether a file is there ask fs::exists.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next line reads it.
void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own for each test, removed after it.
class ListFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and pattern
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "kestrune-list-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        defaults = folder / "XScreenSaver";
        // In these literals a backslash before a real newline continues the resource on the next
        // line, while a backslash followed by the letter n is the separator between two entries.
        // The resources around the list are there to show that they are not copied with it.
        writeAll(defaults, "! the daemon's\n*mode:\t\trandom\n"
                           "*programs:\t\t\t\\\n"
                           "\t\t\t\tmaze --root\t\t\\n\\\n"
                           "- GL:\t\t\t\tsuperquadrics --root\t\\n\n"
                           "*lock:\t\tFalse\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The test's folder stands in for the home folder, and the defaults from SetUp are the only
    // ones offered. The result is an exit status, 0 for success, with the text for the user in
    // message.
    int run(std::string* message) {
        return addHackToList(hack, folder.string(), {defaults.string()}, message);
    }

    fs::path folder;
    fs::path defaults;
};

} // namespace

// The other tests build their expected text from entry itself, so this is the one that pins its
// exact spelling.
TEST(HackList, TheEntryDrawsOnAGlVisualIntoTheDaemonsWindowByFullPath) {
    EXPECT_EQ(entry, "GL: \"Kestrune\" /usr/libexec/xscreensaver/kestrune --root");
    EXPECT_TRUE(entryRunsHack(entry, hack));
}

// A leading "-" marks an entry the user has switched off; it still counts as running the hack. A
// visual such as "GL:" and a quoted title are skipped, then the command's last path part must
// match whole: "kestrunes" and "kestrune-capture" do not, nor does a title "kestrune" in front of
// maze.
TEST(HackList, AnEntryRunsTheHackByItsPathOrItsNameWhateverItsMarks) {
    for (const char* text :
         {"/usr/libexec/xscreensaver/kestrune --root", "  kestrune --root  ",
          "-\t\tkestrune --root", "- GL: kestrune --root", "GL: \"My arc\" kestrune --root --fps",
          "\"Kestrune\"  /opt/xscreensaver/kestrune --root", "default-n: kestrune"}) {
        EXPECT_TRUE(entryRunsHack(text, hack)) << text;
    }
    for (const char* text :
         {"maze --root", "- GL: superquadrics --root", "", "   ", "\"kestrune\" maze --root",
          "kestrune-capture --frames 1", "/usr/bin/kestrunes --root"}) {
        EXPECT_FALSE(entryRunsHack(text, hack)) << text;
    }
}

// The old last line ended in a separator and a plain newline. It gains a backslash so that the
// resource runs on, and the entry, with a separator of its own, takes over the plain newline. The
// lines before and after the list stay as they were.
TEST(HackList, AListEndingWithASeparatorGetsTheEntryAsItsLastLine) {
    const std::string before = "mode:\t\tone\n"
                               "programs:\t\t\\\n"
                               "\t\tmaze --root\t\t\\n\\\n"
                               "- GL:\t\tsuperquadrics --root\t\\n\n"
                               "lock:\t\tFalse\n";
    EXPECT_EQ(added(before), "mode:\t\tone\n"
                             "programs:\t\t\\\n"
                             "\t\tmaze --root\t\t\\n\\\n"
                             "- GL:\t\tsuperquadrics --root\t\\n\\\n"
                             "\t\t\t\t" +
                                 entry +
                                 "\t\t\t\t\\n\n"
                                 "lock:\t\tFalse\n");
}

// Here the separator is missing, so it is put after the old last entry together with the
// continuation. The new entry then ends without one, as the list did before.
TEST(HackList, AListWithoutAFinalSeparatorGetsOneBeforeTheEntry) {
    EXPECT_EQ(added("programs:\t\"Other\" /opt/other --root\n"),
              "programs:\t\"Other\" /opt/other --root\t\t\t\t\\n\\\n\t\t\t\t" + entry + "\n");
    // Without a newline at the end of the file, none is added.
    EXPECT_EQ(added("programs: maze --root"),
              "programs: maze --root\t\t\t\t\\n\\\n\t\t\t\t" + entry);
}

// The last entry already continues onto the blank line, which is where the resource ends. The
// entry goes in between and continues in its turn, or the blank line would no longer belong to the
// list.
TEST(HackList, AListEndingOnABlankLineKeepsItAsItsEnd) {
    EXPECT_EQ(added("programs:\t\\\n\tmaze --root \\n\\\n\nfade: False\n"),
              "programs:\t\\\n\tmaze --root \\n\\\n\t\t\t\t" + entry +
                  "\t\t\t\t\\n\\\n\nfade: False\n");
}

TEST(HackList, AnEmptyListGetsTheEntryAlone) {
    EXPECT_EQ(added("programs:\n"), "programs:\t\\\n\t\t\t\t" + entry + "\n");
}

// In the third text two entries share one line, so the list has to be split at its separators, not
// at line ends.
TEST(HackList, AListThatRunsTheHackAlreadyIsLeftAlone) {
    for (const char* text : {"programs:\t\\\n\tmaze --root \\n\\\n- kestrune --root \\n\n",
                             "programs: \"Kestrune\" /usr/libexec/xscreensaver/kestrune --root\n",
                             "programs:\tmaze --root \\n  GL: kestrune --root --fps \\n\n"}) {
        const ListEdit edit = addToProgramsList(text, hack, entry);
        EXPECT_EQ(edit.outcome, ListEdit::Outcome::AlreadyThere) << text;
    }
}

// A list that is commented out does not count either. This outcome differs from a programs
// resource with nothing in it, which does get the entry.
TEST(HackList, ATextWithoutAProgramsResourceHasNoList) {
    // Neither the app-defaults spelling nor a name that only starts like it counts.
    for (const char* text :
         {"", "mode: one\n", "*programs: maze\n", "programsX: maze\n", "# programs: maze\n"}) {
        EXPECT_EQ(addToProgramsList(text, hack, entry).outcome, ListEdit::Outcome::NoList) << text;
    }
}

// The leading star is dropped, the continuation lines are kept as written, and the resources
// around the list stay out. Without a list the result is an empty string.
TEST(HackList, TheDefaultListIsTheAppDefaultsResourceUnderTheUsersName) {
    EXPECT_EQ(defaultProgramsList("*mode: random\n*programs:\t\\\n\tmaze --root \\n\\\n"
                                  "\tqix --root \\n\n*lock: False\n"),
              "programs:\t\\\n\tmaze --root \\n\\\n\tqix --root \\n\n");
    EXPECT_EQ(defaultProgramsList("*mode: random\n"), "");
}

TEST_F(ListFiles, WithoutAFileItStartsFromTheDefaultListAndASecondRunChangesNothing) {
    std::string message;
    ASSERT_EQ(run(&message), 0) << message;
    const fs::path init = folder / ".xscreensaver";
    const std::string first = readAll(init);
    EXPECT_NE(first.find("programs:\t\t\t\\\n\t\t\t\tmaze --root\t\t\\n\\\n"
                         "- GL:\t\t\t\tsuperquadrics --root\t\\n\\\n\t\t\t\t" +
                         entry + "\t\t\t\t\\n\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(first.find("mode"), std::string::npos) << "only the list is the user's now";
    EXPECT_FALSE(fs::exists(folder / ".xscreensaver.bak"));

    ASSERT_EQ(run(&message), 0) << message;
    EXPECT_NE(message.find("nothing changed"), std::string::npos) << message;
    EXPECT_EQ(readAll(init), first);
    // The file exists by now, so a second run that rewrote it would have left a backup.
    EXPECT_FALSE(fs::exists(folder / ".xscreensaver.bak"));
}

TEST_F(ListFiles, AFileOfTheUsersKeepsItsLinesAndItsModeAndLeavesTheOldOneAsTheBackup) {
    const fs::path init = folder / ".xscreensaver";
    const std::string own = "# mine\nselected:\t1\nprograms:\t\\\n\tqix --root \\n\\\n"
                            "\t- maze --root \\n\n";
    writeAll(init, own);
    // A newly made file normally takes its permissions from the umask, often readable by others,
    // so owner-only shows whether the edited file kept the old one's.
    fs::permissions(init, fs::perms::owner_read | fs::perms::owner_write);
    std::string message;
    ASSERT_EQ(run(&message), 0) << message;
    EXPECT_EQ(readAll(folder / ".xscreensaver.bak"), own);
    EXPECT_EQ(readAll(init), "# mine\nselected:\t1\nprograms:\t\\\n\tqix --root \\n\\\n"
                             "\t- maze --root \\n\\\n\t\t\t\t" +
                                 entry + "\t\t\t\t\\n\n");
    EXPECT_EQ(fs::status(init).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Nothing of the temporary files is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& file : fs::directory_iterator(folder)) {
        ++files;
    }
    EXPECT_EQ(files, 3); // the defaults, the file and its backup
}

// The last line has no newline. It must be ended before the list is added, or "programs:" would
// run on from "False"; the backup still has the text without it.
TEST_F(ListFiles, AFileWithoutAListGetsTheDefaultOneAfterItsOwnLines) {
    const fs::path init = folder / ".xscreensaver";
    writeAll(init, "mode:\t\tone\nlock:\t\tFalse");
    std::string message;
    ASSERT_EQ(run(&message), 0) << message;
    const std::string text = readAll(init);
    // Searching backwards from position 0 can match only at the start, so this tests what the text
    // begins with.
    EXPECT_EQ(text.rfind("mode:\t\tone\nlock:\t\tFalse\n\nprograms:\t\t\t\\\n", 0), 0u) << text;
    EXPECT_NE(text.find(entry), std::string::npos) << text;
    EXPECT_EQ(readAll(folder / ".xscreensaver.bak"), "mode:\t\tone\nlock:\t\tFalse");
}

TEST_F(ListFiles, ALinkedFileIsEditedWhereItIsAndTheLinkStays) {
    fs::create_directory(folder / "dotfiles");
    const fs::path real = folder / "dotfiles" / "xscreensaver";
    writeAll(real, "programs: maze --root\n");
    fs::create_symlink(real, folder / ".xscreensaver");
    std::string message;
    ASSERT_EQ(run(&message), 0) << message;
    EXPECT_TRUE(fs::is_symlink(folder / ".xscreensaver"));
    EXPECT_NE(readAll(real).find(entry), std::string::npos);
    // The backup lies beside the real file and takes its name, not the link's.
    EXPECT_EQ(readAll(folder / "dotfiles" / "xscreensaver.bak"), "programs: maze --root\n");
}

TEST_F(ListFiles, WithoutTheDaemonsDefaultsNoFileIsWritten) {
    std::string message;
    // Called directly, not through run, to name defaults that do not exist. With no file of the
    // user's either, there is no list to start from, and the status is 1.
    EXPECT_EQ(addHackToList(hack, folder.string(), {(folder / "none").string()}, &message), 1);
    EXPECT_NE(message.find("is xscreensaver installed?"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(folder / ".xscreensaver"));
}

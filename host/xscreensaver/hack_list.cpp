#include "host/xscreensaver/hack_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The tabs the daemon's own files line their entries up with.
constexpr const char* entryIndent = "\t\t\t\t";

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, bool finalNewline) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        text += lines[index];
        if (index + 1 < lines.size() || finalNewline) {
            text += '\n';
        }
    }
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start])) != 0) {
        ++start;
    }
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) {
        --end;
    }
    return text.substr(start, end - start);
}

std::string withoutTrailingBlanks(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The length of "NAME:" at the start of LINE, blanks allowed around NAME, when NAME is KEY; 0
// otherwise.
std::size_t resourcePrefix(const std::string& line, const std::string& key) {
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    if (line.compare(at, key.size(), key) != 0) {
        return 0;
    }
    at += key.size();
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    return at < line.size() && line[at] == ':' ? at + 1 : 0;
}

// Where the resource KEY is in LINES: its first line, its last, and where its value starts on
// the first. False when it is not there.
struct ResourceSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueStart = 0;
};
bool findResource(const std::vector<std::string>& lines, const std::string& key,
                  ResourceSpan* span) {
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::size_t prefix = resourcePrefix(lines[index], key);
        if (prefix == 0) {
            continue;
        }
        span->first = index;
        span->valueStart = prefix;
        span->last = index;
        // A backslash as the line's last character continues the value on the next line.
        while (span->last + 1 < lines.size() && endsWith(lines[span->last], "\\")) {
            ++span->last;
        }
        return true;
    }
    return false;
}

// The entries of the value on SPAN's lines, each without the \n that ends it.
std::vector<std::string> entriesOf(const std::vector<std::string>& lines,
                                   const ResourceSpan& span) {
    std::string value;
    for (std::size_t index = span.first; index <= span.last; ++index) {
        std::string line =
            index == span.first ? lines[index].substr(span.valueStart) : lines[index];
        if (endsWith(line, "\\")) {
            line.pop_back();
        }
        value += line;
    }
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find("\\n", start);
        entries.push_back(
            value.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    return entries;
}

std::string readFile(const fs::path& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in.is_open()) {
        text << in.rdbuf();
    }
    *ok = in.is_open() && !in.bad();
    return text.str();
}

// Writes TEXT to a new file beside PATH and renames it over PATH, so that PATH is always either
// the old file or the whole new one, never a half-written one. MODE is the new file's mode.
bool replaceFile(const fs::path& path, const std::string& text, mode_t mode, std::string* error) {
    std::string temporary = path.string() + ".kestrune-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        *error = "cannot make a file beside " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    const bool whole =
        written == text.size() && fchmod(descriptor, mode) == 0 && fsync(descriptor) == 0;
    const int savedErrno = errno;
    const bool closed = close(descriptor) == 0;
    if (!whole || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = "cannot write " + path.string() + ": " +
                 std::strerror(whole && closed ? errno : savedErrno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string hackListEntry(const std::string& hackPath) {
    return "GL: \"Kestrune\" " + hackPath + " --root";
}

bool entryRunsHack(const std::string& entry, const std::string& hackPath) {
    std::string rest = trimmed(entry);
    if (!rest.empty() && rest[0] == '-') {
        rest = trimmed(rest.substr(1));
    }
    // A visual: one word ending in a colon, before the name and the command.
    std::size_t word = 0;
    while (word < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[word])) != 0 ||
                                  rest[word] == '-' || rest[word] == '_')) {
        ++word;
    }
    if (word > 0 && word < rest.size() && rest[word] == ':') {
        rest = trimmed(rest.substr(word + 1));
    }
    if (!rest.empty() && rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        rest = close == std::string::npos ? std::string() : trimmed(rest.substr(close + 1));
    }
    const std::string command = rest.substr(0, rest.find_first_of(" \t"));
    if (command.empty()) {
        return false;
    }
    if (command == hackPath) {
        return true;
    }
    const auto fileName = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    return fileName(command) == fileName(hackPath);
}

ListEdit addToProgramsList(const std::string& initFile, const std::string& hackPath,
                           const std::string& entry) {
    ListEdit edit;
    std::vector<std::string> lines = splitLines(initFile);
    ResourceSpan span;
    if (!findResource(lines, "programs", &span)) {
        return edit;
    }
    for (const std::string& existing : entriesOf(lines, span)) {
        if (entryRunsHack(existing, hackPath)) {
            edit.outcome = ListEdit::Outcome::AlreadyThere;
            return edit;
        }
    }
    // At the end of the list, so that the entries before keep their numbers: "selected:" counts
    // them.
    std::string last = withoutTrailingBlanks(lines[span.last]);
    if (endsWith(last, "\\")) { // continued into the end of the file
        last.pop_back();
        last = withoutTrailingBlanks(last);
    }
    const bool emptyValue = span.first == span.last &&
                            trimmed(last.substr(std::min(span.valueStart, last.size()))).empty();
    std::string added;
    if (span.last > span.first && trimmed(last).empty()) {
        // The list ends on a blank line after its last separator: the entry goes before it,
        // and the blank line still ends the list.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(span.last),
                     entryIndent + entry + entryIndent + "\\n\\");
        edit.outcome = ListEdit::Outcome::Added;
        edit.text = joinLines(lines, initFile.empty() || initFile.back() == '\n');
        return edit;
    }
    if (emptyValue) {
        lines[span.last] = last + "\t\\";
        added = entryIndent + entry;
    } else if (endsWith(last, "\\n")) {
        // The list ends with a separator: the new entry goes after it and ends with one too.
        lines[span.last] = last + "\\";
        added = entryIndent + entry + entryIndent + "\\n";
    } else {
        lines[span.last] = last + entryIndent + "\\n\\";
        added = entryIndent + entry;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(span.last) + 1, added);
    edit.outcome = ListEdit::Outcome::Added;
    edit.text = joinLines(lines, initFile.empty() || initFile.back() == '\n');
    return edit;
}

std::string defaultProgramsList(const std::string& appDefaults) {
    std::vector<std::string> lines = splitLines(appDefaults);
    ResourceSpan span;
    // The daemon's own file names it "*programs:"; the class-qualified spelling works too.
    if (!findResource(lines, "*programs", &span) &&
        !findResource(lines, "XScreenSaver.programs", &span)) {
        return "";
    }
    std::string text = "programs:" + lines[span.first].substr(span.valueStart) + "\n";
    for (std::size_t index = span.first + 1; index <= span.last; ++index) {
        text += lines[index] + "\n";
    }
    return text;
}

std::vector<std::string> appDefaultsPlaces() {
    return {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver"};
}

namespace {

// What --add-to-list is to do, decided from the files it read before anything is written.
struct ListPlan {
    // Set when there is nothing to write: the exit code, with the user's line in the message.
    bool finished = false;
    int code = 0;
    std::string message;
    // Otherwise the file to write (a link's target), whether it was there (and is to be backed
    // up first), its permissions, which the new file keeps, its old text and the new one.
    fs::path initPath;
    bool exists = false;
    mode_t mode = 0644;
    std::string oldText;
    std::string newText;
};

ListPlan finishedPlan(int code, std::string message) {
    ListPlan plan;
    plan.finished = true;
    plan.code = code;
    plan.message = std::move(message);
    return plan;
}

// The daemon's default list, from the first of APP_DEFAULTS that can be read, and where it came
// from; an empty list when none has one.
std::string readDefaultList(const std::vector<std::string>& appDefaults, std::string* source) {
    for (const std::string& place : appDefaults) {
        bool ok = false;
        const std::string text = readFile(place, &ok);
        if (ok) {
            *source = place;
            return defaultProgramsList(text);
        }
    }
    return "";
}

// Reads HOME's .xscreensaver (and, when it has no list, the daemon's defaults) and decides the
// new text. Writes nothing.
ListPlan planListEdit(const std::string& hackPath, const std::string& home,
                      const std::vector<std::string>& appDefaults) {
    ListPlan plan;
    std::error_code ec;
    plan.initPath = fs::path(home) / ".xscreensaver";
    // A linked file (a dotfiles folder, say) is edited where it is, and the link stays.
    if (fs::is_symlink(plan.initPath, ec)) {
        const fs::path target = fs::canonical(plan.initPath, ec);
        if (ec) {
            return finishedPlan(1,
                                plan.initPath.string() + " is a link to a file that is not there");
        }
        plan.initPath = target;
    }
    const std::string entry = hackListEntry(hackPath);
    plan.exists = fs::exists(plan.initPath, ec);
    if (plan.exists) {
        bool ok = false;
        plan.oldText = readFile(plan.initPath, &ok);
        struct stat status {};
        if (!ok || stat(plan.initPath.c_str(), &status) != 0) {
            return finishedPlan(1, "cannot read " + plan.initPath.string());
        }
        plan.mode = status.st_mode & 07777;
    }
    ListEdit edit = addToProgramsList(plan.oldText, hackPath, entry);
    if (edit.outcome == ListEdit::Outcome::AlreadyThere) {
        return finishedPlan(0, hackPath + " is in the programs of " + plan.initPath.string() +
                                   " already; nothing changed");
    }
    if (edit.outcome == ListEdit::Outcome::NoList) {
        // No list of the user's yet: the daemon's default one, which the user sees today, so
        // that adding this hack takes none of the others away.
        std::string source;
        const std::string defaults = readDefaultList(appDefaults, &source);
        if (defaults.empty()) {
            return finishedPlan(1,
                                "cannot find XScreenSaver's default list of hacks (" +
                                    (appDefaults.empty() ? std::string("no app-defaults file named")
                                                         : appDefaults.front()) +
                                    "); is xscreensaver installed?");
        }
        std::string start = plan.oldText;
        if (start.empty()) {
            start = "# XScreenSaver Preferences File\n"
                    "# The programs are XScreenSaver's default list (" +
                    source + ") and Kestrune.\n";
        } else if (start.back() != '\n') {
            start += '\n';
        }
        edit = addToProgramsList(start + "\n" + defaults, hackPath, entry);
        if (edit.outcome != ListEdit::Outcome::Added) {
            return finishedPlan(1, "the default list in " + source + " cannot be read");
        }
    }
    plan.newText = std::move(edit.text);
    return plan;
}

// Writes what PLAN decided: the old file to the backup first, then the new one over it.
int applyListEdit(const ListPlan& plan, const std::string& hackPath, std::string* message) {
    std::string error;
    const fs::path backup = plan.initPath.string() + ".bak";
    if (plan.exists && !replaceFile(backup, plan.oldText, plan.mode, &error)) {
        *message = error + "; " + plan.initPath.string() + " is unchanged";
        return 1;
    }
    if (!replaceFile(plan.initPath, plan.newText, plan.mode, &error)) {
        *message = error;
        return 1;
    }
    *message = "added " + hackPath + " to the programs of " + plan.initPath.string() +
               (plan.exists ? " (the old file is " + backup.string() + ")" : "");
    return 0;
}

} // namespace

int addHackToList(const std::string& hackPath, const std::string& home,
                  const std::vector<std::string>& appDefaults, std::string* message) {
    const ListPlan plan = planListEdit(hackPath, home, appDefaults);
    if (plan.finished) {
        *message = plan.message;
        return plan.code;
    }
    return applyListEdit(plan, hackPath, message);
}

#include "host/getopt_refusal.h"

#include "host/command_line.h"

namespace {

// The option as the user wrote it, for messages: "--window" or "-w".
std::string spelling(const option* longOptions, int code) {
    for (const option* o = longOptions; o->name != nullptr; ++o) {
        if (o->val == code) {
            return std::string("--") + o->name;
        }
    }
    return std::string("-") + static_cast<char>(code);
}

} // namespace

std::string getoptRefusal(const option* longOptions, int code, char** argv) {
    const std::string word = argv[optind - 1];
    if (code == ':') {
        // As the user wrote it: "-w" or "--window".
        return missingValueMessage(
            word.rfind("--", 0) == 0 ? word : std::string("-") + static_cast<char>(optopt));
    }
    // A known option here was given a value it does not take ("--vsync=1"). Otherwise an
    // unknown long option is the argument getopt has just passed, and an unknown short one is
    // optopt, perhaps inside a cluster such as -fx.
    if (optopt == 0) {
        return unknownOptionMessage(word);
    }
    const std::string known = spelling(longOptions, optopt);
    return known.rfind("--", 0) == 0 ? unwantedValueMessage(known) : unknownOptionMessage(known);
}

/*
 * Reads numbers and sizes from option text and builds the messages for text that is refused. A
 * parser that returns false has left its outputs untouched, so a caller may put defaults there
 * first. parseSize() puts each side through parseWholeNumber(), and the text of
 * wholeNumberWanted() or sizeWanted() goes into badValueMessage(). Nothing here prints or exits.
 */
#include "host/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Without an '=' find() gives npos and substr() keeps the whole option: "--window=800x600" gives
// "--window", and "--vsync" stays as it is.
std::string withoutJoinedValue(const std::string& option) {
    return option.substr(0, option.find('='));
}

} // namespace

bool parseWholeNumber(const std::string& text, long low, long high, long* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // Digits only, so strtol reads all of them; a number too long for a long is ERANGE.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    // Both limits are themselves accepted. Leading zeros are too: "007" is 7.
    if (errno == ERANGE || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parseSize(const std::string& text, long maxSide, int* width, int* height) {
    // Splits at the first separator only: "800x600x2" leaves "600x2" for the height, which is not
    // all digits, and "x600" leaves an empty width, so both are refused.
    const std::size_t separator = text.find_first_of("xX");
    if (separator == std::string::npos) {
        return false;
    }
    long w = 0;
    long h = 0;
    if (!parseWholeNumber(text.substr(0, separator), 1, maxSide, &w) ||
        !parseWholeNumber(text.substr(separator + 1), 1, maxSide, &h)) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

std::string wholeNumberWanted(long low, long high) {
    return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

std::string sizeWanted(long maxSide, const std::string& example) {
    return "WIDTHxHEIGHT, each from 1 to " + std::to_string(maxSide) + ", such as " + example;
}

std::string unknownOptionMessage(const std::string& option) {
    return "unknown option \"" + withoutJoinedValue(option) + "\" (see --help)";
}

std::string missingValueMessage(const std::string& option) {
    return withoutJoinedValue(option) + " needs a value (see --help)";
}

std::string unwantedValueMessage(const std::string& option) {
    return withoutJoinedValue(option) + " takes no value (see --help)";
}

std::string unexpectedArgumentMessage(const std::string& argument) {
    return "unexpected argument \"" + argument + "\" (see --help)";
}

std::string badValueMessage(const std::string& option, const std::string& wanted,
                            const std::string& value) {
    return option + " needs " + wanted + ", not \"" + value + "\"";
}

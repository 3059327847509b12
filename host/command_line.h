// What the Linux programs' command lines share: the whole numbers and sizes they read, each by
// one rule, and the one-line messages for what they refuse, each in one form. Every program
// keeps its own options and its own limits, which it passes in. The messages leave out the
// program's name: main puts it first ("kestrune: ...").
#pragma once

#include <string>

// A whole number from low to high, written as digits only: no sign, no spaces, no trailing
// text, nothing empty.
bool parseWholeNumber(const std::string& text, long low, long high, long* value);

// WIDTHxHEIGHT, each side a whole number from 1 to maxSide. The separator is x or X: someone
// who types 320X240 means the same size.
bool parseSize(const std::string& text, long maxSide, int* width, int* height);

// What a value must be, for badValueMessage: "a whole number from 1 to 1000" and
// "WIDTHxHEIGHT, each from 1 to 16384, such as 800x600".
std::string wholeNumberWanted(long low, long high);
std::string sizeWanted(long maxSide, const std::string& example);

// The refusals. An option is named as the user wrote it, without a value joined with '='.
//   unknown option "--bogus" (see --help)
//   --window needs a value (see --help)
//   --vsync takes no value (see --help)
//   unexpected argument "stray" (see --help)
//   --max-fps needs a whole number from 1 to 1000, not "0"
std::string unknownOptionMessage(const std::string& option);
std::string missingValueMessage(const std::string& option);
std::string unwantedValueMessage(const std::string& option);
std::string unexpectedArgumentMessage(const std::string& argument);
std::string badValueMessage(const std::string& option, const std::string& wanted,
                            const std::string& value);

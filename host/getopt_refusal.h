// The one-line refusal (host/command_line.h's forms) for whatever getopt_long stopped at, for
// the Linux programs that read their options with it. Apart from command_line.h, which is
// standard C++ only, since getopt is the C library's.
#pragma once

#include <getopt.h>

#include <string>

// CODE is what getopt_long returned (':' for a missing value, with ":" first in its short
// options; anything else for an option it does not know or one given a value it does not
// take), with optind and optopt as it left them; LONG_OPTIONS is the table it was given.
std::string getoptRefusal(const option* longOptions, int code, char** argv);

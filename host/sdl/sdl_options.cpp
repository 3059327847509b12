/*
 * Turns the command line into a ProgramOptions with getopt_long and holds the two texts that main
 * prints. Each recognised option sets its own fields, and the first bad one ends the parse with a
 * message. Help and version only set flags here, so a bad option elsewhere on the line wins over
 * --help.
 */
#include "host/sdl/sdl_options.h"

#include "host/command_line.h"
#include "host/getopt_refusal.h"

namespace {

// Large enough for any monitor, small enough that width x height fits an int.
constexpr long maxSide = 16384;
// Also keeps the narrowing of the parsed rate to int lossless.
constexpr long maxRate = 1000;

// Numbered from 256, above every character code, so these cannot collide with the short letters in
// the same switch.
enum LongOnly { vsyncOption = 256, maxFpsOption };

// With a null flag pointer getopt_long returns the last column, so a long option lands in the same
// case as its short letter. The zero row ends the table.
const option longOptions[] = {{"fullscreen", no_argument, nullptr, 'f'},
                              {"window", required_argument, nullptr, 'w'},
                              {"vsync", no_argument, nullptr, vsyncOption},
                              {"max-fps", required_argument, nullptr, maxFpsOption},
                              {"verbose", no_argument, nullptr, 'v'},
                              {"help", no_argument, nullptr, 'h'},
                              {"version", no_argument, nullptr, 'V'},
                              {nullptr, 0, nullptr, 0}};

} // namespace

// Writes into options as it goes: after a false return, fields set before the bad argument stay
// set.
bool parseProgramOptions(int argc, char** argv, ProgramOptions* options, std::string* error) {
    // Messages are ours, one line each; getopt's own would carry the full path of argv[0].
    opterr = 0;
    optind = 0; // 0, not 1: glibc then also forgets where it was inside a cluster such as -fv
    for (;;) {
        // The leading colon makes a missing argument come back as ':' instead of '?'; both reach
        // the default case, which passes the code on.
        const int code = getopt_long(argc, argv, ":fw:vhV", longOptions, nullptr);
        if (code == -1) {
            break;
        }
        switch (code) {
        case 'f':
            options->fullscreen = true;
            break;
        case 'w':
            if (!parseSize(optarg, maxSide, &options->clientWidth, &options->clientHeight)) {
                *error = badValueMessage("--window", sizeWanted(maxSide, "800x600"), optarg);
                return false;
            }
            break;
        case vsyncOption:
            options->vsync = true;
            break;
        case maxFpsOption: {
            long rate = 0;
            if (!parseWholeNumber(optarg, 1, maxRate, &rate)) {
                *error = badValueMessage("--max-fps", wholeNumberWanted(1, maxRate), optarg);
                return false;
            }
            options->maxFps = static_cast<int>(rate);
            break;
        }
        case 'v':
            options->verbose = true;
            break;
        case 'h':
            options->help = true;
            break;
        case 'V':
            options->version = true;
            break;
        default:
            *error = getoptRefusal(longOptions, code, argv);
            return false;
        }
    }
    // glibc moves plain words behind the options, so for "foo -f" fullscreen is set first and foo
    // is then refused here.
    if (optind < argc) {
        *error = unexpectedArgumentMessage(argv[optind]);
        return false;
    }
    return true;
}

const char* programUsage() {
    // The rate range and the default size are typed out, so they must be changed along with
    // maxRate and the window code.
    return "Usage: kestrune [options]\n"
           "An electric arc flickers between two metal horns on a reflective floor.\n"
           "\n"
           "  -f, --fullscreen  fill the screen at the desktop's resolution\n"
           "  -w, --window WxH  a window whose drawing area is W x H pixels\n"
           "                    (default: a 640 x 480 window)\n"
           "      --vsync       wait for the display's refresh before each frame\n"
           "      --max-fps N   at most N frames a second (1 to 1000)\n"
           "  -v, --verbose     print the pixel format and the libraries' own messages\n"
           "  -h, --help        this text\n"
           "  -V, --version     the version\n"
           "\n"
           "Keys: S sound off / on, T opaque floor on / off, F11 or Alt+Enter window /\n"
           "fullscreen, Escape quits in fullscreen. The caption shows the frame rate.\n"
           "The data files metal2.jpg, envmap.jpg, lens.jpg and zintloop.wav are read from\n"
           "the current folder.\n";
}

const char* programVersion() {
    // Joined at compile time, so KESTRUNE_VERSION must be a string literal.
    return "kestrune " KESTRUNE_VERSION "\n";
}

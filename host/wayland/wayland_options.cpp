/*
 * Turns the command line into a WaylandOptions and supplies the two texts that main prints to
 * stdout. One table of long options drives both the getopt_long loop and the refusal message for a
 * bad option. The loop only records what it meets; leftover arguments and the clash of the two
 * roles are checked after it, so the order of options doesn't matter there. The first error ends
 * the parse, with options perhaps partly filled.
 */
#include "host/wayland/wayland_options.h"

#include "host/command_line.h"
#include "host/getopt_refusal.h"

namespace {

// Starts at 256, above any character code, so that these values can't collide with 'v', 'h', 'V'
// or getopt's own '?' and ':'.
enum LongOnly { wallpaperOption = 256, screensaverOption, outputOption, soundOption };

// With a null flag pointer getopt_long returns the last field, so --verbose and -v reach the same
// case. The zeroed entry ends the table.
const option longOptions[] = {{"wallpaper", no_argument, nullptr, wallpaperOption},
                              {"screensaver", no_argument, nullptr, screensaverOption},
                              {"output", required_argument, nullptr, outputOption},
                              {"sound", no_argument, nullptr, soundOption},
                              {"verbose", no_argument, nullptr, 'v'},
                              {"help", no_argument, nullptr, 'h'},
                              {"version", no_argument, nullptr, 'V'},
                              {nullptr, 0, nullptr, 0}};

} // namespace

bool parseWaylandOptions(int argc, char** argv, WaylandOptions* options, std::string* error) {
    // Messages are ours, one line each; getopt's own would carry the full path of argv[0].
    opterr = 0;
    optind = 0; // 0, not 1: glibc then also forgets where it was inside a cluster such as -vh
    bool wallpaperGiven = false;
    bool screensaverGiven = false;
    for (;;) {
        // The leading colon makes a missing value come back as ':' instead of '?'; both go to the
        // default case.
        const int code = getopt_long(argc, argv, ":vhV", longOptions, nullptr);
        if (code == -1) {
            break;
        }
        switch (code) {
        case wallpaperOption:
            wallpaperGiven = true;
            options->role = SurfaceRole::Wallpaper;
            break;
        case screensaverOption:
            screensaverGiven = true;
            options->role = SurfaceRole::Screensaver;
            break;
        case outputOption:
            // --output= passes getopt with an empty value, which in outputName would mean every
            // output.
            if (*optarg == '\0') {
                *error = badValueMessage("--output", "an output's name, such as HDMI-A-1", optarg);
                return false;
            }
            options->outputName = optarg;
            break;
        case soundOption:
            options->sound = true;
            break;
        case 'v':
            options->verbose = true;
            break;
        // Parsing goes on after this, so --help followed by an unknown option is still refused.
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
    // By default glibc moves plain arguments behind the options: for "foo --sound", sound is set
    // and optind then points at foo.
    if (optind < argc) {
        *error = unexpectedArgumentMessage(argv[optind]);
        return false;
    }
    // Repeating the same role is accepted.
    if (wallpaperGiven && screensaverGiven) {
        *error = "--wallpaper and --screensaver are two ways to run; give one (see --help)";
        return false;
    }
    return true;
}

const char* waylandUsage() {
    return "Usage: kestrune-wayland [options]\n"
           "The Kestrune effect on a Wayland desktop with the layer shell (sway, Hyprland,\n"
           "KDE Plasma, labwc, river, Wayfire): a live wallpaper or a screensaver, on every\n"
           "output at its own pixels. Elsewhere (GNOME, X11) run kestrune.\n"
           "\n"
           "      --wallpaper    behind every window on every output, taking no input\n"
           "                     (the default)\n"
           "      --screensaver  above everything on every output, the pointer hidden;\n"
           "                     any key, button, touch or pointer motion ends it\n"
           "      --output NAME  only the output NAME (such as HDMI-A-1 or eDP-1)\n"
           "      --sound        play the sound loop (off by default)\n"
           "  -v, --verbose      print each output's size, scale and frame rate\n"
           "  -h, --help         this text\n"
           "  -V, --version      the version\n"
           "\n"
           "It draws only when the compositor shows it, never faster than the output's\n"
           "refresh. SIGTERM and SIGINT end it with exit code 0, as does the screensaver's\n"
           "input; it ends with 1 when it cannot start or its compositor goes away.\n";
}

const char* waylandVersion() {
    // Joined at compile time, so KESTRUNE_VERSION must be a string literal.
    return "kestrune-wayland " KESTRUNE_VERSION "\n";
}

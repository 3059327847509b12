// Keeps the audio library's own complaints off the terminal: on a machine without a sound card
// ALSA prints a line for every device SDL tries, though the program simply stays silent there.
// silenceAudioLibrary is declared with the other sound-loop steps, in host/sound_loop.h.
#pragma once

#include "host/sound_loop.h"

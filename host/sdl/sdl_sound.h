// The native host's sound loop on SDL audio. playSoundLoop and stopSoundLoop are the core's
// host services (core/host.h); the steps only the programs that play it take are declared in
// host/sound_loop.h.
#pragma once

#include "host/sound_loop.h"

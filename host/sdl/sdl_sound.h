// The native host's sound loop on SDL audio. playSoundLoop and stopSoundLoop are the core's
// host services (core/host.h); this adds the step only the SDL program's end takes.
#pragma once

// Closes the audio device and frees the loop's samples, then lets go of SDL's audio subsystem.
// The program calls it once its event loop has ended, before SDL_Quit; a later playSoundLoop
// opens everything again.
void closeSoundLoop();

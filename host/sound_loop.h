// The steps a program's sound library adds to the core's two sound services (core/host.h), for
// the programs that play the loop. Link-time functions, as the services are: host/sdl/ has the
// one implementation, on SDL audio, which the window program and the screensaver hack share.
#pragma once

// Closes the audio device and frees the loop's samples, then lets go of the audio subsystem.
// Called once the event loop has ended; a later playSoundLoop opens everything again.
void closeSoundLoop();

// False: playSoundLoop does nothing and no device is opened (the hack is silent unless asked);
// true, the default: the loop plays as the core asks.
void allowSoundLoop(bool allowed);

// Gives the audio library's error hook a handler that drops its messages, where it has one;
// nothing otherwise. Call before the first sound is opened.
void silenceAudioLibrary();

// The steps the sound loop library adds to the two sound services (core/platform.h), for the
// programs that play the loop. Link-time functions, as the services are: host/sound/ has the one
// implementation, on SDL audio, which the window program and the screensaver hack share. Not part
// of the host contract: a host with its own sound (Win32, the page) has none of these.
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

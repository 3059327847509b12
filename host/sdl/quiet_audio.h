// Keeps the audio library's own complaints off the terminal: on a machine without a sound card
// ALSA prints a line for every device SDL tries, though the program simply stays silent there.
#pragma once

// Gives ALSA's error hook a handler that drops its messages, where ALSA is installed; nothing
// otherwise. Call before the first sound is opened.
void silenceAudioLibrary();

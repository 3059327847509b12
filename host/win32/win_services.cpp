// kestrune.exe's three services of core/platform.h: the caption and the looping sound. The
// trace writer and the captions' start are both programs' (win32_services.cpp).
#include <windows.h>

#include <mmsystem.h>

#include "core/data_files.h"
#include "host/host_kit.h"
#include "host/win32/win32_host.h"

void platform::setWindowCaption(const char* text) {
    SetWindowTextA(mainWindow, text);
}

// The file plays from its beginning and repeats until the next PlaySoundA call. SND_NODEFAULT:
// a missing or unplayable file stays silent instead of looping the system's default sound.
void platform::playSoundLoop() {
    PlaySoundA(soundLoopFile, NULL, SND_ASYNC | SND_LOOP | SND_NODEFAULT);
}

void platform::stopSoundLoop() {
    PlaySoundA(NULL, NULL, 0);
}

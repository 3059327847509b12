// The three host services of core/platform.h in the screensaver: the caption (the window's text,
// which a preview's parent can read), and the sound loop, full screen and only when the user
// turned it on. The loop is played as the window program plays it (win_services.cpp).
#include <windows.h>

#include <mmsystem.h>

#include "core/data_files.h"
#include "host/host_kit.h"
#include "host/win32/scr.h"
#include "host/win32/win32_host.h"

void platform::setWindowCaption(const char* text) {
    SetWindowTextA(mainWindow, text);
}

void platform::playSoundLoop() {
    if (screensaverSound) {
        PlaySoundA(soundLoopFile, NULL, SND_ASYNC | SND_LOOP | SND_NODEFAULT);
    }
}

void platform::stopSoundLoop() {
    if (screensaverSound) {
        PlaySoundA(NULL, NULL, 0);
    }
}

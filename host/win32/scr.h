// What the screensaver's files share (kestrune.scr): the mode it runs in, the preview's parent,
// whether it may play the sound loop, its window procedure, and the settings box. Include after
// windows.h.
#pragma once

#include <windows.h>

#include "host/win32/scr_arguments.h"

// fullScreen (/s) or preview (/p) while the effect runs.
extern ScreensaverMode screensaverMode;
// The window the preview draws in (/p); NULL otherwise.
extern HWND previewParent;
// The loop plays only full screen and only when the setting is on.
extern bool screensaverSound;

// The caption of the settings box and of the box for a bad command line.
inline constexpr const char* screensaverCaption = "Kestrune Screensaver";

// The window procedure of the screensaver's window: the rendering context, the size, the
// frames, and, full screen, the end on a key, a click or a mouse move.
LRESULT CALLBACK screensaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Renders and shows one frame once the scene runs; nothing before, or once the context is gone.
void drawScreensaverFrame(HWND window);

// The sound setting, per user in HKEY_CURRENT_USER\Software\Kestrune\Screensaver, value Sound
// (a DWORD, nonzero for on). Off when the key or the value is missing or of another type.
bool readSoundSetting();
// False when the setting cannot be stored.
bool writeSoundSetting(bool on);

// The modal settings box, owned by owner (NULL for none). Returns when it is closed; OK stores
// the setting.
void showSettingsBox(HINSTANCE instance, HWND owner);

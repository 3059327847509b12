// The screensaver's one setting, sound on or off, in the registry per user, and the box that
// changes it (/c).
#include <windows.h>

#include "host/win32/scr.h"
#include "host/win32/scr_resources.h"

namespace {

// The dialog procedure carries the setting between the check box and the registry: it reads the
// stored value as the box opens and writes it back only on OK. Each registry function opens and
// closes the key within its own call, so no state is kept between them.
const char* const settingsKey = "Software\\Kestrune\\Screensaver";
const char* const soundValue = "Sound";

INT_PTR CALLBACK settingsBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(box, KESTRUNE_SOUND_CHECK, readSoundSetting() ? BST_CHECKED : BST_UNCHECKED);
        // TRUE: the focus goes to the first control, the check box.
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // A failed write is reported, but the box still closes with IDOK.
            if (!writeSoundSetting(IsDlgButtonChecked(box, KESTRUNE_SOUND_CHECK) == BST_CHECKED)) {
                MessageBoxA(box, "The setting could not be stored.", screensaverCaption,
                            MB_ICONERROR);
            }
            EndDialog(box, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(box, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        // FALSE leaves the message to the dialog manager's default handling.
        return FALSE;
    }
}

} // namespace

bool readSoundSetting() {
    HKEY key = NULL;
    // A key not created yet fails here and reads as sound off.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result =
        RegQueryValueExA(key, soundValue, NULL, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Only a four-byte REG_DWORD counts: 1 and 7 both read as on, a string value as off.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value != 0;
}

bool writeSoundSetting(bool on) {
    HKEY key = NULL;
    // Opens the key or creates it, so the first store needs no preparation.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, settingsKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &key,
                        NULL) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD value = on ? 1 : 0;
    const LONG result = RegSetValueExA(key, soundValue, 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void showSettingsBox(HINSTANCE instance, HWND owner) {
    // Modal: the call returns once the box has closed, and its result is dropped.
    DialogBoxParamA(instance, MAKEINTRESOURCEA(KESTRUNE_SETTINGS_BOX), owner, settingsBoxProc, 0);
}

// The identifiers of the screensaver's own resources, shared by scr_settings.rc and the code.
#pragma once

// The settings box and its check box.
#define KESTRUNE_SETTINGS_BOX 100
#define KESTRUNE_SOUND_CHECK 101

// The name Windows lists the screensaver by: string 1 of the file.
#define KESTRUNE_SCREENSAVER_NAME 1

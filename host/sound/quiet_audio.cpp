// SDL opens ALSA with dlopen, so the program does not link it either: it opens the same shared
// object first (the loader hands SDL that one instance later) and sets the error handler there.
// The object stays open for the program's life, as SDL's does.
#include "host/sound_loop.h"

#include <dlfcn.h>

namespace {
// ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
} // namespace

void silenceAudioLibrary() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    auto setHandler =
        reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) {
        setHandler(dropAlsaMessage);
    }
}

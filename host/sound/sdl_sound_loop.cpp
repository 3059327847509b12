// The sound loop on SDL audio: its file (core/data_files.h) from the current directory, played
// from its first sample and repeated without end. Stopping pauses the device and rewinds, so the
// next start begins at the first sample again. The device is opened in the file's own format and
// SDL converts to whatever the hardware takes. Nothing stops it for good until the program's end
// closes it.
//
// Not here: soundFlag (core/host.cpp) and the toggle (host/host_logic.cpp). A missing or unreadable
// file, or no audio device, leaves the program silent and is reported nowhere; each start tries
// again.
#include "core/data_files.h"
#include "host/host_kit.h"
#include "host/sound_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {
bool loopAllowed = true;
bool audioStarted = false;
SDL_AudioDeviceID device = 0;
Uint8* samples = nullptr;
Uint32 length = 0;   // bytes, whole sample frames only
Uint32 position = 0; // the next byte to play; touched under the device lock

// Small enough that S is heard at once, large enough not to starve a busy machine.
constexpr Uint16 bufferFrames = 1024;

void SDLCALL fillLoop(void*, Uint8* stream, int size) {
    auto remaining = static_cast<Uint32>(size);
    while (remaining > 0) {
        const Uint32 chunk = std::min(remaining, length - position);
        std::memcpy(stream, samples + position, chunk);
        stream += chunk;
        remaining -= chunk;
        position += chunk;
        if (position == length) {
            position = 0;
        }
    }
}

bool openLoop() {
    if (device != 0) {
        return true;
    }
    if (!audioStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        audioStarted = true;
    }
    SDL_AudioSpec wanted;
    if (SDL_LoadWAV(soundLoopFile, &wanted, &samples, &length) == nullptr) {
        return false;
    }
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wanted.format) / 8U * wanted.channels;
    length = frameBytes != 0 ? length - length % frameBytes : 0;
    if (length == 0) {
        SDL_FreeWAV(samples);
        samples = nullptr;
        return false;
    }
    wanted.samples = bufferFrames;
    wanted.callback = fillLoop;
    wanted.userdata = nullptr;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        SDL_FreeWAV(samples);
        samples = nullptr;
        length = 0;
        return false;
    }
    return true;
}
} // namespace

void allowSoundLoop(bool allowed) {
    loopAllowed = allowed;
    if (!allowed) {
        platform::stopSoundLoop();
    }
}

void platform::playSoundLoop() {
    if (!loopAllowed || !openLoop()) {
        return;
    }
    SDL_LockAudioDevice(device);
    position = 0;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
}

void platform::stopSoundLoop() {
    if (device == 0) {
        return;
    }
    SDL_PauseAudioDevice(device, 1);
    SDL_LockAudioDevice(device);
    position = 0;
    SDL_UnlockAudioDevice(device);
}

void closeSoundLoop() {
    if (device != 0) {
        // Closing waits for the audio thread to finish its callback, so the samples are no
        // longer read when they are freed.
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_FreeWAV(samples);
        samples = nullptr;
        length = 0;
        position = 0;
    }
    if (audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted = false;
    }
}

// The values the core shares with its host, and the one piece of the sound logic that the
// scene's set-up itself calls.
#include "core/host.h"

float elapsedSeconds = 0.0f;
float frameDelta = 0.0f;
int textureFlag = 1;
int soundFlag = 1;
int windowWidth = 0;
int windowHeight = 0;

void startSound() {
    soundFlag = 1;
    platform::playSoundLoop();
}

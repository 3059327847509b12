// The draw phase (everything drawn in a frame) and the tick phase that advances the
// simulation after it.
#pragma once

void drawPhase();
void tickPhase();

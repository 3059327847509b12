// The core for a fixed number of frames at a fixed 60 Hz step against the no-op GL, for counting
// instructions under callgrind. The set-up (initScene, which decodes the three data files) runs
// before the count starts; the frames run between callgrind's start and stop of
// instrumentation, so only they are counted. The run is the same on every machine and every
// time: no clock is read and the random sequence starts from its state at load.
//
//   valgrind --tool=callgrind --instr-atstart=no kestrune-frame-driver [FRAMES] (default 600)
//
// It runs in data/ (KESTRUNE_DATA_DIR) so that the textures load as in the real program.
// Outside valgrind the client requests do nothing. The silent host services are linked in, so
// the count is the core's and the no-op GL's alone.
#include "core/host.h"
#include "scene/scene.h"
#include "tests/support/recording_gl.h"

#include <valgrind/callgrind.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames <= 0 || chdir(KESTRUNE_DATA_DIR) != 0) {
        std::fprintf(stderr, "usage: kestrune-frame-driver [FRAMES > 0], with %s present\n",
                     KESTRUNE_DATA_DIR);
        return 2;
    }
    recgl::reset();
    recgl::setRecording(false);
    windowWidth = 640;
    windowHeight = 480;
    initScene();

    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i) {
        frameDelta = 1.0f / 60.0f;
        elapsedSeconds += frameDelta;
        renderFrame();
    }
    CALLGRIND_STOP_INSTRUMENTATION;

    shutdownScene();
    std::printf("%d frames\n", frames);
    return 0;
}

// The scenes of scenes.inc on desktop GL 1.1 and GLU.
#include "tests/gl11/scenes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace desktop_gl {
#include "tests/gl11/scenes.inc"
} // namespace desktop_gl

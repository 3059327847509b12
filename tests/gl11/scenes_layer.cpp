// The scenes of scenes.inc through the GL 1.1 layer.
#include "tests/gl11/scenes.h"

#include "gl11/gl.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace layer_gl {
#include "tests/gl11/scenes.inc"
} // namespace layer_gl

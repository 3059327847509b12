// A fixture for the layer check: an effect that reaches up into the scene and a host, and
// includes a platform header.
#include "effects/arc.h"
#include "scene/scene_objects.h"
#include "host/host_kit.h"

#include <SDL.h>

// The picture's shape, apart from the size change: only a host whose picture follows its window
// (the page) links this, and with it the scene's projection.
#include "host/host_kit.h"

#include "scene/scene.h"

void setProjectionAspect(int width, int height) {
    setProjection(width, height);
}

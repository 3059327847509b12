// The viewport step of a size change; needs the rendering context current.
#include "host/viewport.h"

#include "scene/opengl.h"

void resizeViewport(int width, int height) {
    glViewport(0, 0, width, height != 0 ? height : 1);
}

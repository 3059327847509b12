/*
 * Stores the client size unchanged but clamps the viewport: 640 by 0 gives a 640 by 1 viewport.
 */
#include "host/host_kit.h"

#include "core/host.h"
#include "core/opengl.h"

void clientSizeChanged(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    resizeViewport(width, height);
}

void resizeViewport(int width, int height) {
    glViewport(0, 0, width, height != 0 ? height : 1);
}

// A size change of the client area, shared by every windowed host.
#pragma once

// Stores the client size in windowWidth and windowHeight (a 0 kept as it is) and sets the
// viewport with resizeViewport. Needs the rendering context current. Every host calls this for
// every size it learns of, the first included.
void clientSizeChanged(int width, int height);

// Sets the GL viewport to the client size. A height of 0 (a minimised window) becomes 1, so the
// viewport stays valid. The projection is not touched: it keeps the aspect ratio of the size at
// start-up.
void resizeViewport(int width, int height);

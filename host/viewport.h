// The viewport step of a size change, shared by every windowed host.
#pragma once

// Sets the GL viewport to the client size. A height of 0 (a minimised window) becomes 1, so the
// viewport stays valid; the caller stores the size itself, with the 0 kept. The projection is
// not touched: it keeps the aspect ratio of the size at start-up.
void resizeViewport(int width, int height);

// The reflective floor: a textured square at y = 0, alpha-blended over the mirror image.
#pragma once

// Binds floorTexture and draws the 4.5 x 4.5 square under (GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA). The caller has blending on and depth writes off.
void drawFloor();

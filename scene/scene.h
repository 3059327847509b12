// The scene's set-up, its frame driver and its shutdown hook, called by the hosts.
#pragma once

// GL state, projection and camera, then the textures, the arc and the sound. Needs the
// rendering context current. Returns true.
bool initScene();
// The perspective for a picture of WIDTH x HEIGHT (55 degrees high, depth 1 to 20), leaving the
// modelview matrix current. initScene sets it once from the size at start-up; the camera's
// modelview is not touched.
void setProjection(int width, int height);
// The same with another vertical field of view, in degrees (the page's portrait shapes).
void setProjection(int width, int height, double fieldOfViewDegrees);
// One frame: caption, clear, camera sway and spin, draw phase, tick phase.
void renderFrame();
// The counterpart of initScene; the scene objects go with their destructors.
void shutdownScene();

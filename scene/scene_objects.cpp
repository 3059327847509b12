// C++ orders static construction only within one file, so the five scene objects live here,
// in their construction order.
#include "scene/scene_objects.h"

Texture floorTexture;
Texture environmentTexture;
Texture sparkTexture;

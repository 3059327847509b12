// C++ orders static construction only within one file, so the five scene objects live here,
// in their construction order. The emitters' 96 random draws must come before the arc's
// seeding, which every later draw of the run depends on.
#include "scene/scene_objects.h"

Texture floorTexture;
Texture environmentTexture;
Texture sparkTexture;
SparkEmitter leftSparks(sparksPerEmitter);
SparkEmitter rightSparks(sparksPerEmitter);

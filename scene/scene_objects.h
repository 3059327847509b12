// The static scene objects, defined together in scene_objects.cpp so that they are built in
// this order: the three textures, then the two emitters (whose random draws come first).
#pragma once

#include "effects/spark_emitter.h"
#include "textures/texture.h"

extern Texture floorTexture;
extern Texture environmentTexture;
extern Texture sparkTexture;

inline constexpr int sparksPerEmitter = 48;
extern SparkEmitter leftSparks;
extern SparkEmitter rightSparks;

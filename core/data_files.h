// The effect's four data files, by the names every program opens them by: bare names, from the
// current folder. This is the one list in the sources; cmake/DataFiles.cmake is the build's,
// and the portable tests hold the two to the same names.
#pragma once

// The floor's brushed metal, the horns' environment map and the spark sprite.
inline constexpr const char* floorTextureFile = "metal2.jpg";
inline constexpr const char* environmentTextureFile = "envmap.jpg";
inline constexpr const char* sparkTextureFile = "lens.jpg";
// The sound loop.
inline constexpr const char* soundLoopFile = "zintloop.wav";

// The three pictures, in the order the scene loads them.
inline constexpr const char* const textureFiles[] = {floorTextureFile, environmentTextureFile,
                                                     sparkTextureFile};
// All four, the pictures first: what a data folder holds.
inline constexpr const char* const dataFiles[] = {floorTextureFile, environmentTextureFile,
                                                  sparkTextureFile, soundLoopFile};

// A fixed number of sparks that spray from an anchor, fall onto the floor plane, slide along it
// and fade from white through their own colour to black, then spray again.
#pragma once

#include <memory>

class SparkEmitter {
  public:
    // Allocates the per-spark arrays once and gives each spark a random negative age (one
    // frand per spark, in index order), which staggers the first spawns.
    explicit SparkEmitter(int sparkCount);
    virtual ~SparkEmitter();
    SparkEmitter(const SparkEmitter&) = delete;
    SparkEmitter& operator=(const SparkEmitter&) = delete;

    // Both apply to later spawns only; sparks in flight keep theirs.
    void setAnchor(float x, float y, float z);
    void setDrift(float x, float y, float z);

    // Ages every spark by dt and respawns, once, each one now strictly older than its life.
    void update(float dt);
    // One camera-facing textured square per live spark. The caller binds the texture and sets
    // blending and depth state; the modelview matrix is left as found.
    void draw() const;

    // The state is open: the scene and its tests read and set single sparks directly.
    int count;
    float startColour[3] = {1.0f, 1.0f, 1.0f};
    float endColour[3] = {0.0f, 0.0f, 0.0f};
    float anchor[3] = {0.0f, 0.0f, 0.0f};
    float drift[3] = {0.0f, 0.0f, 0.0f};
    // One array per attribute, allocated in this order. Spawn point and velocity are set at
    // the first spawn; life 0 marks a spark that has never spawned.
    std::unique_ptr<float[]> spawnX, spawnY, spawnZ;
    std::unique_ptr<float[]> velocityX, velocityY, velocityZ;
    std::unique_ptr<float[]> life, age;
    std::unique_ptr<float[]> red, green, blue;

  private:
    void respawn(int i);
};

// The SDL sound gives back what it took to play the loop: the samples it loaded and the audio
// device it opened, counted through SDL's own allocations. SDL's dummy driver plays the loop in
// real time on SDL's audio thread, with no device and nothing heard.
#include "core/host.h"
#include "host/sound_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SdlSound : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::current_path(KESTRUNE_DATA_DIR); // the loop is opened by bare name
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        // The test holds the audio subsystem itself, so what SDL keeps for the subsystem stays
        // out of the count.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

} // namespace

TEST_F(SdlSound, CloseGivesBackTheSamplesAndTheDeviceAndALaterPlayOpensAgain) {
    const int before = SDL_GetNumAllocations();
    for (int round = 1; round <= 2; ++round) {
        platform::playSoundLoop();
        ASSERT_GT(SDL_GetNumAllocations(), before) << "the loop did not open, round " << round;
        closeSoundLoop();
        EXPECT_EQ(SDL_GetNumAllocations(), before) << "still held after closing, round " << round;
    }
}

#pragma once
// The game's sounds and music, made in code: nothing recorded ships with the game. Each clip is
// synthesised the first time it is asked for and kept for the run; the same name always gives the same
// samples. Scenes refer to them as assets by name:
//   effects  "Audio/engine" (loop), "Audio/click", "Audio/coin", "Audio/woodBreak", "Audio/blast",
//            "Audio/checkpoint", "Audio/nitro", "Audio/brake", "Audio/fan" (loop), "Audio/reward",
//            "Audio/fail"
//   music    "Music/menu", "Music/drive", "Music/complete" (all loop seamlessly)
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioClip;
}

namespace engine::synth {

// Synthesised sounds carry little above 10 kHz: 22.05 kHz keeps them whole at half the memory.
inline constexpr int kSampleRate = 22050;
inline constexpr int kMusicRate = 22050;

const std::vector<std::string>& clipNames();
bool isClipName(std::string_view name);

// The clip, made on first use (thread-safe; a clip being made by prewarm() is waited for). Null for a
// name that is not one of clipNames().
std::shared_ptr<AudioClip> clip(std::string_view name);

// Makes the clip anew, bypassing the cache (tests check that making it twice gives the same samples).
std::shared_ptr<AudioClip> synthesize(std::string_view name);

// Makes every clip on worker threads (each music piece on its own), so the game's first sound does
// not wait. Returns at once.
void prewarm();
// True while prewarm()'s workers have still to make `name`: asking for it now may wait for them (a
// music piece takes about a tenth of a second). False without prewarm(), and once it is made.
bool stillMaking(std::string_view name);
// Waits for prewarm() to finish (tests, benchmarks).
void waitForPrewarm();

// Makes the asset registry's AudioClip loader answer these names, so a scene field naming "Audio/coin"
// gets the clip when it is resolved (then kept in the registry). Idempotent.
void registerSynthClips();

} // namespace engine::synth

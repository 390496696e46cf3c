/*
 * Starts a random track level from outside the current mode and notes where the regular
 * progression continues. GiveSurpriseLevel writes lastEnv, lastMode and lastLevel first and then
 * draws; StartSurpriseLevelNow overwrites the current mode, world and level and loads the gameplay
 * scene. The order matters, because the notes are worked out from the values that the start
 * replaces.
 */
#include "game/modes/set_surprise_level.hpp"

#include "engine/io/resources.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

Ref<SetSurpriseLevel> SetSurpriseLevel::Instance;

void SetSurpriseLevel::awake() { Instance = this; }

void SetSurpriseLevel::onDestroy() {
    // A newer object may have taken Instance in its awake, and its entry must stay.
    if (Instance.get() == this) Instance.reset();
}

// Going by the blocks of ten in modeAndWorldOf, each range leaves out the mode's own levels:
// Jungle owns 20 to 29 and draws from 30 up, SciFi owns 40 up and draws below 40. On false the
// outputs are left as they were.
bool SetSurpriseLevel::drawRange(int mode, int& first, int& end) {
    switch (mode) {
    case Mode::Ramp: first = 10, end = 49; return true;
    case Mode::Dragon: first = 20, end = 49; return true;
    case Mode::Jungle: first = 30, end = 49; return true;
    case Mode::Stunt: first = 40, end = 49; return true;
    case Mode::SciFi: first = 0, end = 39; return true;
    default: return false;
    }
}

void SetSurpriseLevel::modeAndWorldOf(int level, int& mode, int& world) {
    if (level < 10) mode = Mode::Ramp, world = World::City;
    else if (level < 20) mode = Mode::Dragon, world = World::Desert;
    else if (level < 30) mode = Mode::Jungle, world = World::Jungle;
    else if (level < 40) mode = Mode::Stunt, world = World::Stunt;
    else mode = Mode::SciFi, world = World::SciFi;
}

void SetSurpriseLevel::GiveSurpriseLevel() {
    const int mode = DataStorage::Current_Mode();
    int first = 0, end = 0;
    if (!drawRange(mode, first, end)) {
        Log::info("SetSurpriseLevel: no surprise level in mode " + std::to_string(mode));
        return;
    }
    // Where the regular progression goes on: a mode's last level leads into the next mode's world.
    const int L = DataStorage::current_level();
    const int env = DataStorage::Current_Env();
    switch (L) {
    case 9: DataStorage::lastEnv = 1; break;
    case 19: DataStorage::lastEnv = 4; break;
    case 29: DataStorage::lastEnv = 5; break;
    case 39: DataStorage::lastEnv = 6; break;
    default: DataStorage::lastEnv = env; break;
    }
    // The end of a block of ten: level 19 is followed by 20 in mode + 1, so the modes' numbers
    // must follow each other in level order. Level 49 has no successor and stays 49.
    if (L == 9 || L == 19 || L == 29 || L == 39) {
        DataStorage::lastMode = mode + 1;
        DataStorage::lastLevel = L + 1;
    } else {
        DataStorage::lastMode = mode;
        DataStorage::lastLevel = L == 49 ? 49 : L + 1;
    }
    RandomNumber = Random::range(first, end);
    StartSurpriseLevelNow(RandomNumber);
}

void SetSurpriseLevel::StartSurpriseLevelNow(int No) {
    // Checked before any state changes, so a refused number leaves the current level and mode as
    // they were.
    if (!Levels::isTrack(No)) {
        Log::error("SetSurpriseLevel: " + std::to_string(No) + " is not a track level (0.." +
                   std::to_string(Levels::kTrackCount - 1) + "); nothing started");
        return;
    }
    int mode = 0, world = 0;
    modeAndWorldOf(No, mode, world);
    DataStorage::Current_Mode(mode);
    DataStorage::Current_Env(world);
    DataStorage::SurpriseLevel = true;
    DataStorage::current_level(No);
    stopAllRoutines();
    // The time scale is global: a start from a paused game would otherwise carry the pause into
    // the new scene.
    Time::setTimeScale(1);
    Resources::clearCache();   // the templates of this run are not needed by the next
    SceneManager::loadScene(Scenes::kGamePlay);
}

void SetSurpriseLevel::reflect(TypeInfo<SetSurpriseLevel>& t) {
    using S = SetSurpriseLevel;
    t.staticField("Instance", &S::Instance);
    t.field("RandomNumber", &S::RandomNumber)
        .method("GiveSurpriseLevel", &S::GiveSurpriseLevel)
        .method("StartSurpriseLevelNow", &S::StartSurpriseLevelNow);
}

} // namespace game

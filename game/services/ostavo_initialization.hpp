#pragma once
// The analytics wrapper: every screen logs its events here, by name and without parameters. Events are
// written only once the analytics service has answered that it is available; until then, and for the
// whole run if it never is, they are dropped. When it becomes available the remote configuration is
// fetched once, with the game's defaults standing for anything the file does not give.
//
// The event catalogue below is the complete list of events the game logs.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class OstavoInitialization : public Behaviour {
public:
    // Remote configuration keys and the game's defaults for them.
    static constexpr const char* kModeSelectionKey = "ModeSelection";
    static constexpr int kModeSelectionDefault = 2;
    static constexpr const char* kCrossPromotionKey = "CrossPromotion";
    static constexpr bool kCrossPromotionDefault = false;

    // The wrapper of this run, or null.
    static OstavoInitialization* instance();
    // The analytics service answered that it is available.
    static bool isReady() { return ready_; }

    void start() override;
    void onDestroy() override;

    // Logs the event `info` when ready; drops it otherwise.
    static void LogEvent(const std::string& info);

    // ---- the event catalogue; numbers are written in plain decimal ----
    static void LevelStart(int level);            // "Level_Start_No_" + (level + 1)
    static void LevelCutScene(int level);         // "Level_" + level + "_CutScene"
    static void ModeCutScene(int mode);           // "Mode_" + mode + "_CutScene"
    static void LevelComplete(int level);         // "Level_Complete_No_" + level
    static void LevelFail(int level);             // "Level_Fail_No_" + level
    static void FreeModeStart(int mode);          // "FreeMode" + mode
    static void DerbiModeStart(int mode);         // "DerbiMode" + mode
    static void MultiPlayerModeStart(int pvpLevel);   // "MultiPlayerMode_" + PVP level
    static void PvpLevelStart(int pvpLevel);      // "PVP_Lvl" + PVP level + "Start"
    static void PvpLevelWin(int pvpLevel);        // "PVP_Lvl" + PVP level + "Win"
    static void PvpLevelFail(int pvpLevel);       // "PVP_Lvl" + PVP level + "Fail"
    static void EnterDerbiMode();                 // "Enter_in_Derbi_Mode"
    static void SuperCarMode();                   // "SuperCarMode"
    static void StuntCarMode();                   // "StuntCarMode"
    static void FreeModeAdWatched();              // "FreeMode_Ad_Watched"
    static void FreeModeGemAcquired();            // "FreeMode_Gem_Acquired"
    static void TotalFreemodeGemsAcquired(int count);   // "TotalFreemode_Gems_Acquired" + count
    // "TotalFreemode_GameTime_" + whole minutes played (0 to 8, longer runs count as 8) + "Mins"
    static void TotalFreemodeGameTime(float seconds);
    static void TotalAdsWatched(int count);       // "Total_AdsWatched" + count

    // ---- remote configuration (defaults until fetched) ----
    static int RemoteModeSelection();
    static bool RemoteCrossPromotion();

    static void reflect(TypeInfo<OstavoInitialization>& t);

private:
    Routine CheckDependencies();
    void becomeReady();

    static Ref<OstavoInitialization> instance_;
    static bool ready_;
};

} // namespace game

#pragma once
// The game's single access point to the preference store, and the run fields that carry choices and
// the state of the current run from one scene to the next. Every accessor reads or writes its key on
// each call (no caching), so two scenes never disagree about a value.
//
// Paired operations are overloads: the form with a value writes, the form without reads.
#include <string>

#include "engine/core/behaviour.hpp"
#include "game/common/numbering.hpp"

namespace game {

using namespace engine;

class DataStorage : public Behaviour {
public:
    // ---- run fields: start empty, never persisted ----
    static Ref<DataStorage> instance;   // the store object kept for the whole run
    static int count_stop;
    static bool level_complete;
    static bool PvP_level_complete;
    static bool Level_Fail;
    static bool is_video_watch;
    static bool IsPause;
    static bool InBrakezone;
    static bool AutoBraking;
    static std::string sceneToBeLoadName;
    static std::string OpponentName;
    static int CurrentCarToPlay;
    static int LastMenuSelectedCar;
    static bool SurpriseLevel;
    static int lastEnv, lastMode, lastLevel;
    static bool SuperHeroMode;
    static bool MultiPlayerMode;
    static bool EnemyWinn;
    static bool OpenAd;
    static float PlayerHealth;
    static bool Temp;

    // The level being played or about to be played (absolute number) and the vehicle driven next.
    static int current_level() { return name1; }
    static void current_level(int value) { name1 = value; }
    static void CurrentLevel(int value) { name1 = value; }
    static int current_vehicle() { return name2; }
    static void current_vehicle(int value) { name2 = value; }

    // ---- properties backed by a key ----
    static int Current_Mode();
    static void Current_Mode(int value);
    static int Current_Env();
    static void Current_Env(int value);
    static int CurrentVehicle();
    static void CurrentVehicle(int value);
    static int current_MultiLVl();
    static void current_MultiLVl(int value);
    static int CurrentSuperMode();
    static void CurrentSuperMode(int value);
    static int CurrentSuperCar();
    static void CurrentSuperCar(int value);
    static int SuperCar1Charcter();
    static void SuperCar1Charcter(int value);
    static int SuperCar2Charcter();
    static void SuperCar2Charcter(int value);
    static int SuperCar3Charcter();
    static void SuperCar3Charcter(int value);
    static int SuperCar4Charcter();
    static void SuperCar4Charcter(int value);

    // ---- accessors ----
    static void Cash(int value);
    static int Cash();
    static void Level(int level);
    static int Level();
    static void SoundVolume(float value);
    static float SoundVolume();
    static void MusicVolume(float value);
    static float MusicVolume();
    static void Rating(int value);
    static void DrivingSelection(int value);
    static int DrivingSelection();

    static void SetHowMuchLevelsUnlocked_Ramps(int level);
    static int GetHowMuchLevelsUnlocked_Ramps();
    static void SetHowMuchLevelsUnlocked_Dragon(int level);
    static int GetHowMuchLevelsUnlocked_Dragon();
    static void SetHowMuchLevelsUnlocked_Jungle(int level);
    static int GetHowMuchLevelsUnlocked_Jungle();
    static void SetHowMuchLevelsUnlocked_Stunt(int level);
    static int GetHowMuchLevelsUnlocked_Stunt();
    static void SetHowMuchLevelsUnlocked_Scifi(int level);
    static int GetHowMuchLevelsUnlocked_Scifi();
    // Derby levels end at 59: larger values leave the counter as it was.
    static void SetHowMuchLevelsUnlocked_Derbi(int level);
    static int GetHowMuchLevelsUnlocked_Derbi();
    static void SetTotalLvlUnlocked(int count);
    static int GetTotalLvlUnlocked();

    // The number in the key is the mode plus one; mode 6 (free mode) has no availability key.
    static void Mode1Availability(int value);
    static int Mode1Availability();
    static void Mode2Availability(int value);
    static int Mode2Availability();
    static void Mode3Availability(int value);
    static int Mode3Availability();
    static void Mode4Availability(int value);
    static int Mode4Availability();
    static void Mode5Availability(int value);
    static int Mode5Availability();
    static void Mode7Availability(int value);
    static int Mode7Availability();

    static void VehicleStatus(int car_number, int value);
    static int VehicleStatus(int car_number);
    static void UpgradeStatus(int car_number, int value);
    static int UpgradeStatus(int car_number);
    static void Stars(int level_number, int count);
    static int Stars(int level_number);

    // Owns the garage's twelve vehicles, 0 to 11.
    static void UnlockVehicles();
    // Stores the flag, then owns every garage vehicle whatever the flag says.
    static void UnlockAllVehicles(int value);
    static int UnlockAllVehicles();

    // Clears the run flags before a run starts.
    static void ResetAll();

    // ---- for the game's own code (not reflected) ----
    // A key without an accessor of its own ("NewWorld2", "Mode0CutScene", ...): 0 until written.
    static int getInt(const std::string& key, int fallback = 0);
    static void setInt(const std::string& key, int value);
    static bool hasKey(const std::string& key);
    // The level counter of a track mode or the derby ("HowMuchLevelsUnlocked…"); -1 for other modes.
    static int levelCounter(int mode);
    static void setLevelCounter(int mode, int value);   // other modes: nothing
    // The availability flag of a track mode or the derby ("Mode{m+1}Availability"); others: nothing.
    static void modeAvailability(int mode, int value);

    // Every field that carries a run from scene to scene back at its start-of-program value: this
    // class's run fields and those of the screens and modes, which add their own reset with
    // addRunFieldReset when their types are registered. For a process that plays many runs (tests,
    // benchmarks); the game itself starts each program with them fresh.
    static void resetRunFields();
    static void addRunFieldReset(void (*reset)());

    // Garage vehicles are numbered 0 to kGarageVehicles - 1.
    static constexpr int kGarageVehicles = Vehicles::kGarageCount;
    static constexpr int kDerbyLevelEnd = Levels::kDerbyLast + 1;

    // The creation step: the first store object becomes `instance` and survives scene loads, a later
    // one destroys itself; every creation resets both volumes to 0.5 and owns vehicle 0.
    void awake() override;

    static void reflect(TypeInfo<DataStorage>& t);

private:
    static int name1;
    static int name2;
};

} // namespace game

/*
 * Keeps the game's progress in the current preference store and the state of one run in static
 * fields. Each keyed accessor is a thin function that names its key and goes through readInt,
 * writeInt, readFloat or writeFloat, which look the store up on every call. The mode functions
 * pick the right accessor from a mode number, so rules such as the derby limit hold there too. Run
 * fields live in memory alone: ResetAll prepares a few before a run, while resetRunFields puts
 * them back to program start and then runs the resets other types registered.
 */
#include "game/progress/data_storage.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"

namespace game {

Ref<DataStorage> DataStorage::instance;
// From here down these are the start-of-program values that resetRunFields restores by hand, so a
// field added here also needs a line there, and one in reflect if it is to be reachable by name.
int DataStorage::count_stop = 0;
bool DataStorage::level_complete = false;
bool DataStorage::PvP_level_complete = false;
bool DataStorage::Level_Fail = false;
bool DataStorage::is_video_watch = false;
bool DataStorage::IsPause = false;
bool DataStorage::InBrakezone = false;
bool DataStorage::AutoBraking = false;
std::string DataStorage::sceneToBeLoadName;
std::string DataStorage::OpponentName;
int DataStorage::CurrentCarToPlay = 0;
int DataStorage::LastMenuSelectedCar = 0;
bool DataStorage::SurpriseLevel = false;
int DataStorage::lastEnv = 0;
int DataStorage::lastMode = 0;
int DataStorage::lastLevel = 0;
bool DataStorage::SuperHeroMode = false;
bool DataStorage::MultiPlayerMode = false;
bool DataStorage::EnemyWinn = false;
bool DataStorage::OpenAd = false;
float DataStorage::PlayerHealth = 0.0f;
bool DataStorage::Temp = false;
// name1 backs current_level() and CurrentLevel(int), name2 backs current_vehicle(). They are not
// saved, unlike the similarly named CurrentVehicle(), which goes to the store under its own key.
int DataStorage::name1 = 0;
int DataStorage::name2 = 0;

namespace {

// Without a store (a tool or a test that set none) reads give the defaults and writes are dropped;
// saying so once is enough to find the cause.
PreferenceStore* store() {
    // The store is asked for on every call rather than remembered, so one that is opened or
    // replaced later is used from the next access on. The warned flag lasts for the whole process:
    // after the first message a missing store stays silent.
    PreferenceStore* s = PreferenceStore::current();
    static bool warned = false;
    if (!s && !warned) {
        warned = true;
        Log::error("DataStorage: no preference store is open; progress is neither read nor saved");
    }
    return s;
}

int readInt(const std::string& key) {
    PreferenceStore* s = store();
    return s ? s->getInt(key) : 0;
}
void writeInt(const std::string& key, int value) {
    if (PreferenceStore* s = store()) s->setInt(key, value);
}
float readFloat(const std::string& key) {
    PreferenceStore* s = store();
    return s ? s->getFloat(key) : 0.0f;
}
void writeFloat(const std::string& key, float value) {
    if (PreferenceStore* s = store()) s->setFloat(key, value);
}

// "Bus 11", "upgrade 3", "Stars 7": prefix and the number in decimal without leading zeros.
std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

} // namespace

// The key strings are the save format. Renaming one makes progress already saved under the old
// name unreachable, and getter and setter must spell it the same way. The spelling need not follow
// the method: current_MultiLVl uses "CurrentMultiLvl".
int DataStorage::Current_Mode() { return readInt("CurrentMode"); }
void DataStorage::Current_Mode(int v) { writeInt("CurrentMode", v); }
int DataStorage::Current_Env() { return readInt("CurrentEnv"); }
void DataStorage::Current_Env(int v) { writeInt("CurrentEnv", v); }
int DataStorage::CurrentVehicle() { return readInt("CurrentVehicle"); }
void DataStorage::CurrentVehicle(int v) { writeInt("CurrentVehicle", v); }
int DataStorage::current_MultiLVl() { return readInt("CurrentMultiLvl"); }
void DataStorage::current_MultiLVl(int v) { writeInt("CurrentMultiLvl", v); }
int DataStorage::CurrentSuperMode() { return readInt("CurrentSuperMode"); }
void DataStorage::CurrentSuperMode(int v) { writeInt("CurrentSuperMode", v); }
int DataStorage::CurrentSuperCar() { return readInt("CurrentSuperCar"); }
void DataStorage::CurrentSuperCar(int v) { writeInt("CurrentSuperCar", v); }
int DataStorage::SuperCar1Charcter() { return readInt("SuperCar1Charcter"); }
void DataStorage::SuperCar1Charcter(int v) { writeInt("SuperCar1Charcter", v); }
int DataStorage::SuperCar2Charcter() { return readInt("SuperCar2Charcter"); }
void DataStorage::SuperCar2Charcter(int v) { writeInt("SuperCar2Charcter", v); }
int DataStorage::SuperCar3Charcter() { return readInt("SuperCar3Charcter"); }
void DataStorage::SuperCar3Charcter(int v) { writeInt("SuperCar3Charcter", v); }
int DataStorage::SuperCar4Charcter() { return readInt("SuperCar4Charcter"); }
void DataStorage::SuperCar4Charcter(int v) { writeInt("SuperCar4Charcter", v); }

// Writing replaces the balance instead of adding to it. Paying out 500 therefore takes Cash(Cash()
// + 500), a separate read and write.
void DataStorage::Cash(int v) { writeInt("Cash", v); }
int DataStorage::Cash() { return readInt("Cash"); }
void DataStorage::Level(int level) { writeInt("Level", level); }
int DataStorage::Level() { return readInt("Level"); }
void DataStorage::SoundVolume(float v) { writeFloat("Sound", v); }
float DataStorage::SoundVolume() { return readFloat("Sound"); }
void DataStorage::MusicVolume(float v) { writeFloat("Music", v); }
float DataStorage::MusicVolume() { return readFloat("Music"); }
void DataStorage::Rating(int v) { writeInt("Rate_Us", v); }
void DataStorage::DrivingSelection(int v) { writeInt("DrivingInput", v); }
int DataStorage::DrivingSelection() { return readInt("DrivingInput"); }

// The ramp counter's key has no mode suffix, unlike the other five. A suffix added for symmetry
// would make saved ramp progress read as 0.
void DataStorage::SetHowMuchLevelsUnlocked_Ramps(int l) { writeInt("HowMuchLevelsUnlocked", l); }
int DataStorage::GetHowMuchLevelsUnlocked_Ramps() { return readInt("HowMuchLevelsUnlocked"); }
void DataStorage::SetHowMuchLevelsUnlocked_Dragon(int l) { writeInt("HowMuchLevelsUnlocked_Dragon", l); }
int DataStorage::GetHowMuchLevelsUnlocked_Dragon() { return readInt("HowMuchLevelsUnlocked_Dragon"); }
void DataStorage::SetHowMuchLevelsUnlocked_Jungle(int l) { writeInt("HowMuchLevelsUnlocked_Jungle", l); }
int DataStorage::GetHowMuchLevelsUnlocked_Jungle() { return readInt("HowMuchLevelsUnlocked_Jungle"); }
void DataStorage::SetHowMuchLevelsUnlocked_Stunt(int l) { writeInt("HowMuchLevelsUnlocked_Stunt", l); }
int DataStorage::GetHowMuchLevelsUnlocked_Stunt() { return readInt("HowMuchLevelsUnlocked_Stunt"); }
void DataStorage::SetHowMuchLevelsUnlocked_Scifi(int l) { writeInt("HowMuchLevelsUnlocked_Scifi", l); }
int DataStorage::GetHowMuchLevelsUnlocked_Scifi() { return readInt("HowMuchLevelsUnlocked_Scifi"); }
void DataStorage::SetHowMuchLevelsUnlocked_Derbi(int l) {
    // The bound is exclusive: with the last derby level at 59, kDerbyLevelEnd is 60, so 59 is
    // stored while 60 is dropped and the old counter stays. A caller can thus pass the next level
    // after the last one without a test of its own.
    if (l < kDerbyLevelEnd) writeInt("HowMuchLevelsUnlocked_Derbi", l);
}
int DataStorage::GetHowMuchLevelsUnlocked_Derbi() { return readInt("HowMuchLevelsUnlocked_Derbi"); }
void DataStorage::SetTotalLvlUnlocked(int n) { writeInt("TotalLvlUnlocked", n); }
int DataStorage::GetTotalLvlUnlocked() { return readInt("TotalLvlUnlocked"); }

void DataStorage::Mode1Availability(int v) { writeInt("Mode1Availability", v); }
int DataStorage::Mode1Availability() { return readInt("Mode1Availability"); }
void DataStorage::Mode2Availability(int v) { writeInt("Mode2Availability", v); }
int DataStorage::Mode2Availability() { return readInt("Mode2Availability"); }
void DataStorage::Mode3Availability(int v) { writeInt("Mode3Availability", v); }
int DataStorage::Mode3Availability() { return readInt("Mode3Availability"); }
void DataStorage::Mode4Availability(int v) { writeInt("Mode4Availability", v); }
int DataStorage::Mode4Availability() { return readInt("Mode4Availability"); }
void DataStorage::Mode5Availability(int v) { writeInt("Mode5Availability", v); }
int DataStorage::Mode5Availability() { return readInt("Mode5Availability"); }
void DataStorage::Mode7Availability(int v) { writeInt("Mode7Availability", v); }
int DataStorage::Mode7Availability() { return readInt("Mode7Availability"); }

// Each car or level has a key of its own, built by numbered: car 0 uses "Bus 0" and "upgrade 0",
// level 20 uses "Stars 20". The space belongs to the prefix, and the number is not checked against
// the garage size.
void DataStorage::VehicleStatus(int car, int v) { writeInt(numbered("Bus ", car), v); }
int DataStorage::VehicleStatus(int car) { return readInt(numbered("Bus ", car)); }
void DataStorage::UpgradeStatus(int car, int v) { writeInt(numbered("upgrade ", car), v); }
int DataStorage::UpgradeStatus(int car) { return readInt(numbered("upgrade ", car)); }
void DataStorage::Stars(int level, int count) { writeInt(numbered("Stars ", level), count); }
int DataStorage::Stars(int level) { return readInt(numbered("Stars ", level)); }

void DataStorage::UnlockVehicles() {
    for (int i = 0; i < kGarageVehicles; ++i) VehicleStatus(i, 1);
}

void DataStorage::UnlockAllVehicles(int v) {
    // The flag and the ownership entries are separate keys. The getter reads the flag alone, so
    // whether a given car is owned has to be asked of VehicleStatus.
    writeInt("UnlockVehicles", v);
    UnlockVehicles();
}
int DataStorage::UnlockAllVehicles() { return readInt("UnlockVehicles"); }

void DataStorage::ResetAll() {
    // Sets just these six fields, with AutoBraking the one switched on. The chosen level and
    // vehicle, the PVP result, PlayerHealth and the surprise level's return point keep their
    // values, so whatever starts the run must have them right already.
    level_complete = false;
    Level_Fail = false;
    IsPause = false;
    InBrakezone = false;
    count_stop = 0;
    AutoBraking = true;
}

int DataStorage::getInt(const std::string& key, int fallback) {
    PreferenceStore* s = store();
    return s ? s->getInt(key, fallback) : fallback;
}
bool DataStorage::hasKey(const std::string& key) {
    // Tells a key that was written with 0 from one never written, which readInt cannot. Without a
    // store the answer is false.
    PreferenceStore* s = store();
    return s && s->hasKey(key);
}
void DataStorage::setInt(const std::string& key, int value) { writeInt(key, value); }

int DataStorage::levelCounter(int mode) {
    switch (mode) {
    case Mode::Ramp: return GetHowMuchLevelsUnlocked_Ramps();
    case Mode::Dragon: return GetHowMuchLevelsUnlocked_Dragon();
    case Mode::Jungle: return GetHowMuchLevelsUnlocked_Jungle();
    case Mode::Stunt: return GetHowMuchLevelsUnlocked_Stunt();
    case Mode::SciFi: return GetHowMuchLevelsUnlocked_Scifi();
    case Mode::Derby: return GetHowMuchLevelsUnlocked_Derbi();
    // Kept apart from 0, which is what a counter that was never written gives, so a caller can
    // recognise a mode without a counter.
    default: return -1;
    }
}

// Mirrors levelCounter case by case; a new mode with a counter needs an entry in both. The derby
// goes through its own setter and keeps its limit, so setLevelCounter(Mode::Derby, 60) changes
// nothing.
void DataStorage::setLevelCounter(int mode, int v) {
    switch (mode) {
    case Mode::Ramp: SetHowMuchLevelsUnlocked_Ramps(v); break;
    case Mode::Dragon: SetHowMuchLevelsUnlocked_Dragon(v); break;
    case Mode::Jungle: SetHowMuchLevelsUnlocked_Jungle(v); break;
    case Mode::Stunt: SetHowMuchLevelsUnlocked_Stunt(v); break;
    case Mode::SciFi: SetHowMuchLevelsUnlocked_Scifi(v); break;
    case Mode::Derby: SetHowMuchLevelsUnlocked_Derbi(v); break;
    default: break;
    }
}

void DataStorage::modeAvailability(int mode, int v) {
    switch (mode) {
    case Mode::Ramp: Mode1Availability(v); break;
    case Mode::Dragon: Mode2Availability(v); break;
    case Mode::Jungle: Mode3Availability(v); break;
    case Mode::Stunt: Mode4Availability(v); break;
    case Mode::SciFi: Mode5Availability(v); break;
    case Mode::Derby: Mode7Availability(v); break;
    default: break;
    }
}

namespace {
// The list lives inside the function so that it is built on first use. A type that registers its
// reset during static initialisation in another source file then finds it ready, whatever order
// the files are initialised in. It is returned by reference, so the callers share one list.
std::vector<void (*)()>& runFieldResets() {
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

void DataStorage::addRunFieldReset(void (*reset)()) {
    auto& r = runFieldResets();
    if (std::find(r.begin(), r.end(), reset) == r.end()) r.push_back(reset);
}

// Saved keys and instance are not touched. Unlike ResetAll, this leaves AutoBraking false and also
// forgets the chosen level and vehicle.
void DataStorage::resetRunFields() {
    count_stop = 0;
    level_complete = PvP_level_complete = Level_Fail = is_video_watch = IsPause = InBrakezone = AutoBraking = false;
    sceneToBeLoadName.clear();
    OpponentName.clear();
    CurrentCarToPlay = LastMenuSelectedCar = 0;
    SurpriseLevel = SuperHeroMode = MultiPlayerMode = EnemyWinn = OpenAd = Temp = false;
    lastEnv = lastMode = lastLevel = 0;
    PlayerHealth = 0;
    name1 = name2 = 0;
    // The registered resets run last, in the order they were added. None may call addRunFieldReset
    // with a new function: the push_back could move the vector's storage while this loop is
    // walking it.
    for (auto reset : runFieldResets()) reset();
}

void DataStorage::awake() {
    // The first object to wake claims instance; the get() comparison keeps that same object from
    // destroying itself if awake runs on it again.
    if (!instance) {
        instance = this;
        dontDestroyOnLoad(&gameObject());
    } else if (instance.get() != this) {
        destroy(&gameObject());
    }
    // Neither branch above returns, so these writes happen for a duplicate too. They replace the
    // volumes in the store: a saved 0.8 reads 0.5 after this.
    SoundVolume(0.5f);
    MusicVolume(0.5f);
    VehicleStatus(0, 1);
}

void DataStorage::reflect(TypeInfo<DataStorage>& t) {
    using IntGet = int (*)();
    using IntSet = void (*)(int);
    using FloatGet = float (*)();
    using FloatSet = void (*)(float);
    using Int2Set = void (*)(int, int);
    using Int1Get = int (*)(int);

    // Static fields are registered by address. name1 and name2 are left out here and exposed as
    // the properties current_level and current_vehicle below.
    t.staticField("instance", &instance)
        .staticField("count_stop", &count_stop)
        .staticField("level_complete", &level_complete)
        .staticField("PvP_level_complete", &PvP_level_complete)
        .staticField("Level_Fail", &Level_Fail)
        .staticField("is_video_watch", &is_video_watch)
        .staticField("IsPause", &IsPause)
        .staticField("InBrakezone", &InBrakezone)
        .staticField("AutoBraking", &AutoBraking)
        .staticField("sceneToBeLoadName", &sceneToBeLoadName)
        .staticField("OpponentName", &OpponentName)
        .staticField("CurrentCarToPlay", &CurrentCarToPlay)
        .staticField("LastMenuSelectedCar", &LastMenuSelectedCar)
        .staticField("SurpriseLevel", &SurpriseLevel)
        .staticField("lastEnv", &lastEnv)
        .staticField("lastMode", &lastMode)
        .staticField("lastLevel", &lastLevel)
        .staticField("SuperHeroMode", &SuperHeroMode)
        .staticField("MultiPlayerMode", &MultiPlayerMode)
        .staticField("EnemyWinn", &EnemyWinn)
        .staticField("OpenAd", &OpenAd)
        .staticField("PlayerHealth", &PlayerHealth)
        .staticField("Temp", &Temp);

    // Getter and setter share one name, so the address alone is ambiguous; the cast to IntGet or
    // IntSet selects the overload. current_level and current_vehicle work on memory, the rest on
    // the store.
    t.staticProperty("current_level", IntGet(&current_level), IntSet(&current_level))
        .staticProperty("current_vehicle", IntGet(&current_vehicle), IntSet(&current_vehicle))
        .staticProperty("Current_Mode", IntGet(&Current_Mode), IntSet(&Current_Mode))
        .staticProperty("Current_Env", IntGet(&Current_Env), IntSet(&Current_Env))
        .staticProperty("CurrentVehicle", IntGet(&CurrentVehicle), IntSet(&CurrentVehicle))
        .staticProperty("current_MultiLVl", IntGet(&current_MultiLVl), IntSet(&current_MultiLVl))
        .staticProperty("CurrentSuperMode", IntGet(&CurrentSuperMode), IntSet(&CurrentSuperMode))
        .staticProperty("CurrentSuperCar", IntGet(&CurrentSuperCar), IntSet(&CurrentSuperCar))
        .staticProperty("SuperCar1Charcter", IntGet(&SuperCar1Charcter), IntSet(&SuperCar1Charcter))
        .staticProperty("SuperCar2Charcter", IntGet(&SuperCar2Charcter), IntSet(&SuperCar2Charcter))
        .staticProperty("SuperCar3Charcter", IntGet(&SuperCar3Charcter), IntSet(&SuperCar3Charcter))
        .staticProperty("SuperCar4Charcter", IntGet(&SuperCar4Charcter), IntSet(&SuperCar4Charcter));

    // An overloaded pair is registered twice under one name, the casts telling the reading form
    // from the writing form. Int2Set and Int1Get do the same for the pairs that take a car or
    // level number first.
    t.staticMethod("CurrentLevel", IntSet(&CurrentLevel))
        .staticMethod("Cash", IntSet(&Cash))
        .staticMethod("Cash", IntGet(&Cash))
        .staticMethod("Level", IntSet(&Level))
        .staticMethod("Level", IntGet(&Level))
        .staticMethod("SoundVolume", FloatSet(&SoundVolume))
        .staticMethod("SoundVolume", FloatGet(&SoundVolume))
        .staticMethod("MusicVolume", FloatSet(&MusicVolume))
        .staticMethod("MusicVolume", FloatGet(&MusicVolume))
        .staticMethod("Rating", IntSet(&Rating))
        .staticMethod("DrivingSelection", IntSet(&DrivingSelection))
        .staticMethod("DrivingSelection", IntGet(&DrivingSelection))
        .staticMethod("SetHowMuchLevelsUnlocked_Ramps", &SetHowMuchLevelsUnlocked_Ramps)
        .staticMethod("GetHowMuchLevelsUnlocked_Ramps", &GetHowMuchLevelsUnlocked_Ramps)
        .staticMethod("SetHowMuchLevelsUnlocked_Dragon", &SetHowMuchLevelsUnlocked_Dragon)
        .staticMethod("GetHowMuchLevelsUnlocked_Dragon", &GetHowMuchLevelsUnlocked_Dragon)
        .staticMethod("SetHowMuchLevelsUnlocked_Jungle", &SetHowMuchLevelsUnlocked_Jungle)
        .staticMethod("GetHowMuchLevelsUnlocked_Jungle", &GetHowMuchLevelsUnlocked_Jungle)
        .staticMethod("SetHowMuchLevelsUnlocked_Stunt", &SetHowMuchLevelsUnlocked_Stunt)
        .staticMethod("GetHowMuchLevelsUnlocked_Stunt", &GetHowMuchLevelsUnlocked_Stunt)
        .staticMethod("SetHowMuchLevelsUnlocked_Scifi", &SetHowMuchLevelsUnlocked_Scifi)
        .staticMethod("GetHowMuchLevelsUnlocked_Scifi", &GetHowMuchLevelsUnlocked_Scifi)
        .staticMethod("SetHowMuchLevelsUnlocked_Derbi", &SetHowMuchLevelsUnlocked_Derbi)
        .staticMethod("GetHowMuchLevelsUnlocked_Derbi", &GetHowMuchLevelsUnlocked_Derbi)
        .staticMethod("SetTotalLvlUnlocked", &SetTotalLvlUnlocked)
        .staticMethod("GetTotalLvlUnlocked", &GetTotalLvlUnlocked)
        .staticMethod("Mode1Availability", IntSet(&Mode1Availability))
        .staticMethod("Mode1Availability", IntGet(&Mode1Availability))
        .staticMethod("Mode2Availability", IntSet(&Mode2Availability))
        .staticMethod("Mode2Availability", IntGet(&Mode2Availability))
        .staticMethod("Mode3Availability", IntSet(&Mode3Availability))
        .staticMethod("Mode3Availability", IntGet(&Mode3Availability))
        .staticMethod("Mode4Availability", IntSet(&Mode4Availability))
        .staticMethod("Mode4Availability", IntGet(&Mode4Availability))
        .staticMethod("Mode5Availability", IntSet(&Mode5Availability))
        .staticMethod("Mode5Availability", IntGet(&Mode5Availability))
        .staticMethod("Mode7Availability", IntSet(&Mode7Availability))
        .staticMethod("Mode7Availability", IntGet(&Mode7Availability))
        .staticMethod("VehicleStatus", Int2Set(&VehicleStatus))
        .staticMethod("VehicleStatus", Int1Get(&VehicleStatus))
        .staticMethod("UpgradeStatus", Int2Set(&UpgradeStatus))
        .staticMethod("UpgradeStatus", Int1Get(&UpgradeStatus))
        .staticMethod("Stars", Int2Set(&Stars))
        .staticMethod("Stars", Int1Get(&Stars))
        .staticMethod("UnlockVehicles", &UnlockVehicles)
        .staticMethod("UnlockAllVehicles", IntSet(&UnlockAllVehicles))
        .staticMethod("UnlockAllVehicles", IntGet(&UnlockAllVehicles))
        .staticMethod("ResetAll", &ResetAll);
}

} // namespace game

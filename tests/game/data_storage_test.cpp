// The store facade: key spellings, the creation step, the derby guard, vehicle unlocks, run flags.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "game/progress/data_storage.hpp"
#include "game_test_support.hpp"

using namespace engine;
using game::DataStorage;
using gametest::GameTest;

namespace {

// Adds a store object and a key listing to the running engine. The facade is static, so the tests
// check it against the preference store that the base class has made current.
class DataStorageTest : public GameTest {
protected:
    // Adding the component is enough to run the creation step: the tests read its effects straight
    // after this returns, with no frame in between.
    GameObject* createStoreObject(const char* name = "DataStorage") {
        auto* g = GameObject::create(name);
        g->addComponent<DataStorage>();
        return g;
    }
    // Keeps the order in which the store lists its entries, so a comparison with a fixed list
    // checks the order as well as the names.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& e : store->entries()) out.push_back(e.key);
        return out;
    }
};

TEST_F(DataStorageTest, FreshInstallReadsZeroEverywhereUntilTheStoreObjectOwnsVehicleZero) {
    // Getters with a name of their own go in by address. The others share one name between reading
    // and writing, so a lambda picks the form without a value.
    const std::vector<std::pair<const char*, std::function<int()>>> counters = {
        {"Cash", [] { return DataStorage::Cash(); }},
        {"Level", [] { return DataStorage::Level(); }},
        {"Ramps", &DataStorage::GetHowMuchLevelsUnlocked_Ramps},
        {"Dragon", &DataStorage::GetHowMuchLevelsUnlocked_Dragon},
        {"Jungle", &DataStorage::GetHowMuchLevelsUnlocked_Jungle},
        {"Stunt", &DataStorage::GetHowMuchLevelsUnlocked_Stunt},
        {"Scifi", &DataStorage::GetHowMuchLevelsUnlocked_Scifi},
        {"Derbi", &DataStorage::GetHowMuchLevelsUnlocked_Derbi},
        {"TotalLvlUnlocked", &DataStorage::GetTotalLvlUnlocked},
        {"Mode1", [] { return DataStorage::Mode1Availability(); }},
        {"Mode2", [] { return DataStorage::Mode2Availability(); }},
        {"Mode3", [] { return DataStorage::Mode3Availability(); }},
        {"Mode4", [] { return DataStorage::Mode4Availability(); }},
        {"Mode5", [] { return DataStorage::Mode5Availability(); }},
        {"Mode7", [] { return DataStorage::Mode7Availability(); }},
        {"Current_Mode", [] { return DataStorage::Current_Mode(); }},
        {"current_MultiLVl", [] { return DataStorage::current_MultiLVl(); }},
        {"UnlockAllVehicles", [] { return DataStorage::UnlockAllVehicles(); }},
        {"vehicle 0", [] { return DataStorage::VehicleStatus(0); }},
    };
    // No store object exists yet at this point, so these zeros are the defaults for missing keys
    // and not values that something wrote.
    for (const auto& [name, read] : counters) EXPECT_EQ(read(), 0) << name;
    EXPECT_EQ(DataStorage::SoundVolume(), 0.0f);
    EXPECT_TRUE(keys().empty()) << "reading writes nothing";

    // From here on the creation step has run: it grants vehicle 0 and writes the two volumes, and
    // must leave every other counter alone.
    createStoreObject();
    EXPECT_EQ(DataStorage::VehicleStatus(0), 1);
    for (int v = 1; v < DataStorage::kGarageVehicles; ++v) EXPECT_EQ(DataStorage::VehicleStatus(v), 0) << v;
    for (const auto& [name, read] : counters) {
        // Vehicle 0 is the one entry of the table that has just changed from 0 to 1, and it was
        // checked above.
        if (std::string(name) == "vehicle 0") continue;
        EXPECT_EQ(read(), 0) << name;
    }
    // The exact list proves that the creation step writes these three keys and no more. A counter
    // stored as 0 would read the same as a missing one, but would show up here as an extra key.
    EXPECT_EQ(keys(), (std::vector<std::string>{"Bus 0", "Music", "Sound"}));
}

// The key spellings are what saved progress is found by, so they are fixed here letter for letter.
// Several differ from the accessor's name, and changing one would make existing saves read as 0.
TEST_F(DataStorageTest, EveryAccessorUsesItsOwnKey) {
    struct Case {
        const char* key;
        std::function<void()> write;   // writes 7 (or 0.25)
        // Returns double so that one signature serves both the int and the float accessors; 7 and
        // 0.25 are both exact in either type. It is null where the table has no reader to offer.
        std::function<double()> read;
    };
    // For accessors with an index, the index becomes part of the key and the value comes second.
    // Stars(7, 7) could not show the two being swapped, but Stars(42, 7) can: swapped, it would
    // write 42 under "Stars 7".
    const std::vector<Case> cases = {
        {"Cash", [] { DataStorage::Cash(7); }, [] { return DataStorage::Cash(); }},
        {"CurrentMode", [] { DataStorage::Current_Mode(7); }, [] { return DataStorage::Current_Mode(); }},
        {"CurrentEnv", [] { DataStorage::Current_Env(7); }, [] { return DataStorage::Current_Env(); }},
        {"CurrentVehicle", [] { DataStorage::CurrentVehicle(7); }, [] { return DataStorage::CurrentVehicle(); }},
        {"CurrentMultiLvl", [] { DataStorage::current_MultiLVl(7); }, [] { return DataStorage::current_MultiLVl(); }},
        {"CurrentSuperMode", [] { DataStorage::CurrentSuperMode(7); }, [] { return DataStorage::CurrentSuperMode(); }},
        {"CurrentSuperCar", [] { DataStorage::CurrentSuperCar(7); }, [] { return DataStorage::CurrentSuperCar(); }},
        {"SuperCar1Charcter", [] { DataStorage::SuperCar1Charcter(7); }, [] { return DataStorage::SuperCar1Charcter(); }},
        {"SuperCar2Charcter", [] { DataStorage::SuperCar2Charcter(7); }, [] { return DataStorage::SuperCar2Charcter(); }},
        {"SuperCar3Charcter", [] { DataStorage::SuperCar3Charcter(7); }, [] { return DataStorage::SuperCar3Charcter(); }},
        {"SuperCar4Charcter", [] { DataStorage::SuperCar4Charcter(7); }, [] { return DataStorage::SuperCar4Charcter(); }},
        {"Level", [] { DataStorage::Level(7); }, [] { return DataStorage::Level(); }},
        {"Sound", [] { DataStorage::SoundVolume(0.25f); }, [] { return DataStorage::SoundVolume(); }},
        {"Music", [] { DataStorage::MusicVolume(0.25f); }, [] { return DataStorage::MusicVolume(); }},
        {"Rate_Us", [] { DataStorage::Rating(7); }, nullptr},
        {"DrivingInput", [] { DataStorage::DrivingSelection(7); }, [] { return DataStorage::DrivingSelection(); }},
        {"HowMuchLevelsUnlocked", [] { DataStorage::SetHowMuchLevelsUnlocked_Ramps(7); }, &DataStorage::GetHowMuchLevelsUnlocked_Ramps},
        {"HowMuchLevelsUnlocked_Dragon", [] { DataStorage::SetHowMuchLevelsUnlocked_Dragon(7); }, &DataStorage::GetHowMuchLevelsUnlocked_Dragon},
        {"HowMuchLevelsUnlocked_Jungle", [] { DataStorage::SetHowMuchLevelsUnlocked_Jungle(7); }, &DataStorage::GetHowMuchLevelsUnlocked_Jungle},
        {"HowMuchLevelsUnlocked_Stunt", [] { DataStorage::SetHowMuchLevelsUnlocked_Stunt(7); }, &DataStorage::GetHowMuchLevelsUnlocked_Stunt},
        {"HowMuchLevelsUnlocked_Scifi", [] { DataStorage::SetHowMuchLevelsUnlocked_Scifi(7); }, &DataStorage::GetHowMuchLevelsUnlocked_Scifi},
        {"HowMuchLevelsUnlocked_Derbi", [] { DataStorage::SetHowMuchLevelsUnlocked_Derbi(7); }, &DataStorage::GetHowMuchLevelsUnlocked_Derbi},
        {"TotalLvlUnlocked", [] { DataStorage::SetTotalLvlUnlocked(7); }, &DataStorage::GetTotalLvlUnlocked},
        {"Mode1Availability", [] { DataStorage::Mode1Availability(7); }, [] { return DataStorage::Mode1Availability(); }},
        {"Mode2Availability", [] { DataStorage::Mode2Availability(7); }, [] { return DataStorage::Mode2Availability(); }},
        {"Mode3Availability", [] { DataStorage::Mode3Availability(7); }, [] { return DataStorage::Mode3Availability(); }},
        {"Mode4Availability", [] { DataStorage::Mode4Availability(7); }, [] { return DataStorage::Mode4Availability(); }},
        {"Mode5Availability", [] { DataStorage::Mode5Availability(7); }, [] { return DataStorage::Mode5Availability(); }},
        {"Mode7Availability", [] { DataStorage::Mode7Availability(7); }, [] { return DataStorage::Mode7Availability(); }},
        {"Bus 11", [] { DataStorage::VehicleStatus(11, 7); }, [] { return DataStorage::VehicleStatus(11); }},
        {"upgrade 3", [] { DataStorage::UpgradeStatus(3, 7); }, [] { return DataStorage::UpgradeStatus(3); }},
        {"Stars 7", [] { DataStorage::Stars(7, 7); }, [] { return DataStorage::Stars(7); }},
        {"Stars 42", [] { DataStorage::Stars(42, 7); }, [] { return DataStorage::Stars(42); }},
    };
    for (const auto& c : cases) {
        // Emptied before every case, so the single entry found afterwards can only come from this
        // case's write. An accessor that wrote a second key, or another one's key, fails at once.
        store->deleteAll();
        c.write();
        const auto entries = store->entries();
        ASSERT_EQ(entries.size(), 1u) << c.key;
        EXPECT_EQ(entries[0].key, c.key);
        const bool isFloat = entries[0].type() == PrefType::Float;
        // The two volumes are the only floats; everything else must be stored as an int.
        EXPECT_EQ(isFloat, std::string(c.key) == "Sound" || std::string(c.key) == "Music") << c.key;
        // Asking std::get for a type the variant does not hold throws, so the branch follows the
        // stored type.
        if (isFloat) {
            EXPECT_FLOAT_EQ(std::get<float>(entries[0].value), 0.25f) << c.key;
        } else {
            EXPECT_EQ(std::get<int32_t>(entries[0].value), 7) << c.key;
        }
        // An empty std::function tests false, and calling it would throw, so the rating row is
        // checked through the store alone.
        if (c.read) {
            EXPECT_DOUBLE_EQ(c.read(), isFloat ? 0.25 : 7.0) << c.key;
        }
    }
}

// The facade may not keep a copy of a value: each read has to go back to the store.
TEST_F(DataStorageTest, PropertiesReadTheStoreOnEveryAccess) {
    DataStorage::Current_Mode(2);
    store->setInt("CurrentMode", 5);   // written behind the facade's back (another screen, a test)
    EXPECT_EQ(DataStorage::Current_Mode(), 5);
    // With the key gone the read falls back to 0. A cached value would still give 2 or 5.
    store->deleteKey("CurrentMode");
    EXPECT_EQ(DataStorage::Current_Mode(), 0);
}

TEST_F(DataStorageTest, DerbyCounterStoresOnlyLevelsBelowSixty) {
    struct Case {
        int before, set, after;
    };
    // 59 is the highest value accepted; 60 and above leave the old count in place and are not
    // clamped to 59, as 10 then 60 staying at 10 shows. Going from 30 to 0 is stored, so the guard
    // looks only at the new value and does not stop the counter from falling.
    const Case cases[] = {{10, 59, 59}, {10, 60, 10}, {10, 61, 10}, {0, 60, 0}, {30, 0, 0}, {59, 1000, 59}};
    for (const auto& c : cases) {
        // The starting value goes directly into the store, so the guard under test plays no part
        // in it.
        store->setInt("HowMuchLevelsUnlocked_Derbi", c.before);
        DataStorage::SetHowMuchLevelsUnlocked_Derbi(c.set);
        EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Derbi(), c.after) << c.before << " then " << c.set;
    }
}

TEST_F(DataStorageTest, UnlockingOwnsExactlyTheTwelveGarageVehicles) {
    // Flag 0 hands out the vehicles just as flag 1 does; the argument only decides what the flag
    // itself reads afterwards. Passing 0 therefore does not lock anything again.
    for (int flag : {0, 1}) {
        store->deleteAll();
        DataStorage::UnlockAllVehicles(flag);
        EXPECT_EQ(DataStorage::UnlockAllVehicles(), flag);
        for (int v = 0; v <= 11; ++v) EXPECT_EQ(DataStorage::VehicleStatus(v), 1) << "flag " << flag << " vehicle " << v;
        // A status of 0 could mean either a missing key or a stored 0, so the key is looked up as
        // well to show that nothing was written.
        EXPECT_FALSE(store->hasKey("Bus 12")) << "vehicle 12 is not a garage vehicle";
        EXPECT_EQ(DataStorage::VehicleStatus(12), 0);
    }
    // Vehicle 12 has a key of its own that nothing in the garage sets.
    store->setInt("Bus 12", 1);
    EXPECT_EQ(DataStorage::VehicleStatus(12), 1);
}

TEST_F(DataStorageTest, ResetAllClearsTheRunFlags) {
    // Each flag starts at the opposite of its reset value, otherwise a reset that skipped one
    // would go unnoticed. AutoBraking is set apart from the others because it resets to true.
    DataStorage::level_complete = DataStorage::Level_Fail = DataStorage::IsPause = DataStorage::InBrakezone = true;
    DataStorage::AutoBraking = false;
    DataStorage::count_stop = 4;
    DataStorage::MultiPlayerMode = true;   // not a run flag: stays
    DataStorage::ResetAll();
    EXPECT_FALSE(DataStorage::level_complete);
    EXPECT_FALSE(DataStorage::Level_Fail);
    EXPECT_FALSE(DataStorage::IsPause);
    EXPECT_FALSE(DataStorage::InBrakezone);
    EXPECT_TRUE(DataStorage::AutoBraking);
    EXPECT_EQ(DataStorage::count_stop, 0);
    EXPECT_TRUE(DataStorage::MultiPlayerMode);
    // ResetAll leaves this static as it is, so the test has to put it back itself for whatever
    // runs next in the process.
    DataStorage::MultiPlayerMode = false;
}

// The setter overload and CurrentLevel write the same static field, so the last call wins
// whichever of the two it was.
TEST_F(DataStorageTest, CurrentLevelSetterAndPropertyShareOneField) {
    DataStorage::current_level(3);
    EXPECT_EQ(DataStorage::current_level(), 3);
    DataStorage::CurrentLevel(21);
    EXPECT_EQ(DataStorage::current_level(), 21);
    EXPECT_TRUE(store->entries().empty()) << "the current level is not persisted";
    // The level lives in a static and not in the store, so a new store for the next test would not
    // clear it.
    DataStorage::current_level(0);
}

TEST_F(DataStorageTest, FirstStoreObjectSurvivesLoadsAndADuplicateDestroysItself) {
    // The callback fills the scene when it is loaded, so the second store object does not exist
    // until the switch below.
    SceneManager::registerScene("Other", [](Scene& s) {
        GameObject::create("SecondStore", s)->addComponent<DataStorage>();
    });
    GameObject* first = createStoreObject();
    // The raw pointer cannot tell whether its object is still alive after the load. The Ref can be
    // tested for that before it is used.
    Ref<GameObject> firstRef(first);
    EXPECT_EQ(DataStorage::instance.get(), first->getComponent<DataStorage>());

    // Both values differ from 0.5 and from each other, so the reset done by the duplicate is
    // visible in each volume.
    DataStorage::SoundVolume(0.2f);
    DataStorage::MusicVolume(0.9f);
    SceneManager::loadScene("Other");
    frames(1);   // the switch: the duplicate awakes with the new scene
    // The duplicate resets the volumes too, then is gone by the end of the next frame.
    EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(DataStorage::MusicVolume(), 0.5f);
    frames(1);
    ASSERT_TRUE(firstRef) << "the first store object survives the load";
    // The duplicate must not take over the instance on its way out, or the static would point at
    // an object about to be destroyed.
    EXPECT_EQ(DataStorage::instance.get(), firstRef->getComponent<DataStorage>());
    EXPECT_EQ(SceneManager::activeScene().findByName("SecondStore"), nullptr);
}

TEST_F(DataStorageTest, EveryStartResetsVolumesToHalfAndKeepsTheRest) {
    createStoreObject();
    DataStorage::SoundVolume(0.2f);
    // A stored 0 is a choice the player made, not a missing key. Ending at 0.5 shows that the
    // reset happens whether or not a value is there.
    DataStorage::MusicVolume(0.0f);
    DataStorage::Cash(1500);
    // Taking vehicle 0 away first shows that the creation step grants it again on each start,
    // rather than only on a fresh install.
    DataStorage::VehicleStatus(0, 0);

    startEngine();   // the next start of the program, same store
    EXPECT_FALSE(DataStorage::instance) << "the old run's store object is gone";
    createStoreObject();
    EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(DataStorage::MusicVolume(), 0.5f);
    EXPECT_EQ(DataStorage::VehicleStatus(0), 1);
    // Cash stands for the progress that has to outlive a restart: the store object is new, but the
    // store is the same.
    EXPECT_EQ(DataStorage::Cash(), 1500);
}

// Code that finds these members by name at run time depends on the exact spellings and argument
// counts, so renaming one breaks it without a compile error.
TEST_F(DataStorageTest, StaticsAndOverloadsAreReachableByName) {
    const ClassInfo* cls = Reflection::find("DataStorage");
    ASSERT_NE(cls, nullptr);
    // Both forms of a paired operation sit under one name, told apart by their argument count.
    struct Op {
        const char* name;
        size_t arity;
    };
    // Only the presence of each form is checked here; the calls below show that the right one
    // runs.
    for (const Op& op : {Op{"Cash", 0}, Op{"Cash", 1}, Op{"VehicleStatus", 1}, Op{"VehicleStatus", 2},
                         Op{"UnlockAllVehicles", 0}, Op{"UnlockAllVehicles", 1}, Op{"Stars", 2},
                         Op{"SetHowMuchLevelsUnlocked_Derbi", 1}, Op{"ResetAll", 0}, Op{"CurrentLevel", 1}})
        EXPECT_NE(cls->findStaticMethod(op.name, op.arity), nullptr) << op.name << "/" << op.arity;

    Value ret;
    std::string err;
    // Null stands in for the object, since the methods are static. The arguments keep the order of
    // the C++ call: vehicle index, then status.
    ASSERT_TRUE(cls->findStaticMethod("VehicleStatus", 2)->call(nullptr, {Value(11), Value(1)}, ret, err)) << err;
    EXPECT_TRUE(store->hasKey("Bus 11"));
    // The one-argument form reads back what the two-argument form wrote, so a lookup that mixed up
    // the two would fail here.
    ASSERT_TRUE(cls->findStaticMethod("VehicleStatus", 1)->call(nullptr, {Value(11)}, ret, err)) << err;
    EXPECT_EQ(ret.asInt(), 1);

    const FieldInfo* level = cls->findStaticField("current_level");
    ASSERT_NE(level, nullptr);
    // Setting this field changes the plain static, while the field looked up next writes through
    // to the store. Both are reached in the same way.
    ASSERT_TRUE(level->access->set(nullptr, Value(20), err)) << err;
    EXPECT_EQ(DataStorage::current_level(), 20);
    const FieldInfo* mode = cls->findStaticField("Current_Mode");
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->access->set(nullptr, Value(7), err)) << err;
    EXPECT_EQ(store->getInt("CurrentMode"), 7);
    EXPECT_FALSE(mode->access->set(nullptr, Value("seven"), err)) << "a wrong type is refused";
    // A refused set must leave the earlier 7 in place, not a 0 from a failed conversion.
    EXPECT_EQ(store->getInt("CurrentMode"), 7);
    for (const char* f : {"level_complete", "Level_Fail", "sceneToBeLoadName", "PlayerHealth", "instance", "lastLevel"})
        EXPECT_NE(cls->findStaticField(f), nullptr) << f;
    // The set by name above left the level at 20 in a static, so it is cleared by hand.
    DataStorage::current_level(0);
}

} // namespace

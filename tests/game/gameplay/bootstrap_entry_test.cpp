// The direct way in: debug.mode (with debug.level and debug.vehicle) stores the run's choices and
// starts "GamePlay" from the bootstrap, waiting for the pack when the track needs it; a wrong value
// is named in an error line and the game starts normally. The bootstrap also creates the music player
// and the click sound.
#include "tests/game/gameplay_fixture.hpp"

#include <chrono>

#include "engine/audio/audio_source.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/bootstrap.hpp"

namespace gptest {
namespace {

class BootstrapEntryTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        game::defineBootstrapSettings();
        SceneManager::registerScene("Splash", [](Scene& s) { GameObject::create("SplashMarker", s); });
        game::registerBootstrapScene("Splash");
    }
    void entry(int mode, int level = -1, int vehicle = -1) {
        setSetting("debug.mode", Value(mode));
        setSetting("debug.level", Value(level));
        setSetting("debug.vehicle", Value(vehicle));
    }
    // Boots and steps until the bootstrap has handed over (to `scene`). The mode introductions
    // count as seen, so the level loads at once.
    bool bootInto(const std::string& scene) {
        for (int m = 0; m < 5; ++m) PreferenceStore::current()->setInt("Mode" + std::to_string(m) + "CutScene", 1);
        SceneManager::loadScene(game::Scenes::kBootstrap);
        return stepUntil([&] { return SceneManager::activeSceneName() == scene; }, 3000);
    }
};

TEST_F(BootstrapEntryTest, SettingsBecomeTheRunsChoices) {
    struct Case {
        int mode, level, vehicle;
        game::DirectEntry expected;
    };
    const Case cases[] = {
        {2, 27, 3, {2, 27, 3}},
        {0, -1, -1, {0, 0, 0}},     // the mode's first level, vehicle 0
        {4, 49, 18, {4, 49, 18}},   // a super car
        {5, -1, 11, {5, 0, 11}},    // race level 0
        {6, -1, 2, {6, 0, 2}},
        {7, -1, 0, {7, 50, 0}},     // the first derby
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.level << " " << c.vehicle);
        entry(c.mode, c.level, c.vehicle);
        game::DirectEntry e;
        std::string err;
        ASSERT_TRUE(game::readDirectEntry(e, err)) << err;
        EXPECT_EQ(e.mode, c.expected.mode);
        EXPECT_EQ(e.level, c.expected.level);
        EXPECT_EQ(e.vehicle, c.expected.vehicle);
    }
    entry(-1, 20, 3);
    game::DirectEntry e;
    std::string err;
    EXPECT_FALSE(game::readDirectEntry(e, err));
    EXPECT_EQ(err, "") << "off is no error";
}

TEST_F(BootstrapEntryTest, WrongValuesNameTheirSetting) {
    struct Case {
        Value mode, level, vehicle;
        const char* names;
    };
    const Case cases[] = {
        {Value(8), Value(-1), Value(-1), "debug.mode: 8 is not a game mode"},
        {Value(-2), Value(-1), Value(-1), "debug.mode: -2"},
        {Value(1.5), Value(-1), Value(-1), "debug.mode: 1.5 is not a whole number"},
        {Value(0), Value(10), Value(-1), "debug.level: 10 is not a level of mode 0 (0..9)"},
        {Value(5), Value(20), Value(-1), "debug.level: 20 is not a level of mode 5 (0..19)"},
        {Value(6), Value(3), Value(-1), "debug.level: 3 is not a level of mode 6"},
        {Value(7), Value(49), Value(-1), "debug.level: 49"},
        {Value(2), Value(20), Value(12), "debug.vehicle: 12 is not a vehicle"},
        {Value(2), Value(20), Value(14), "debug.vehicle: 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        setSetting("debug.mode", c.mode);
        setSetting("debug.level", c.level);
        setSetting("debug.vehicle", c.vehicle);
        game::DirectEntry e;
        std::string err;
        EXPECT_FALSE(game::readDirectEntry(e, err));
        EXPECT_EQ(err.rfind(c.names, 0), 0u) << err;
    }
}

// An installed track: straight into the run, in the chosen vehicle, which is now owned.
TEST_F(BootstrapEntryTest, AValidEntryStartsTheRun) {
    entry(2, 21, 5);
    ASSERT_EQ(DataStorage::VehicleStatus(5), 0);
    ASSERT_TRUE(bootInto("GamePlay"));
    frames(2);
    EXPECT_EQ(DataStorage::Current_Mode(), 2);
    EXPECT_EQ(DataStorage::current_level(), 21);
    EXPECT_EQ(DataStorage::current_vehicle(), 5);
    EXPECT_EQ(DataStorage::VehicleStatus(5), 1);
    ASSERT_NE(ms(), nullptr);
    EXPECT_NE(ms()->GameThings[21].Obj, nullptr);
    ASSERT_NE(ms()->Player, nullptr);
    EXPECT_EQ(ms()->AllPlayers[5].get(), ms()->Player.get());

    // The run-long sound objects came with the bootstrap, their clips filled.
    game::SoundManager* sm = game::SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    ASSERT_NE(sm->MusicSource, nullptr);
    EXPECT_TRUE(sm->MusicSource->loop);
    for (const auto* clip : {&sm->Music, &sm->GamePlayMusic, &sm->GamePlayMusic4, &sm->FreeModeMusic, &sm->LevelCompleteClip,
                             &sm->LevelFailClip, &sm->ButtonClip})
        EXPECT_NE(*clip, nullptr);
    ASSERT_NE(game::clickSoundManager::instance, nullptr);
    ASSERT_NE(game::clickSoundManager::instance->clickSound, nullptr);
    EXPECT_EQ(game::clickSoundManager::instance->clickSound->clip(), sm->ButtonClip);
}

// The window's start: the music is still being made on the sound workers when the bootstrap runs.
// The splash comes at once, silent, and the music joins the manager (and plays) when it is made.
TEST_F(BootstrapEntryTest, MusicMadeAfterTheFirstScreenStillPlays) {
    synth::prewarm();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(bootInto("Splash"));
    const bool waited = std::chrono::steady_clock::now() - started > std::chrono::milliseconds(50);
    ASSERT_TRUE(synth::stillMaking("Music/menu")) << "the menu music was ready before the splash: nothing late to check";
    EXPECT_FALSE(waited) << "the splash waited for the music";
    game::SoundManager* sm = game::SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->Music, nullptr);
    EXPECT_FALSE(sm->MusicSource->isPlaying());

    synth::waitForPrewarm();
    frames(2);
    EXPECT_EQ(sm->Music, synth::clip("Music/menu"));
    EXPECT_EQ(sm->MusicSource->clip(), sm->Music);
    EXPECT_TRUE(sm->MusicSource->isPlaying()) << "the splash's music starts once it is made";
    for (const auto* clip : {&sm->GamePlayMusic, &sm->GamePlayMusic1, &sm->GamePlayMusic4, &sm->FreeModeMusic})
        EXPECT_EQ(*clip, synth::clip("Music/drive"));
    EXPECT_EQ(sm->LevelCompleteClip, synth::clip("Music/complete"));
    EXPECT_NE(sm->LevelFailClip, nullptr);
    EXPECT_EQ(game::clickSoundManager::instance->clickSound->clip(), sm->ButtonClip);
}

// A pack track: the bootstrap waits for the pack to open, so the run has its track.
TEST_F(BootstrapEntryTest, APackTrackWaitsForThePack) {
    entry(0, 3, 0);
    ASSERT_TRUE(bootInto("GamePlay"));
    EXPECT_TRUE(game::ConstantValues::AssetBundleLoaded);
    frames(2);
    ASSERT_NE(ms(), nullptr);
    EXPECT_NE(ms()->GameThings[3].Obj, nullptr);
}

TEST_F(BootstrapEntryTest, AWrongEntryStartsTheGameNormally) {
    entry(2, 35, 0);
    ASSERT_TRUE(bootInto("Splash"));
    EXPECT_TRUE(svctest::logHas("debug.level: 35 is not a level of mode 2 (20..29)"));
    EXPECT_NE(GameObject::find("SplashMarker"), nullptr);
}

} // namespace
} // namespace gptest

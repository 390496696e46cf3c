// Level set-up: where each mode's track comes from and where the vehicle starts, the display cars on
// small phones, the first levels' handling, the body paint, the world's look and render distance, and
// the race and arena set-ups.
#include "tests/game/gameplay_fixture.hpp"

#include <glm/geometric.hpp>

#include "engine/io/resources.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/text.hpp"
#include "game/gameplay/level_properties.hpp"
#include "game/gameplay/materials_handling.hpp"
#include "game/services/constant_values.hpp"

namespace gptest {
namespace {

class LevelSetupTest : public RunSetupTest {
protected:
    GameObject* levelObject(int n) {
        return size_t(n) < ms()->GameThings.size() ? ms()->GameThings[size_t(n)].Obj.get() : nullptr;
    }
    static float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
    float mainFarClip() { return ms()->Mcamera->getComponent<engine::Camera>()->farClipPlane; }
};

// Installed tracks load without the pack; pack tracks load only once it is open, and a track the
// run cannot get is reported and skipped while the run still reaches its objective panel.
TEST_F(LevelSetupTest, EachTrackComesFromItsSource) {
    struct Case {
        int mode, level, race;   // race: the race level in mode 5
        bool installed;
    };
    const Case cases[] = {
        {2, 27, -1, true},    // jungle 27 ships with the game, though outside 20..24
        {2, 25, -1, false},
        {5, 0, 5, true},      // race 5 runs on track 22
        {5, 0, 13, false},    // race 13 runs on track 25
    };
    for (bool packOpen : {false, true}) {
        if (packOpen) openExtraTracks();
        for (const Case& c : cases) {
            if (packOpen && c.installed) continue;   // shown above to need no pack
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level << " race " << c.race
                                              << (packOpen ? " with the pack" : " without the pack"));
            Log::clearRecent();
            DataStorage::MultiPlayerMode = c.mode == 5;
            if (c.race >= 0) DataStorage::current_MultiLVl(c.race);
            startRun(c.mode, c.level, 0);
            const int track = c.mode == 5 ? ms()->multiLevelsIndex[size_t(c.race)] : c.level;
            GameObject* level = levelObject(track);
            if (c.installed || packOpen) {
                ASSERT_NE(level, nullptr);
                EXPECT_EQ(level->transform().parent(), &ms()->LevelsParent->transform());
                EXPECT_TRUE(level->activeInHierarchy());
                // The vehicle stands on the level's own start, which is also the first respawn point.
                Transform* start = ms()->GameThings[size_t(track)].StartingPosition.get();
                ASSERT_NE(start, nullptr);
                EXPECT_EQ(start->gameObject().name(), "StartPosition");
                EXPECT_TRUE(start->isChildOf(level->transform()));
                EXPECT_EQ(ms()->PreviousCheckPoint.get(), start);
                EXPECT_LT(distance(ms()->Player->transform().position(), start->position()), 0.05f);
            } else {
                EXPECT_EQ(level, nullptr);
                EXPECT_TRUE(svctest::logHas("comes from the extra-track pack")) << "the missing track is reported";
            }
            ASSERT_NE(ms()->Player, nullptr);
            EXPECT_TRUE(shown(ms()->CanvasObj.ObjectivePanel));
            EXPECT_EQ(Time::timeScale(), 0.0f);
        }
    }
}

// Mode 0 starts under the track's first child; its display cars stay on phones above 1999 MB. The
// first six levels set their own top speed and body drag; the far clip plane changes only after level
// 4. Track textures and sky follow the world.
TEST_F(LevelSetupTest, RampLevelsFollowTheirLevelAndWorld) {
    openExtraTracks();
    GameObject* tpl = Resources::load("Vehicles/0");
    ASSERT_NE(tpl, nullptr);
    const float templateSpeed = tpl->getComponent<VehicleController>()->maxspeed;
    const float templateDrag = tpl->getComponent<Rigidbody>()->angularDrag();
    struct Case {
        int level, world, memoryMB;
        bool displayCars;
        float farClip;   // 0: the scene's own
        float ambient;
    };
    const Case cases[] = {
        {3, 6, 2048, true, 0, 0.5f},
        {4, 1, 1999, false, 0, 1},   // the light of the world before does not stay
        {5, 1, 2000, true, 2000, 1},
        {6, 5, 2048, true, 0, 1.5f},
        {7, 2, 1000, false, 30000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " world " << c.world << " " << c.memoryMB << " MB");
        setSetting("device.memoryMB", Value(c.memoryMB));
        DataStorage::Current_Env(c.world);
        startRun(0, c.level, 0);
        GameObject* level = levelObject(c.level);
        ASSERT_NE(level, nullptr);
        Transform* start = ms()->GameThings[size_t(c.level)].StartingPosition.get();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->parent(), level->transform().child(0)) << "mode 0 starts under the first child";
        GameObject* cars = nullptr;
        level->visit([&](GameObject& g) { return g.name() == "DisplayCars" ? (cars = &g, true) : false; });
        ASSERT_NE(cars, nullptr);
        EXPECT_EQ(cars->activeSelf(), c.displayCars);

        auto* vc = ms()->playerController();
        ASSERT_NE(vc, nullptr);
        if (c.level <= 5) {
            EXPECT_FLOAT_EQ(vc->maxspeed, ms()->LevelCarSpecValues[size_t(c.level)].speed);
            EXPECT_FLOAT_EQ(ms()->playerBody()->angularDrag(), ms()->LevelCarSpecValues[size_t(c.level)].angularDrag);
        } else {
            EXPECT_FLOAT_EQ(vc->maxspeed, templateSpeed);
            EXPECT_FLOAT_EQ(ms()->playerBody()->angularDrag(), templateDrag);
        }
        EXPECT_FALSE(vc->engineRunning()) << "the engine starts with the countdown";
        EXPECT_FLOAT_EQ(mainFarClip(), c.farClip > 0 ? c.farClip : 1500.0f);

        const std::shared_ptr<Texture> textures[] = {ms()->cityTexture, ms()->glaxyTexture, ms()->mountainTexture};
        if (c.world < 3)
            for (const char* slot : {"_MainTex", "_DetailAlbedoMap", "_DetailMask"}) {
                EXPECT_EQ(ms()->TrackMaterial->getTexture(slot), textures[c.world]) << slot;
            }
        EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), c.ambient);
        EXPECT_EQ(RenderSettings::skybox(), ms()->SkyBox_Unique[size_t(c.world)]);
        EXPECT_EQ(ms()->Player->transform().find("sphereCollider") != nullptr, true) << "mode 0 keeps the bumper";
    }
}

// Vehicles 1, 3 and 4 keep their template's paint; the others take the scene's paint for their number.
TEST_F(LevelSetupTest, BodyPaintExceptForThreeVehicles) {
    auto marker = std::make_shared<Material>("Lit", "template paint");
    for (int v : {0, 1, 3, 4, 5}) {
        SCOPED_TRACE(::testing::Message() << "vehicle " << v);
        GameObject* tpl = Resources::load("Vehicles/" + std::to_string(v));
        ASSERT_NE(tpl, nullptr);
        tpl->transform().child(0)->find("CarMainBody")->gameObject().getComponent<MeshRenderer>()->setSharedMaterial(marker);
        startRun(2, 20, v);
        ASSERT_NE(ms()->Player, nullptr);
        EXPECT_EQ(ms()->AllPlayers[size_t(v)].get(), ms()->Player.get());
        auto* body = ms()->Player->transform().child(0)->find("CarMainBody")->gameObject().getComponent<MeshRenderer>();
        const bool keeps = v == 1 || v == 3 || v == 4;
        EXPECT_EQ(body->sharedMaterial(), keeps ? marker : ms()->mainBodyMaterials[size_t(v)]);
        EXPECT_EQ(ms()->mainBodyOfCars[size_t(v)].get(), keeps ? nullptr : body);
        // Outside mode 0 the prop bumper goes.
        frames(1);
        EXPECT_EQ(ms()->Player->transform().find("sphereCollider"), nullptr);
    }
}

// The race: the opponent from the versus screen's draw, on the track's "AiStartPosition", engine off
// until the countdown; its route data shown; the race events logged.
TEST_F(LevelSetupTest, RaceSetsUpTheOpponent) {
    readyAnalytics();
    game::PVPModeLoading::OpponentIndex = 2;
    DataStorage::MultiPlayerMode = true;
    DataStorage::current_MultiLVl(5);
    startRun(5, 0, 0);
    ASSERT_NE(ms()->Opponent, nullptr);
    EXPECT_EQ(ms()->Opponent->transform().parent(), &ms()->VehiclesParent->transform());
    EXPECT_EQ(ms()->OpponentStartingPos->gameObject().name(), "AiStartPosition");
    EXPECT_LT(distance(ms()->Opponent->transform().position(), ms()->OpponentStartingPos->position()), 0.05f);
    EXPECT_FALSE(ms()->Opponent->getComponent<VehicleController>()->engineRunning());
    EXPECT_NE(ms()->Opponent->name().find("Opponent 2"), std::string::npos) << ms()->Opponent->name();
    EXPECT_TRUE(shown(ms()->Navmesh[5]));
    EXPECT_FALSE(shown(ms()->Navmesh[4]));
    EXPECT_EQ(ms()->ObjectiveText->text, "REACH FINISH LINE BEFORE OPPONENT TRUCK");
    EXPECT_EQ(eventCount("PVP_Lvl5Start"), 1);
    EXPECT_EQ(eventCount("MultiPlayerMode_5"), 1);
    const Vec3 ahead = ms()->Player->transform().position() - ms()->Opponent->transform().position();
    EXPECT_GT(glm::length(ahead), 1.0f) << "the two cars stand side by side, not in one another";
}

// The arena modes: free mode shows its gems and no derby; the derby hides the gems and shows the health
// bar. Both show the mini-map and start at the arena's start.
TEST_F(LevelSetupTest, ArenaModesShowTheirHalf) {
    for (int mode : {6, 7}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        startRun(mode, mode == 7 ? 50 : 0, 0);
        ASSERT_NE(ms()->Player, nullptr);
        EXPECT_TRUE(shown(ms()->AreenaEnv));
        EXPECT_EQ(shown(ms()->FreeModeEnv), mode == 6);
        EXPECT_EQ(shown(ms()->DerbiModeEnv), mode == 7);
        EXPECT_EQ(shown(ms()->PlayerHealth), mode == 7);
        EXPECT_TRUE(shown(ms()->MiniMapCanvas));
        GameObject* coins = ms()->FreeModeEnv->transform().find("Coins") ? &ms()->FreeModeEnv->transform().find("Coins")->gameObject() : nullptr;
        ASSERT_NE(coins, nullptr);
        EXPECT_EQ(coins->activeInHierarchy(), mode == 6) << "the gems lie about in free mode only";
        EXPECT_EQ(ms()->PreviousCheckPoint.get(), ms()->FreemodeStartPos.get());
        EXPECT_LT(distance(ms()->Player->transform().position(), ms()->FreemodeStartPos->position()), 0.05f);
        EXPECT_EQ(ms()->ObjectiveText->text,
                  mode == 6 ? "PERFORM STUNTS AND COLLECT AS MANY GEMS AS YOU CAN" : "DETROY OPPNENT TRUCK TO WIN");
    }
}

} // namespace
} // namespace gptest

namespace gptest {
namespace {

// The world switch of the track materials: world 1 takes the galaxy look and shader, any other
// world the city look; a record without a source or shader keeps what it has.
TEST_F(GameplayTest, MaterialsTakeTheLookOfTheirWorld) {
    auto track = std::make_shared<Material>("Lit", "track");
    auto galaxy = std::make_shared<Material>("Unlit", "galaxy");
    auto city = std::make_shared<Material>("Lit", "city");
    galaxy->setColor(Color(0.5f, 0, 1, 1));
    city->setColor(Color(0.3f, 0.3f, 0.3f, 1));
    auto* mh = make<game::MaterialsHandling>("Controller");
    mh->mat_info.push_back({track, galaxy, city, "Unlit", "Lit"});
    mh->mat_info.push_back({nullptr, galaxy, city, "Unlit", "Lit"});   // nothing to dress
    auto untouched = std::make_shared<Material>("Lit", "kept");
    mh->mat_info.push_back({untouched, nullptr, nullptr, "", ""});
    for (int world : {1, 0, 2, 1, -3}) {
        mh->MaterialUpdate(world);
        const bool g = world == 1;
        EXPECT_EQ(track->shader(), g ? "Unlit" : "Lit") << world;
        EXPECT_EQ(track->color(), g ? galaxy->color() : city->color()) << world;
    }
    EXPECT_EQ(untouched->shader(), "Lit");
    EXPECT_EQ(untouched->color(), Color::white());
}

// A level's scenery groups per world; world 2 picks one of the two mountain sets (the drier one
// with its sky); unknown values change nothing.
TEST_F(GameplayTest, LevelPropertiesSwitchTheSceneryGroups) {
    auto* lp = make<game::LevelProperties>("Level");
    GameObject* groups[5];
    const char* names[] = {"Space", "Mountain", "Mountan2", "City", "OtherPorps"};
    for (int i = 0; i < 5; ++i) groups[i] = GameObject::create(names[i]);
    lp->Space = groups[0], lp->Mountain = groups[1], lp->Mountan2 = groups[2], lp->City = groups[3], lp->OtherPorps = groups[4];
    auto state = [&] {
        std::string s;
        for (GameObject* g : groups) s += g->activeSelf() ? '1' : '0';
        return s;
    };
    const std::pair<int, std::string> cases[] = {{0, "00010"}, {1, "10000"}, {-1, "00000"}, {7, "00000"}};
    for (const auto& [i, expected] : cases) {
        lp->SetUpEnv(i);
        EXPECT_EQ(state(), expected) << i;
    }
    bool sawEach[2] = {false, false};
    for (int k = 0; k < 40; ++k) {
        lp->SetUpEnv(2);
        const std::string s = state();
        ASSERT_TRUE(s == "01001" || s == "00101") << s;
        sawEach[s == "00101"] = true;
    }
    EXPECT_TRUE(sawEach[0] && sawEach[1]) << "both mountain sets come up";
}

} // namespace
} // namespace gptest

// The derby's rules on the generated arena: which levels lay out mines and the shield, what a contact
// costs each side, the shield, the thresholds of a wreck and a defeat, the win and the mines.
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/numbering.hpp"
#include "game/modes/derbi_collision_detection.hpp"
#include "game/modes/derbi_mode_lvl_manager.hpp"
#include "game/modes/land_mine.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::DerbiCollisionDetection;
using game::DerbiModeLvlManager;
using game::LandMine;
namespace Mode = game::Mode;

// The tests start a derby with play, which parks the opponents, and then call the trigger handlers
// of opponents and mines directly, so the number and moment of the hits are fixed. The results are
// read from the shared health and level flags in DataStorage, from the manager and from the
// screens. play must come first, because it sets mgr, which the other helpers and the tests rely
// on. Waits use gameSeconds or realSeconds according to the clock the rule under test runs on.
class Derby : public GameplayTest {
protected:
    // A derby run from the objective panel's play button to the opponents' arrival.
    void play(int level, bool waitForOpponents = true) {
        startRun(Mode::Derby, level, 0);
        ms()->StartGameNow();
        mgr = DerbiModeLvlManager::Instance();
        ASSERT_NE(mgr, nullptr);
        if (waitForOpponents) arrive();
    }
    // The opponents' arrival; they are parked where they appear, so only the contacts a test makes count.
    void arrive() {
        // A tenth of a second past the delay, so the cars are out when the loop looks for them.
        gameSeconds(DerbiModeLvlManager::kSpawnDelay + 0.1f);
        // Entries that are empty or inactive are passed over, so a car switched on later would not
        // be parked.
        for (const auto& g : mgr->AiCars)
            if (g && g->activeInHierarchy()) {
                if (auto* ai = g->getComponent<AIDriver>()) ai->setEnabled(false);
                if (auto* vc = g->getComponent<VehicleController>()) vc->killEngine();
            }
    }
    // Null stands for an empty slot or a car without the component, which is why callers assert
    // the result; an index past the list throws.
    DerbiCollisionDetection* opponent(int i) {
        GameObject* g = mgr->AiCars.at(size_t(i)).get();
        return g ? g->getComponent<DerbiCollisionDetection>() : nullptr;
    }
    // A collider of the player's vehicle, as the opponent's contact volume would meet it.
    Collider& playerPart() {
        // Triggers are skipped because they stand for contact volumes, not for the body. The
        // function returns a reference and so has no null to give back, hence the exception.
        for (Collider* c : ms()->Player->getComponentsInChildren<Collider>())
            if (!c->isTrigger()) return *c;
        throw std::runtime_error("the player's vehicle has no solid collider");
    }
    int activeCount(const std::vector<Ref<GameObject>>& list) {
        int n = 0;
        for (const auto& g : list) n += g && g->activeSelf();
        return n;
    }
    // Rounds up so that a wait is not cut short, while the small subtraction keeps float error
    // from adding a frame: 63.000004 still gives 63, not 64.
    void realSeconds(float s) { frames(int(std::ceil(s * 60.0f - 1e-3f))); }
    DerbiModeLvlManager* mgr = nullptr;
};

TEST_F(Derby, OnlyLevelsFromTheThirdOnLayOutMinesAndOneShield) {
    struct Case {
        int level;
        bool armed;
    } cases[] = {{50, false}, {51, false}, {52, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The arrival is not awaited here, so that the count of live opponents can be seen at zero
        // first.
        play(c.level, false);
        const int mines = activeCount(mgr->LandMines), shields = activeCount(mgr->Sheilds);
        if (!c.armed) {
            EXPECT_EQ(mines, 0);
            EXPECT_EQ(shields, 0);
        } else {
            // Derby levels start at 50, so level 52 reads entry 2. If five draws hit one mine
            // twice, four mines lie out, hence a range and not an exact count.
            const int drawn = mgr->Levels.at(size_t(c.level - 50)).NumberOfMines;
            EXPECT_GE(mines, 1);
            EXPECT_LE(mines, drawn) << "draws may repeat a mine, never add one";
            EXPECT_EQ(shields, 1);
        }
        // The opponents come 7 s in, with the level's factor, one dot each on the mini-map.
        EXPECT_EQ(mgr->liveOpponents(), 0);
        arrive();
        EXPECT_EQ(mgr->liveOpponents(), mgr->Levels.at(size_t(c.level - 50)).NumberOfAi);
        ASSERT_NE(opponent(0), nullptr);
        EXPECT_EQ(opponent(0)->EnemyHealthReduceFactor, mgr->Levels.at(size_t(c.level - 50)).HealthFactor);
        ASSERT_NE(MiniMap::current(), nullptr);
        EXPECT_TRUE(MiniMap::current()->hasMarker(opponent(0)->transform()));
        // The sum is exact: with 3 opponents, 4 mines and 1 shield it would be 8, so a marker for
        // the player or for a mine not laid out would fail here.
        EXPECT_EQ(MiniMap::current()->markerCount(), mgr->liveOpponents() + mines + shields);
    }
}

TEST_F(Derby, NineUnshieldedContactsBeatThePlayerAndTheShieldTakesTheirCostForTenSeconds) {
    play(50);
    DerbiCollisionDetection* ai = opponent(0);
    ASSERT_NE(ai, nullptr);
    // The opponent takes ten contacts in this test, the shielded one included, and loses 10 x 0.05
    // = 0.5 in all.
    ai->EnemyHealthReduceFactor = 0.05f;   // the opponent outlasts the player
    for (int hit = 1; hit <= 8; ++hit) {
        ai->onTriggerEnter(playerPart());
        // Contacts within a second of the last hit cost nothing, so the wait of 1.05 s makes each
        // call count: eight hits take 1.0 down to 0.2.
        realSeconds(1.05f);
    }
    EXPECT_NEAR(DataStorage::PlayerHealth, 0.2f, 1e-5f);
    EXPECT_FALSE(DataStorage::Level_Fail) << "eight hits leave the player driving";
    EXPECT_NEAR(ms()->PlayerHealthBar->fillAmount(), 0.2f, 1e-5f);

    // With the shield up the player loses nothing; the opponent still does.
    mgr->SheildActive = true;
    // The flag is raised by hand before the call, as the contact below depends on it and the
    // particle on the vehicle is checked too.
    mgr->SheildFunc();
    const float before = ai->EnemyHealth;
    ai->onTriggerEnter(playerPart());
    EXPECT_NEAR(DataStorage::PlayerHealth, 0.2f, 1e-5f);
    EXPECT_LT(ai->EnemyHealth, before);
    EXPECT_TRUE(ms()->Player->transform().find("ShieldParticle")->gameObject().activeSelf());
    // The two waits end at 9.8 s and 10.1 s, either side of the shield's end.
    gameSeconds(9.8f);
    EXPECT_TRUE(mgr->SheildActive);
    gameSeconds(0.3f);
    EXPECT_FALSE(mgr->SheildActive) << "the shield lasts ten seconds";
    EXPECT_FALSE(ms()->Player->transform().find("ShieldParticle")->gameObject().activeSelf());

    // The ninth unshielded hit beats the player: single-precision 1.0 less nine tenths is below 0.1.
    ai->onTriggerEnter(playerPart());
    EXPECT_LT(DataStorage::PlayerHealth, 0.1f);
    EXPECT_TRUE(DataStorage::Level_Fail);
    EXPECT_FALSE(shown(ms()->CanvasObj.GamePlayScreen));
    // The defeat closes the game screen at once, but the fail screen follows only after a delay,
    // which these 3.1 s cover.
    gameSeconds(3.1f);
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelFailScreen));
    EXPECT_TRUE(shown(ms()->CanvasObj.failGuid.at(1))) << "the low-health hint";
}

TEST_F(Derby, TouchingOneOpponentWithoutLetGoCostsOneHitASecond) {
    play(50);
    DerbiCollisionDetection* ai = opponent(0);
    ASSERT_NE(ai, nullptr);
    // Four hits cost the opponent only 0.04, so it is not wrecked before the contact ends.
    ai->EnemyHealthReduceFactor = 0.01f;
    for (int f = 0; f < 210; ++f) {   // 3.5 s of contact, reported every frame
        // The handler runs before the frame is stepped, so the first hit falls at 0 s; a fifth
        // would need contact at 4 s, and the loop ends at 3.5 s.
        ai->onTriggerStay(playerPart());
        frames(1);
    }
    EXPECT_NEAR(DataStorage::PlayerHealth, 1.0f - 4 * 0.1f, 1e-5f) << "hits at 0, 1, 2 and 3 s";
}

TEST_F(Derby, AnOpponentAtExactlyATenthIsWreckedWhileThePlayerThereDrivesOn) {
    play(50);
    DerbiCollisionDetection* ai = opponent(0);
    ASSERT_NE(ai, nullptr);
    // In single precision 0.2 is exactly twice 0.1, so taking 0.1 away leaves exactly 0.1 and the
    // equality checks below hold. That value separates the two rules: an opponent is wrecked at a
    // tenth or less, the player is beaten only below it.
    ai->EnemyHealth = 0.2f;
    ai->EnemyHealthReduceFactor = 0.1f;
    DataStorage::PlayerHealth = 0.2f;
    ai->onTriggerEnter(playerPart());
    EXPECT_EQ(ai->EnemyHealth, 0.1f);
    EXPECT_EQ(DataStorage::PlayerHealth, 0.1f);
    EXPECT_TRUE(ai->Destroyed);
    EXPECT_FALSE(ai->PlayerDisabled);
    EXPECT_FALSE(DataStorage::Level_Fail);
    EXPECT_FALSE(ai->HealthBarCanvas->activeSelf());
    EXPECT_FALSE(MiniMap::current()->hasMarker(ai->transform())) << "a wreck leaves the map at once";
}

TEST_F(Derby, TheLevelIsWonTwoAndAHalfSecondsAfterTheLastWreckAndThePanelFiveSecondsLater) {
    play(50);
    DerbiCollisionDetection* ai = opponent(0);
    ASSERT_NE(ai, nullptr);
    // The level's own factor must take at least 0.1 for this single contact to wreck the car.
    // Level 50 is won by it, so the car is its last opponent.
    ai->EnemyHealth = 0.2f;
    ai->onTriggerEnter(playerPart());
    ASSERT_TRUE(ai->Destroyed);
    // Read before the win, because the 3000 coins are paid with the win and not with the panel.
    const int cash = DataStorage::Cash();
    int wonAt = 0;
    // The limit of 200 frames (3.3 s) ends the search if the win never comes; wonAt then stays 0
    // and fails the check. The win is due at frame 150, give or take three.
    for (int f = 1; f <= 200 && !wonAt; ++f) {
        frames(1);
        if (DataStorage::level_complete) wonAt = f;
    }
    EXPECT_NEAR(float(wonAt) / 60.0f, 2.5f, 0.05f) << "five blinks of half a second, in real time";
    EXPECT_FALSE(ai->gameObject().activeSelf());
    EXPECT_EQ(DataStorage::Cash(), cash + 3000);
    gameSeconds(4.9f);
    EXPECT_FALSE(shown(ms()->CanvasObj.LevelCompleteScreen));
    gameSeconds(0.2f);
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelCompleteScreen));
}

TEST_F(Derby, AMineHurtsWhoeverDrivesOverItOnceAndGoesASecondLater) {
    play(52);
    GameObject* mine = nullptr;
    for (const auto& m : mgr->LandMines)
        if (m && m->activeSelf()) mine = m.get();
    ASSERT_NE(mine, nullptr);
    auto* lm = mine->getComponent<LandMine>();

    // Under the player: a tenth off (shield or not), thrown up, the trigger and meshes gone at once.
    mgr->SheildActive = true;
    DataStorage::PlayerHealth = 1.0f;
    lm->onTriggerEnter(playerPart());
    EXPECT_NEAR(DataStorage::PlayerHealth, 0.9f, 1e-5f);
    // The throw is read from the body's velocity only after a frame has run.
    frames(1);
    EXPECT_GT(ms()->Player->getComponent<Rigidbody>()->velocity().y, 5.0f);
    EXPECT_FALSE(mine->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(lm->mesh1->activeSelf());
    // The direct call gets past the disabled collider, so the mine itself must ignore a second
    // trigger.
    lm->onTriggerEnter(playerPart());
    EXPECT_NEAR(DataStorage::PlayerHealth, 0.9f, 1e-5f) << "a mine fires once";
    gameSeconds(1.05f);
    EXPECT_FALSE(mine->activeSelf());
    // Raised by hand without SheildFunc, so it is lowered by hand as well.
    mgr->SheildActive = false;

    // Under an opponent: a tenth off that opponent, which may wreck it.
    GameObject* other = nullptr;
    // This may be a mine the level did not lay out, since repeated draws can leave just one
    // active; it is therefore switched on below.
    for (const auto& m : mgr->LandMines)
        if (m && m.get() != mine) other = m.get();
    ASSERT_NE(other, nullptr);
    other->setActive(true);
    DerbiCollisionDetection* ai = opponent(0);
    ASSERT_NE(ai, nullptr);
    // The mine's tenth takes this to exactly 0.1, the point at which an opponent is wrecked.
    ai->EnemyHealth = 0.2f;
    Collider* body = nullptr;
    for (Collider* c : ai->getComponentsInChildren<Collider>())
        if (!c->isTrigger()) body = c;
    ASSERT_NE(body, nullptr);
    other->getComponent<LandMine>()->onTriggerEnter(*body);
    EXPECT_NEAR(ai->EnemyHealth, 0.1f, 1e-5f);
    EXPECT_TRUE(ai->Destroyed);
    EXPECT_NEAR(DataStorage::PlayerHealth, 0.9f, 1e-5f) << "the player is not hurt by the opponent's mine";
}

TEST_F(Derby, AMineBeforeTheOpponentsComeStillBeatsAPlayerLowOnHealth) {
    // No opponent has arrived yet, so the defeat has to follow from the mine's own hit: 0.15 - 0.1
    // = 0.05, below the player's limit of 0.1.
    play(52, false);
    GameObject* mine = nullptr;
    for (const auto& m : mgr->LandMines)
        if (m && m->activeSelf()) mine = m.get();
    ASSERT_NE(mine, nullptr);
    DataStorage::PlayerHealth = 0.15f;
    mine->getComponent<LandMine>()->onTriggerEnter(playerPart());
    EXPECT_NEAR(ms()->PlayerHealthBar->fillAmount(), 0.05f, 1e-5f);
    EXPECT_TRUE(DataStorage::Level_Fail);
}

} // namespace gptest

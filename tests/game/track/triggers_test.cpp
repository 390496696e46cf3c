// The finish line (alone and in a race), fall zones, checkpoints, jump ramps and the generic triggers.
#include <glm/geometric.hpp>

#include "engine/anim/parabola_mover.hpp"
#include "engine/services/analytics.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "game/track/fall_and_checkpoint.hpp"
#include "game/track/finish_trigger.hpp"
#include "game/track/jump_control.hpp"
#include "game/track/prope_generation_script.hpp"
#include "game/track/scene_triggers.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;
using game::CheckPointController;
using game::FailControll;
using game::FinishTrigger;
using game::JumpControl;

using Triggers = TrackTest;

// ---- finish ----

TEST_F(Triggers, TheFinishCompletesOnceAndHidesItself) {
    GameObject* car = vehicle();
    GameObject* fin = triggerBox("Finish", "Untagged", Vec3(0, 0, 50));
    auto* ft = fin->addComponent<FinishTrigger>();
    GameObject* cam = GameObject::create("FinishCamera", &fin->transform());
    ft->LevelCompleteCamPos = &cam->transform();
    int fired = 0;
    ft->OnHittingFinishTrigger.addListener([&] { ++fired; });
    // The turn of 30 and the tilt of 5 degrees give StopVehicle something to undo; a vehicle
    // already straight would pass the check below in any case.
    car->transform().setRotation(quatFromEuler(Vec3(0, 30, 5)));
    // The chassis object has no "Player" tag of its own, as the tag is on the root. The trigger
    // has to get from the collider it is handed to the vehicle that owns it.
    ft->onTriggerEnter(chassisOf(car));
    EXPECT_FALSE(fin->activeSelf());
    EXPECT_EQ(ms->CampPos.get(), &cam->transform());
    // 0.6 s is past the straightening at 0.5 s but before the event, so the two steps are seen
    // apart. The next wait brings the total to 1.1 s, which puts the event between 0.6 and 1.1 s
    // after the crossing.
    seconds(0.6f);
    EXPECT_LT(glm::length(car->transform().eulerAngles()), 1e-3f) << "StopVehicle straightens it after 0.5 s";
    EXPECT_EQ(fired, 0);
    seconds(0.5f);
    EXPECT_EQ(fired, 1) << "fired Delay / 3.5 s after the crossing, though the trigger is hidden";
}

TEST_F(Triggers, ARaceIsDecidedByWhoCrossesFirst) {
    auto* analytics = make<game::OstavoInitialization>("OstavoInitialization");
    ASSERT_TRUE(stepUntil([] { return game::OstavoInitialization::isReady(); }, 10));
    (void)analytics;
    struct Case {
        bool opponentFirst;
        const char* winner;
        const char* loser;
        const char* event;
    } cases[] = {{true, "Rex", "YOU", "PVP_Lvl3Fail"}, {false, "YOU", "Rex", "PVP_Lvl3Win"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opponentFirst ? "opponent first" : "player first");
        // The race fields are static and both cases share them, so they are set again on each
        // pass. Otherwise the opponent's win and the completed result of the first race would
        // carry over into the second.
        DataStorage::Current_Mode(5);
        DataStorage::MultiPlayerMode = true;
        DataStorage::EnemyWinn = false;
        DataStorage::PvP_level_complete = false;
        DataStorage::OpponentName = "Rex";
        DataStorage::current_MultiLVl(3);
        // Index 1 picks the second of the two opponent sprites made below. As they are distinct
        // objects, a result that took index 0 would fail the comparison.
        game::PVPModeLoading::OpponentIndex = 1;
        GameObject* car = vehicle();
        GameObject* opp = GameObject::create("Opponent");
        opp->setTag("Ai");
        opp->addComponent<Rigidbody>()->setUseGravity(false);
        opp->addComponent<BoxCollider>();
        auto* oppVc = opp->addComponent<VehicleController>();
        auto* oppAi = opp->addComponent<AIDriver>();
        ms->Opponent = opp;
        ms->PlayerSprite = std::make_shared<Sprite>();
        ms->OpponentSprite = {std::make_shared<Sprite>(), std::make_shared<Sprite>()};
        auto* winImg = GameObject::create("Winner")->addComponent<Image>();
        auto* loseImg = GameObject::create("Loser")->addComponent<Image>();
        auto* winName = GameObject::create("WinnerName")->addComponent<Text>();
        auto* loseName = GameObject::create("LoserName")->addComponent<Text>();
        ms->MultiPlayerWinnerImg = winImg;
        ms->MultiPlayerLosserImg = loseImg;
        ms->MultiPlayerWinnerName = winName;
        ms->MultiPlayerLosserName = loseName;
        ms->CanvasObj.GamePlayScreen = GameObject::create("GamePlayScreen");
        ms->CanvasObj.MultiPlayerCompScreen = GameObject::create("MultiPlayerCompScreen");
        ms->CanvasObj.MultiPlayerCompScreen->setActive(false);
        GameObject* fin = triggerBox("Finish", "Untagged");
        auto* ft = fin->addComponent<FinishTrigger>();
        // Records pile up over both cases, so the count is taken just before the crossing. Exactly
        // one more afterwards shows that the second arrival logs nothing.
        const size_t eventsBefore = Analytics::current().records().size();

        if (c.opponentFirst) ft->onTriggerEnter(*opp->getComponent<Collider>());
        ft->onTriggerEnter(chassisOf(car));
        // Holds the seconds already spent since the deciding crossing. When the opponent wins,
        // both cross at the same moment and it is 0; when the player wins, the opponent comes 1 s
        // later, while the result is still pending.
        const float later = c.opponentFirst ? 0.0f : 1.0f;
        if (!c.opponentFirst) {
            seconds(later);
            ft->onTriggerEnter(*opp->getComponent<Collider>());
        }
        EXPECT_TRUE(ft->BoolianSet);
        EXPECT_EQ(DataStorage::EnemyWinn, c.opponentFirst) << "a later arrival changes nothing";
        EXPECT_FALSE(oppVc->enabled());
        EXPECT_FALSE(oppAi->enabled());
        EXPECT_FALSE(oppVc->engineRunning());
        EXPECT_FALSE(ms->CanvasObj.GamePlayScreen->activeSelf());
        EXPECT_EQ(winName->text, c.winner);
        EXPECT_EQ(loseName->text, c.loser);
        EXPECT_EQ(winImg->sprite, c.opponentFirst ? ms->OpponentSprite[1] : ms->PlayerSprite);
        EXPECT_EQ(loseImg->sprite, c.opponentFirst ? ms->PlayerSprite : ms->OpponentSprite[1]);
        const auto& records = Analytics::current().records();
        ASSERT_EQ(records.size(), eventsBefore + 1);
        EXPECT_EQ(records.back().name, c.event);
        EXPECT_FALSE(DataStorage::PvP_level_complete) << "the result waits 2.5 s";
        // Brings the time since the first crossing to 2.6 s in both cases: 2.6 - 0 when the
        // opponent won, 2.6 - 1.0 = 1.6 more when the player won. That is just past the 2.5 s
        // delay, which runs from the first arrival and is not restarted by the second.
        seconds(2.6f - later);
        EXPECT_TRUE(DataStorage::PvP_level_complete);
        EXPECT_TRUE(ms->CanvasObj.MultiPlayerCompScreen->activeSelf());
        EXPECT_FALSE(fin->activeSelf());
        EXPECT_FLOAT_EQ(car->getComponent<VehicleController>()->engineVolume, 0.0f);
        // 2.6 + 0.5 = 3.1 s, just past the removal at 2.5 + 0.5 = 3.0 s. The removal also clears
        // both vehicles before the next case builds its own.
        seconds(0.5f);
        EXPECT_FALSE(ms->Player) << "the level's vehicles go 0.5 s after the result";
        EXPECT_FALSE(ms->Opponent);
    }
}

// ---- fall zones and checkpoints ----

TEST_F(Triggers, APropOrBallInAFallZoneIsRemovedAndTheNextPropOwed) {
    for (const char* tag : {"woodBox", "balls"}) {
        SCOPED_TRACE(tag);
        vehicle();
        GameObject* tmpl = crate("Prop", Vec3(0, -100, 0));
        tmpl->setActive(false);
        ms->woodenPrope = {tmpl};
        auto* gate = triggerBox("PropGate", "Untagged", Vec3(0, -50, 0))->addComponent<game::PropeGenerationScript>();
        gate->canPropeGenerate = true;
        auto* zone = triggerBox("FallZone 0", "Untagged", Vec3(0, -20, 0))->addComponent<FailControll>();
        GameObject* stray = triggerBox("Stray", tag, Vec3(0, -20, 0));
        // The Ref turns false once the object is destroyed, whereas the raw pointer would dangle
        // after the frame below.
        Ref<GameObject> strayRef(stray);
        zone->onTriggerEnter(*stray->getComponent<Collider>());
        frames(1);
        EXPECT_FALSE(strayRef);
        EXPECT_FALSE(gate->canPropeGenerate) << "the controller placed the next prop";
        destroy(&gate->gameObject());
        frames(1);
    }
}

TEST_F(Triggers, AFallAfterTheLevelEndsIsIgnored) {
    GameObject* car = vehicle();
    auto* zone = triggerBox("FallZone 0", "Untagged")->addComponent<FailControll>();
    // Each flag is raised alone and lowered again before the next, so either one by itself must
    // stop the crash.
    for (bool* flag : {&DataStorage::level_complete, &DataStorage::Level_Fail}) {
        *flag = true;
        zone->onTriggerEnter(chassisOf(car));
        EXPECT_FALSE(ms->isCarCrash);
        *flag = false;
    }
}

TEST_F(Triggers, ACheckpointSetsItsFirstChildOrItselfAsTheRespawnPointOnce) {
    for (bool withChild : {true, false}) {
        SCOPED_TRACE(withChild ? "with a spawn point" : "without children");
        GameObject* car = vehicle();
        GameObject* cpObj = triggerBox("CheckPoint 0", "Untagged", Vec3(0, 0, 100));
        GameObject* spawn = withChild ? GameObject::create("SpawnPoint", &cpObj->transform()) : nullptr;
        auto* cp = cpObj->addComponent<CheckPointController>();
        int entered = 0;
        cp->OnEnteringCheckpoint.addListener([&] { ++entered; });
        frames(1);
        // Cleared after the frame, so whatever is found here later was set by the trigger call. In
        // the second pass this also drops what the first pass left.
        ms->PreviousCheckPoint = nullptr;
        cp->onTriggerEnter(chassisOf(car));
        EXPECT_EQ(ms->PreviousCheckPoint.get(), withChild ? &spawn->transform() : &cpObj->transform());
        EXPECT_EQ(entered, 1);
        EXPECT_FALSE(cpObj->getComponent<Collider>()->enabled());
        EXPECT_FALSE(cpObj->activeSelf());
    }
}

// ---- jump ramps ----

class Jumps : public TrackTest {
protected:
    // A ramp as the generator builds it: the trigger, its parabola and the points it uses.
    JumpControl* ramp(const std::string& name = "JumpRamp 0") {
        GameObject* j = triggerBox(name, "Untagged", Vec3(0, 0, 10));
        GameObject* startPt = GameObject::create("JumpStart", &j->transform());
        GameObject* endPt = GameObject::create("LandingPoint", &j->transform());
        // This is a world position: the landing point lies at z = 60 itself, though its parent
        // ramp stands at z = 10. The flight test compares the landing with this value.
        endPt->transform().setPosition(Vec3(0, 0, 60));
        auto* mover = j->addComponent<ParabolaMover>();
        mover->startPoint = &startPt->transform();
        mover->endPoint = &endPt->transform();
        mover->duration = 1.0f;
        auto* jc = j->addComponent<JumpControl>();
        jc->JumpStartpos = &startPt->transform();
        jc->Parabola = mover;
        return jc;
    }
    // Sets a velocity along +z in m/s, so 40 km/h becomes 40 / 3.6 = 11.1 m/s. The frame
    // afterwards lets the controller's speed(), which reads in km/h, take up the new velocity.
    void driveAt(GameObject* car, float kmh) {
        car->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, kmh / 3.6f));
        frames(1);
    }
};

TEST_F(Jumps, OnlyAVehicleLeavingAtTheRampsSpeedFlies) {
    // 39.9 and 40.0 sit on either side of the 40 km/h limit, and 40.0 itself flies, so the limit
    // is inclusive.
    struct Case {
        float kmh;
        bool flies;
    } cases[] = {{39.9f, false}, {40.0f, true}, {80.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        GameObject* car = vehicle(Vec3(0, 0, -30));   // off the trigger: the test says when it is touched
        JumpControl* jc = ramp();
        driveAt(car, c.kmh);
        ASSERT_NEAR(car->getComponent<VehicleController>()->speed(), c.kmh, 0.05f);
        // Entering sets canfollow and the jump flag at all three speeds; whether the vehicle flies
        // is settled at the exit. At 39.9 km/h the exit starts no flight and clears the flag
        // again.
        jc->onTriggerEnter(chassisOf(car));
        EXPECT_TRUE(jc->canfollow);
        EXPECT_TRUE(ms->IsJumping);
        jc->onTriggerExit(chassisOf(car));
        EXPECT_EQ(jc->Parabola->isMoving(), c.flies);
        if (!c.flies) {
            EXPECT_FALSE(ms->IsJumping) << "too slow to fly: the chase camera comes back at once";
        }
        if (c.flies) {
            EXPECT_EQ(jc->Parabola->target.get(), &car->transform());
            Vec3 landedAt(0);
            // The position is caught at the moment of landing, as the body moves on afterwards. At
            // 80 km/h, about 22 m/s, the 0.1 s left of the wait would carry it some 2 m past the
            // landing point.
            jc->Parabola->onEnd.addListener([&] { landedAt = car->transform().position(); });
            seconds(1.1f);
            EXPECT_LT(glm::length(landedAt - Vec3(0, 0, 60)), 1e-3f) << "landed on the landing point";
            EXPECT_FALSE(car->getComponent<Rigidbody>()->isKinematic());
            EXPECT_GT(car->getComponent<Rigidbody>()->velocity().z, 0.9f * c.kmh / 3.6f) << "lands with its take-off speed";
            EXPECT_FALSE(ms->IsJumping);
        }
        destroy(car);
        destroy(&jc->gameObject());
        frames(1);
    }
}

TEST_F(Jumps, InLevelTwelveARampIgnoresAVehicleStandingOnIt) {
    // Level 12 differs in two ways: a standing vehicle starts nothing, and the patch collider
    // stays off even when a vehicle at 20 km/h does start the jump. In level 13 a speed of 0 is
    // enough for both.
    struct Case {
        int level;
        float kmh;
        bool starts, patchOpens;
    } cases[] = {{12, 0, false, false}, {12, 20, true, false}, {13, 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(int(c.kmh)));
        DataStorage::current_level(c.level);
        // The ramp is handed no pointer to this object, so it has to find it in the world. The
        // collider starts disabled, so finding it enabled later shows that the ramp opened it.
        GameObject* patch = GameObject::create("Ramp_Cuts_patch");
        patch->addComponent<BoxCollider>()->setEnabled(false);
        GameObject* car = vehicle(Vec3(0, 0, -30));   // off the trigger: the test says when it is touched
        JumpControl* jc = ramp();
        ms->IsJumping = false;
        driveAt(car, c.kmh);
        jc->onTriggerEnter(chassisOf(car));
        EXPECT_EQ(jc->canfollow, c.starts);
        EXPECT_EQ(ms->IsJumping, c.starts);
        EXPECT_EQ(patch->getComponent<BoxCollider>()->enabled(), c.patchOpens);
        jc->onTriggerExit(chassisOf(car));
        EXPECT_FALSE(jc->Parabola->isMoving());
        destroy(car);
        destroy(patch);
        destroy(&jc->gameObject());
        frames(1);
    }
}

TEST_F(Jumps, TheLastRampThrowsTheOpponentTooButOnlyTheRaceCarIfFastEnough) {
    GameObject* opp = GameObject::create("Opponent");
    opp->setTag("Ai");
    opp->addComponent<Rigidbody>()->setUseGravity(false);
    opp->addComponent<BoxCollider>();
    opp->addComponent<VehicleController>();
    // Both ramps of this test come from the same helper and differ in their name, which is what
    // lets this one throw the opponent. Its 60 km/h is above the 40 km/h limit.
    JumpControl* jc = ramp("GameEndingPoint");
    driveAt(opp, 60);
    jc->onTriggerEnter(*opp->getComponent<Collider>());
    EXPECT_FALSE(jc->canfollow) << "the opponent sets no camera";
    jc->onTriggerExit(*opp->getComponent<Collider>());
    EXPECT_TRUE(jc->Parabola->isMoving());
    EXPECT_EQ(jc->Parabola->target.get(), &opp->transform());
    // On an ordinary ramp the opponent rolls off under physics.
    JumpControl* plain = ramp("JumpRamp 1");
    plain->onTriggerExit(*opp->getComponent<Collider>());
    EXPECT_FALSE(plain->Parabola->isMoving());
}

// ---- generic triggers ----

TEST_F(Triggers, GenericTriggersFireForTheirTagOnly) {
    GameObject* car = vehicle();
    auto* tc = triggerBox("Trigger", "Untagged")->addComponent<game::TriggerControll>();
    int fired = 0;
    tc->OnTrigger.addListener([&] { ++fired; });
    GameObject* other = triggerBox("Other", "coin");
    // The coin must neither fire the trigger nor use it up, since the vehicle's entry right after
    // still has to count.
    tc->onTriggerEnter(*other->getComponent<Collider>());
    EXPECT_EQ(fired, 0);
    tc->onTriggerEnter(chassisOf(car));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(tc->getComponent<Collider>()->enabled()) << "fires once";

    // The object starts without a Rigidbody; the entry of the target tag adds one, non-kinematic
    // with a mass of 10. A second entry must leave that body as the single one.
    auto* loose = triggerBox("Scenery", "Untagged")->addComponent<game::RbTrigger>();
    loose->TargetTag = "Player";
    loose->onTriggerEnter(chassisOf(car));
    auto* rb = loose->getComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rb->mass(), 10.0f);
    loose->onTriggerEnter(chassisOf(car));
    EXPECT_EQ(loose->getComponents<Rigidbody>().size(), 1u);

    // A blast gives every loose "Board" in its radius a body and throws it; others stay.
    GameObject* blast = GameObject::create("Blast");
    // No radius is set here, so the component's default decides: the board at x = 1 is inside it
    // and the one at x = 30 outside.
    auto* af = blast->addComponent<game::ApplyForce>();
    af->power = 600;
    GameObject* board = GameObject::create("Board");
    board->setTag("Board");
    board->transform().setPosition(Vec3(1, 0, 0));
    board->addComponent<BoxCollider>();
    GameObject* far = GameObject::create("Board");
    far->setTag("Board");
    far->transform().setPosition(Vec3(30, 0, 0));
    far->addComponent<BoxCollider>();
    frames(1);
    af->Action();
    // The board was built with a collider and no body, so a Rigidbody here comes from Action().
    // The throw itself shows as movement in the frames that follow.
    ASSERT_NE(board->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(far->getComponent<Rigidbody>(), nullptr);
    frames(3);
    EXPECT_GT(board->transform().position().x, 1.0f) << "pushed away from the blast";
}

} // namespace

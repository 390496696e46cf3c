// Scenes and automation reach the track's behaviours by class, field and operation names.
#include "engine/core/reflection.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;

using Reflected = TrackTest;

// Each row is looked up by string, so renaming a registered class, field or operation fails here
// even when the C++ still compiles. The lists are a minimum: a member that is registered but
// missing from its row goes unnoticed.
TEST_F(Reflected, EveryTrackBehaviourNamesItsFieldsAndOperations) {
    struct Case {
        const char* cls;
        std::vector<const char*> fields, statics, methods;
    } cases[] = {
        {"DamageControl", {"type", "CoinsCount", "counter", "MagnetPuller", "VehicleTextures", "VehicleTyres", "animSpeed", "isSplineEnable", "isSplineEnable_loop"},
         {"instance"}, {"Enter", "Exit", "TakeCoin", "BreakProp", "FanBlast", "PlaneBlast", "DrumsScatter", "FanRingCollapse", "FreezeZ"}},
        {"CoinsMagnet", {"Moving"}, {"Instance"}, {"SetDestination"}},
        {"AutoDestroyScript", {"timeToDestroy"}, {}, {"ClearBoxDestroy", "DestroyProp"}},
        {"FinishTrigger", {"Delay", "LevelCompleteCamPos", "OnHittingFinishTrigger", "BoolianSet"}, {},
         {"PlayerFinished", "OpponentFinished", "StopVehicle", "Wait", "setActiveFalseLevel"}},
        {"FailControll", {"RespawnPoint"}, {}, {"PlayerFell", "OpponentFell", "PropFell"}},
        {"CheckPointController", {"OnEnteringCheckpoint", "spawnPoint"}, {}, {"Take"}},
        {"JumpControl", {"JumpStartpos", "Parabola", "minSpeed", "FixedCamPos", "LandingPos", "canfollow", "t", "FC"}, {}, {"JumpStart", "Launch"}},
        {"TriggerControll", {"targetTag", "OnTrigger", "keepColliderAfterTrigger"}, {}, {"Fire"}},
        {"RbTrigger", {"TargetTag"}, {}, {"Fall"}},
        {"ApplyForce", {"radius", "power", "OnAction"}, {}, {"Action"}},
        {"ArrowDirectionPoints", {"targetPoints", "targetPointIndex"}, {"instance"}, {"NextPoint"}},
        {"CarDirectionArrowScript", {"target"}, {"instance"}, {"UpdateTarget"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        // A null result has to stop the test here, because the lines below read through the
        // pointer. The ASSERT leaves the whole test, so rows after a missing class are not checked
        // in that run.
        const ClassInfo* cls = Reflection::find(c.cls);
        ASSERT_NE(cls, nullptr);
        ASSERT_TRUE(cls->create) << "scenes can attach it";
        for (const char* f : c.fields) EXPECT_NE(cls->findField(f), nullptr) << f;
        for (const char* f : c.statics) {
            bool found = false;
            // Static fields are kept apart from instance fields and searched by hand. The |= keeps
            // an earlier match when later names differ.
            for (const auto& s : cls->staticFields) found |= s.name == f;
            EXPECT_TRUE(found) << f;
        }
        for (const char* m : c.methods) EXPECT_NE(cls->findMethod(m), nullptr) << m;
    }
    // A scene sets a field by name.
    vehicle();
    GameObject* puller = GameObject::create("Puller");
    std::string err;
    // The write goes through Object pointers on both sides, as a scene loader would have it: the
    // owner is cast to Object, and the Transform is wrapped in a Value as an Object. The check
    // below shows that the typed MagnetPuller reference ends up on the same Transform. A refused
    // write prints the reason held in err.
    ASSERT_TRUE(setFieldPath(*Reflection::find("DamageControl"), static_cast<Object*>(dc), "MagnetPuller",
                             Value(static_cast<Object*>(&puller->transform())), err))
        << err;
    EXPECT_EQ(dc->MagnetPuller.get(), &puller->transform());
}

} // namespace

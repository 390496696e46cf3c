/*
 * Turns an item name into components on a game object, driven by one static table of item,
 * component and role. attachItem walks the whole table, looks up the class of each matching row
 * through reflection, adds it to the object and writes the caller's fields into it by name. A
 * class that reflection cannot create is noted in a list that skippedComponents exposes. That list
 * lives as long as the process and is not cleared here, so it gathers the skips of every call made
 * so far.
 */
#include "tools/levelgen/vocabulary.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/game_object.hpp"
#include "engine/core/reflection.hpp"

namespace levelgen {

using namespace engine;

// An item may own several rows: "playerCar" has three, and attachItem adds their components in row
// order, so moving rows changes the order on the object. A component may also serve several items,
// as DamageControl does for "chainHook" and "playerCar". The role text is documentation; no
// function here reads it.
const std::vector<VocabularyEntry>& vocabulary() {
    static const std::vector<VocabularyEntry> table = {
        {"fallZone", "FailControll", "a fall below the track: crash and respawn"},
        {"checkpoint", "CheckPointController", "remembers the respawn point"},
        {"finish", "FinishTrigger", "level complete"},
        {"jump", "JumpControl", "launches the vehicle on its parabola"},
        {"coin", "CoinsMagnet", "coins fly to the vehicle while the magnet is on"},
        {"woodBox", "AutoDestroyScript", "removes a broken prop (enabled when it breaks)"},
        {"waypoints", "ArrowDirectionPoints", "the direction arrow's waypoint list"},
        {"directionArrow", "CarDirectionArrowScript", "the arrow over the vehicle that turns to the next waypoint"},
        {"raceMarker", "MultiplayerMode", "turns the track into a race: opponent route, hidden obstacles"},
        {"rampMover", "RampMover", "ramps that step aside and slide back in front of the vehicle"},
        {"animateTrack", "AnimateTrack", "track pieces that fly in as the vehicle approaches"},
        {"signal", "SignalLights", "start lights"},
        {"spin", "Rotation2", "spinning scenery"},
        {"spinBack", "Rotation3", "spinning scenery, the other way"},
        {"boards", "ApplyForce", "blows the \"Board\" pieces apart"},
        {"trigger", "TriggerControll", "fires a scene event once"},
        {"looseScenery", "RbTrigger", "scenery that falls when touched"},
        {"levelLook", "LevelProperties", "switches the world's scenery groups"},
        {"parking", "ParkingController", "a parking bay that completes the level"},
        {"dragonFire", "manageDragonParticles", "the dragon's fire"},
        {"gun", "ballThrowingScript", "a gun that drops balls onto the road"},
        {"movingPlatform", "movingRamp", "a platform that carries the vehicle"},
        {"chainHook", "DamageControl", "the introduction plane's chain hook: the landing fade"},
        {"cutsceneRide", "SplineTweener", "an introduction's object flown along a path"},
        {"freeMode", "FreemodeManager", "free-mode pickup sets and ad breaks"},
        {"pickup", "PickUpScript", "a free-mode pickup"},
        {"derby", "DerbiModeLvlManager", "derby spawns, mines and shield"},
        {"derbyCar", "DerbiCollisionDetection", "a derby opponent's health"},
        {"raceOpponent", "OpponentPace", "the race opponent's pace along the track"},
        {"landMine", "LandMine", "a derby mine"},
        {"shield", "Sheild", "the derby shield pickup"},
        {"playerCar", "DamageControl", "the vehicle's trigger handler"},
        {"playerCar", "VehicleSpeed", "hands the speed-lines effect to the vehicle"},
        {"playerCar", "PlayerParticleRef", "the vehicle's effects"},
        {"loading", "LoadingScene", "the loading screen's progress bar"},
        {"propGate", "PropeGenerationScript", "lets a new prop appear only while the vehicle is on a ramp"},
        // ---- vehicle effects and cameras ----
        {"brakeLights", "GlowBrakeLight", "the vehicle's tail lights glow while it brakes"},
        {"wheelDust", "WheelDust", "dust behind the driven wheels on the ground"},
        {"impactSparks", "ImpactSparks", "sparks where the body hits something hard"},
        {"dragReset", "vehicleAngularDragControl", "gives the vehicle its angular drag back after the drums"},
        {"swapGate", "Vehicle_change", "swaps the vehicle for a random other one"},
        {"soundGate", "Volume_Collider", "a clip and particles as the vehicle passes"},
        {"explosion", "DestroyEffect", "an explosion effect that removes itself"},
        {"breakable", "CrashController", "scenery that throws off a part, burns and goes"},
        {"groundProbe", "TextureRayCast", "shows the colour of the ground below"},
        {"paintCanvas", "UVPainting", "merges a paint canvas into a material"},
        {"meshCombine", "CombineMesh", "combines the children's meshes into one"},
        {"viewCamera", "VehicleCameraController", "fixed, smooth-follow and orbit views of the vehicle"},
        {"viewButtons", "CameraControl", "steps the view camera through the vehicle's viewpoints"},
        {"follower", "Follow", "keeps an object at an offset from the vehicle"},
    };
    return table;
}

namespace {
// The writable list stays private to this file, and callers get the const view below. Being a
// local static, it is built on first use and does not depend on the order in which other globals
// are initialised.
std::vector<std::string>& skipped() {
    static std::vector<std::string> s;
    return s;
}
} // namespace

// Returns the live list, not a snapshot: a later attachItem call can add to it and invalidate
// iterators held by the caller.
const std::vector<std::string>& skippedComponents() { return skipped(); }

// Nothing is rolled back on an exception: components added by earlier rows, and fields already
// set, stay on the object.
void attachItem(GameObject& obj, const std::string& item, const std::vector<VocabularyField>& fields) {
    // Records that the name is in the table, not that anything was attached, so an item whose
    // classes are all unregistered still succeeds.
    bool known = false;
    for (const VocabularyEntry& e : vocabulary()) {
        if (item != e.item) continue;
        known = true;
        const ClassInfo* cls = Reflection::find(e.component);
        // A class that is registered but has no create function counts as skipped too.
        if (!cls || !cls->create) {
            // Keeps each class once, even when several objects or items ask for it.
            if (std::find(skipped().begin(), skipped().end(), e.component) == skipped().end())
                skipped().push_back(e.component);
            // Moves on to the next row, so the item's other components are still attached.
            continue;
        }
        Component* c = obj.addComponent(*cls);
        if (!c) throw std::runtime_error(obj.path() + ": could not add " + e.component);
        // One field list serves all of the item's components, each taking the entries that carry
        // its name. An entry whose component is not among the item's rows matches nothing and is
        // passed over without an error.
        for (const VocabularyField& f : fields) {
            if (f.component != e.component) continue;
            std::string err;
            if (!setFieldPath(*cls, static_cast<Object*>(c), f.field, f.value, err))
                throw std::runtime_error(obj.path() + ": " + e.component + "." + f.field + ": " + err);
        }
    }
    // An unknown item is a mistake in the calling code, hence logic_error, while failures on a
    // concrete object above are runtime_error.
    if (!known) throw std::logic_error("no vocabulary item \"" + item + "\"");
}

} // namespace levelgen

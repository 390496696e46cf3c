/*
 * Turns contacts into game effects, chosen by the tag of the object that carries this component
 * and the tag of what it touched. Physics triggers pass through contacts_, which decides whether
 * they count, and then reach Enter or Exit; Enter runs a coroutine because some effects wait. The
 * same class serves the player's vehicle, a chain hook and the garage marker, whose UI triggers go
 * to MarkerEnter and MarkerExit. Effects reach sounds, texts and flags through the current
 * RunContext and mostly skip those steps when there is none. Many also depend on the order of
 * children in the touched object.
 */
#include "game/track/damage_control.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/anim/tween.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/garage_choice.hpp"
#include "game/run/run_context.hpp"
#include "game/track/direction_arrow.hpp"
#include "game/track/pickups.hpp"
#include "game/track/prope_generation_script.hpp"
#include "game/track/track_common.hpp"

namespace game {

namespace {


void play(const Ref<AudioSource>& s) {
    if (s) s->play();
}

void playParticles(GameObject* g) {
    if (!g) return;
    if (auto* ps = g->getComponent<ParticleSystem>()) ps->play();
}

void makeDynamic(GameObject& g) {
    if (auto* rb = g.getComponent<Rigidbody>()) rb->setIsKinematic(false);
}

} // namespace

Ref<DamageControl> DamageControl::instance;

// A chain hook's handler never takes the vehicle's place as the one the pickups pull towards.
void DamageControl::awake() {
    if (!compareTag("chainCollider")) instance = this;
}

// Runs at each enabling, so a vehicle switched off and on again counts its coins from zero.
void DamageControl::onEnable() { CoinsCount = 0; }

void DamageControl::onTriggerEnter(Collider& other) {
    GameObject& g = contactObject(other);
    if (contacts_.enter(g)) Enter(&g);
}

void DamageControl::onTriggerExit(Collider& other) {
    GameObject& g = contactObject(other);
    if (contacts_.exit(g)) Exit(&g);
}

void DamageControl::Enter(GameObject* other) {
    if (other) startRoutine(entryRoutine(other), "entry");
}

// One row at most applies (an object has one tag); the rows are tried in this order, and a row that
// waits goes on with the rows after it.
Routine DamageControl::entryRoutine(Ref<GameObject> otherRef) {
    if (!otherRef) co_return;
    const bool player = ownIs("Player");
    // The tag is copied once, so the rows after a wait still test the tag the object had on
    // contact.
    const std::string tag = otherRef->tag();
    if (player && tag == "generateBalls") disableBox(*otherRef);
    if (player && tag == "Magnet") {
        otherRef->setActive(false);
        if (RunContext* ms = RunContext::current()) ms->MagnetActive = true;
    }
    if (player && tag == "woodBox") {
        // Props with these two names break one frame later than the others. BreakProp applies the
        // same test, so a direct call and a contact behave alike.
        const bool waitFrame = otherRef->name() == "boxPosition" || otherRef->name() == "woodBox";
        co_await breakPropRoutine(otherRef, waitFrame);
        // The object may be gone after the wait, and the rows below dereference it.
        if (!otherRef) co_return;
    }
    if (player && tag == "changeToRotZeroX") changeToRotZeroX(otherRef.get());
    if (player && tag == "coin") TakeCoin(otherRef.get());
    if (ownIs("chainCollider") && tag == "planLandingPoint") planLandingPoint(otherRef.get());
    if (ownIs("chainCollider") && tag == "fanCollider") FanBlast();
    if (player) {
        static const char* const rideTags[] = {"destroyTracks", "destroyLogo", "showOtherTracks", "autoMovingSymbol",
                                               "splineFollow_Level5_1", "splineFollow_Level5", "splineFollow_Level8",
                                               "splineFollow", "enableCamera1", "enableCamera2", "enableCamera3",
                                               "dissableAllCameras", "reduceSpeedNow"};
        // Whole tags are compared, so "splineFollow_Level5_1" does not also match
        // "splineFollow_Level5" or "splineFollow". The tags in the list differ, so at most one
        // entry fires.
        for (const char* t : rideTags)
            if (tag == t) splineEntry(tag, otherRef.get());
    }
    if (player && tag == "plane") {
        co_await planeBlastRoutine(otherRef);
        if (!otherRef) co_return;
    }
    if (player && tag == "rechangeSpeed") rechangeSpeed(otherRef.get());
    if (player && tag == "drums") DrumsScatter(otherRef.get());
    if (player && tag == "outerRing") FanRingCollapse(otherRef.get());
    if (player && tag == "balloonBasket") balloonBasket(otherRef.get());
    if (player && (tag == "endingPoint" || tag == "blastLimit")) FreezeZ(otherRef.get());
}

void DamageControl::Exit(GameObject* other) {
    if (!other) return;
    if (ownIs("Player") && other->compareTag("generateBoxCollider")) {
        if (PropeGenerationScript::instance) PropeGenerationScript::instance->propeFlag = true;
        disableBox(*other);
        if (RunContext* ms = RunContext::current()) ms->generateProper();
    }
    if (other->compareTag("TargetPoint")) {
        BoxCollider* box = boxOf(*other);
        // The enabled box marks a point not yet passed. Switching it off after the first exit
        // keeps a second exit from moving the arrow on again. This row does not look at the
        // owner's tag.
        if (box && box->enabled()) {
            if (ArrowDirectionPoints::instance) ArrowDirectionPoints::instance->NextPoint();
            box->setEnabled(false);
        }
    }
}

void DamageControl::TakeCoin(GameObject* coin) {
    if (!coin) return;
    // Counted before anything is looked up, so the number rises even when there is no run or no
    // text to show it.
    CoinsCount += 1;
    RunContext* ms = RunContext::current();
    const int mode = DataStorage::Current_Mode();
    if ((mode == Mode::Ramp || mode == Mode::Free) && ms && ms->CoinsCountText) ms->CoinsCountText->text = std::to_string(CoinsCount);
    if (ms) play(ms->coinSound);
    playCoinBurst(gameObject(), coin->transform().position());
    if (mode != Mode::Free) {
        // The coin rides along with the vehicle while it shrinks away.
        // Taken once: riding on the vehicle its trigger would meet the vehicle again with each new contact.
        for (Collider* c : coin->getComponents<Collider>()) c->setEnabled(false);
        // It is the coin's parent that is hung on the vehicle, so everything under that parent
        // comes along. The coin itself shrinks to nothing in a quarter of a second.
        if (GameObject* holder = parentOf(*coin)) holder->transform().setParent(&transform(), true);
        Tween::scale(*coin, Vec3(0), 0.25f).setEase(Ease::Linear);
    }
    if (ms && ms->coinText) {
        ms->coinText->setEnabled(true);
        ms->coinText->rebind();
    }
}

void DamageControl::BreakProp(GameObject* prop) {
    if (!prop) return;
    const bool waitFrame = prop->name() == "boxPosition" || prop->name() == "woodBox";
    startRoutine(breakPropRoutine(prop, waitFrame), "breakProp");
}

Routine DamageControl::breakPropRoutine(Ref<GameObject> prop, bool waitFrame) {
    // The prop is held as a Ref and tested again after the frame, since something else may have
    // destroyed it meanwhile.
    if (waitFrame) co_await NextFrame{};
    if (prop) breakPropNow(*prop);
}

// Swaps a whole prop for its loose pieces. Child 1 must be the whole model and child 0 the holder
// of the pieces. Each missing part ends the work at that point, with the steps already done left
// in place.
void DamageControl::breakPropNow(GameObject& prop) {
    RunContext* ms = RunContext::current();
    // A prop broke less than 0.1 s ago: this one (or the same one again) is ignored.
    if (ms && ms->isBoxDestroy) return;
    if (PropeGenerationScript::instance) PropeGenerationScript::instance->propeFlag = true;
    GameObject* whole = childAt(prop, 1);
    if (!whole) return;
    destroy(whole);
    if (ms) {
        // Set before the pieces are handled, so that another contact arriving right after is
        // turned away by the check at the top.
        ms->isBoxDestroy = true;
        ms->generateProper();
    }
    auto* cleanup = prop.getComponent<AutoDestroyScript>();
    // A prop without this component loses its whole model, but no pieces are thrown and no sound
    // plays.
    if (!cleanup) return;
    cleanup->setEnabled(true);
    if (BoxCollider* b = boxOf(prop)) destroy(b);
    // Reading child 0 after child 1 was destroyed is sound whether or not the removal is
    // immediate, since index 0 does not shift.
    GameObject* pieces = childAt(prop, 0);
    if (!pieces) return;
    if (BoxCollider* b = boxOf(*pieces)) destroy(b);
    for (Transform* t : pieces->transform().children()) {
        Rigidbody* rb = t->gameObject().getComponent<Rigidbody>();
        // Pieces may come without a body, and the impulse needs one.
        if (!rb) rb = t->gameObject().addComponent<Rigidbody>();
        // The sideways part is random between -30 and 30, while the lift of 15 and the push of 30
        // towards -Z are fixed. A draw of 0.5 gives (15, 15, -30).
        rb->addForce(Vec3(Random::range(-1.0f, 1.0f) * 30.0f, 15.0f, -30.0f), ForceMode::Impulse);
    }
    if (ms) play(ms->woodBreakSound);
}

void DamageControl::FanBlast() {
    // Climbs three levels from the object that carries this component: the effect is child 1 of
    // the third ancestor, and the part to hide is child 0 of the second. With fewer than three
    // ancestors nothing happens.
    GameObject* parent = parentOf(gameObject());
    GameObject* grand = parent ? parentOf(*parent) : nullptr;
    GameObject* great = grand ? parentOf(*grand) : nullptr;
    if (!great) return;
    playParticles(childAt(*great, 1));
    GameObject* hidden = childAt(*grand, 0);
    if (!hidden) return;
    hidden->setActive(false);
    RunContext* ms = RunContext::current();
    if (ms) play(ms->planeBlastSound);
    if (SoundManager* sm = SoundManager::Instance()) play(sm->MusicSource);
    if (ms && ms->fadeLayer) ms->fadeLayer->setActive(true);
}

void DamageControl::PlaneBlast(GameObject* planePart) {
    if (planePart) startRoutine(planeBlastRoutine(planePart), "planeBlast");
}

Routine DamageControl::planeBlastRoutine(Ref<GameObject> part) {
    // The part is dereferenced without a test; PlaneBlast and entryRoutine both check it first.
    GameObject* parent = parentOf(*part);
    GameObject* grand = parent ? parentOf(*parent) : nullptr;
    if (!grand) co_return;
    playParticles(childAt(*grand, 1));
    if (RunContext* ms = RunContext::current()) play(ms->planeBlastSound);
    // Kept as a Ref across the wait, because the plane may be destroyed in the half second before
    // it is hidden.
    Ref<GameObject> plane = parent;
    co_await WaitForSeconds(0.5f);
    if (plane) plane->setActive(false);
}

void DamageControl::DrumsScatter(GameObject* drums) {
    if (!drums) return;
    RunContext* ms = RunContext::current();
    if (ms) {
        const int v = DataStorage::current_vehicle();
        // The stored vehicle number is checked against the list before it is used as an index. The
        // high angular drag then makes the vehicle's spin die down quickly.
        if (v >= 0 && v < int(ms->AllPlayers.size()) && ms->AllPlayers[size_t(v)])
            if (auto* rb = ms->AllPlayers[size_t(v)]->getComponent<Rigidbody>()) rb->setAngularDrag(20);
        play(ms->planeBlastSound);
    }
    for (Transform* t : drums->transform().children()) {
        auto* rb = t->gameObject().getComponent<Rigidbody>();
        if (!rb) return;
        // A kinematic body ignores forces, so this has to come before the impulse.
        rb->setIsKinematic(false);
        rb->addForce(Vec3(0, 0, 0.2f), ForceMode::Impulse);
    }
}

void DamageControl::FanRingCollapse(GameObject* ring) {
    if (!ring) return;
    if (RunContext* ms = RunContext::current()) play(ms->fanBreakingSound);
    // Frees the owner's body from its constraints, including the Z lock that FreezeZ may have set.
    if (auto* rb = getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::None);
    GameObject* parent = parentOf(*ring);
    GameObject* fan = parent ? childAt(*parent, 0) : nullptr;
    if (!fan) return;
    // The spinners are looked up by class name. One that the fan does not carry yields null from
    // the cast and is skipped. They are stopped before the fan is handed over to physics.
    for (const char* spinner : {"Rotation2", "Rotation3", "ObjectRotator"})
        if (auto* b = dynamic_cast<Behaviour*>(fan->getComponent(spinner))) b->setEnabled(false);
    makeDynamic(*fan);
    for (Transform* t : fan->transform().children()) makeDynamic(t->gameObject());
}

void DamageControl::FreezeZ(GameObject* limit) {
    if (!limit) return;
    if (auto* rb = getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::FreezePositionZ);
    disableBox(*limit);
}

// ---- the garage's customisation marker ----

void DamageControl::onUiTriggerEnter(UiTrigger& other) { MarkerEnter(&other.gameObject()); }
// Marker contacts go straight to the handler without passing through contacts_.
void DamageControl::onUiTriggerExit(UiTrigger& other) { MarkerExit(&other.gameObject()); }

namespace {
// The highlight of a list item: the animator of its list-box element.
Animator* highlightOf(GameObject& item) {
    Transform* box = item.transform().parent();
    // An item with no parent has no highlight, and callers test for null.
    return box ? box->gameObject().getComponent<Animator>() : nullptr;
}
void restartHighlight(GameObject& item) {
    if (Animator* a = highlightOf(item)) {
        // MarkerExit switches the animator off, so it must be switched on again before its
        // animation is restarted.
        a->setEnabled(true);
        a->rebind();
    }
}
} // namespace

// Applies the list item under the marker to the vehicle on show; the item's tag tells colour, tyre
// and sticker apart. Sound, highlight and particles play even when the vehicle has no usable
// material entry, because only the material changes test for it.
void DamageControl::MarkerEnter(GameObject* item) {
    GarageShowroom* garage = GarageShowroom::current();
    if (!item || !ownIs("marker") || !garage) return;
    const int v = garage->shownVehicle();
    // An index outside the list gives null rather than a reference past its end, for example
    // vehicle 5 with five entries.
    vehicleTextures* mats = v >= 0 && v < int(VehicleTextures.size()) ? &VehicleTextures[size_t(v)] : nullptr;
    const int k = GarageShowroom::itemIndex(*item);
    if (item->compareTag("colorSelection")) {
        restartHighlight(*item);
        garage->playSelectionSound();
        // While counter is 0 the tutorials stay up; the increment below lets the next colour hide
        // them.
        if (counter > 0) garage->hideTutorials();
        // The colour is read from the swatch's own graphic, so what the player sees in the list is
        // what the body gets.
        if (auto* swatch = item->getComponent<Graphic>(); swatch && mats && mats->bodyMaterial)
            mats->bodyMaterial->setColor("_Color", swatch->color);
        counter += 1;
        garage->playChangeParticles();
    } else if (item->compareTag("tyreSelection")) {
        garage->playSelectionSound();
        restartHighlight(*item);
        if (auto tex = garage->tyreTexture(k); tex && mats && mats->tyreMaterial)
            for (const char* slot : {"_MainTex", "_DetailAlbedoMap", "_EmissionMap"}) mats->tyreMaterial->setTexture(slot, tex);
        garage->playChangeParticles();
        if (v >= 0 && v < int(VehicleTyres.size()))
            for (const Ref<GameObject>& tyre : VehicleTyres[size_t(v)].tyres) {
                if (!tyre) continue;
                // Each tyre is shrunk to zero first so that it visibly grows in over half a
                // second. It ends at scale 1 whatever its scale was before. The first entry of
                // type gives the easing, and an empty list means linear.
                tyre->transform().setLocalScale(Vec3(0));
                Tween::scale(tyre.get(), Vec3(1), 0.5f).setEase(type.empty() ? Ease::Linear : type[0]);
            }
    } else if (item->compareTag("stickerSelection")) {
        restartHighlight(*item);
        garage->playSelectionSound();
        // A sticker texture depends on both vehicle and item, unlike the tyre texture, which is
        // chosen by item alone.
        if (auto tex = garage->stickerTexture(v, k); tex && mats && mats->stickerMaterial) mats->stickerMaterial->setMainTexture(tex);
        garage->playChangeParticles();
    }
}

void DamageControl::MarkerExit(GameObject* item) {
    if (!item || !ownIs("marker")) return;
    // Only the highlight is undone; the colour, tyre or sticker applied on entry stays on the
    // vehicle.
    if (item->compareTag("colorSelection") || item->compareTag("tyreSelection") || item->compareTag("stickerSelection"))
        if (Animator* a = highlightOf(*item)) a->setEnabled(false);
}

void vehicleTextures::reflect(TypeInfo<vehicleTextures>& t) {
    t.field("bodyRenderer", &vehicleTextures::bodyRenderer)
        .field("bodyMaterial", &vehicleTextures::bodyMaterial)
        .field("stickerMaterial", &vehicleTextures::stickerMaterial)
        .field("StickerRenderer", &vehicleTextures::StickerRenderer)
        .field("tyreMaterial", &vehicleTextures::tyreMaterial)
        .field("TyreRenderer", &vehicleTextures::TyreRenderer);
}

void vehicleTyres::reflect(TypeInfo<vehicleTyres>& t) { t.field("tyres", &vehicleTyres::tyres); }

void DamageControl::reflect(TypeInfo<DamageControl>& t) {
    using D = DamageControl;
    t.staticField("instance", &D::instance);
    t.field("type", &D::type)
        .field("CoinsCount", &D::CoinsCount)
        .field("counter", &D::counter)
        .field("MagnetPuller", &D::MagnetPuller)
        .field("VehicleTextures", &D::VehicleTextures)
        .field("VehicleTyres", &D::VehicleTyres)
        .field("animSpeed", &D::animSpeed)
        .field("isSplineEnable", &D::isSplineEnable)
        .field("isSplineEnable_loop", &D::isSplineEnable_loop)
        .method("Enter", &D::Enter)
        .method("Exit", &D::Exit)
        .method("TakeCoin", &D::TakeCoin)
        .method("BreakProp", &D::BreakProp)
        .method("FanBlast", &D::FanBlast)
        .method("PlaneBlast", &D::PlaneBlast)
        .method("DrumsScatter", &D::DrumsScatter)
        .method("FanRingCollapse", &D::FanRingCollapse)
        .method("FreezeZ", &D::FreezeZ)
        .method("MarkerEnter", &D::MarkerEnter)
        .method("MarkerExit", &D::MarkerExit);
}

} // namespace game

/*
 * Runs free mode as a loop over pickup sets: enabling the manager lays out a set, a touched pickup
 * reports back through PickUpScript, and the gem's pickup moves on to the next set after a short
 * delay. CurrentDiamond is the shared state that the arrow, the mini-map dot and the bot's route
 * follow, with the zero vector meaning that no gem is out. Beside this loop, a game-time deadline
 * opens an ad break that freezes the game until GameContinue, and showadsbool marks the break as
 * open. Disabling the manager reports the totals.
 */
#include "game/modes/freemode_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/common/numbering.hpp"
#include "game/modes/arena_contact.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

namespace {
bool freeMode() { return DataStorage::Current_Mode() == Mode::Free; }
void show(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}
const Color kGemMarker{1.0f, 0.25f, 0.55f, 1};
} // namespace

Ref<FreemodeManager> FreemodeManager::instance_;

FreemodeManager* FreemodeManager::Instance() { return instance_.get(); }

void FreemodeManager::awake() { instance_ = this; }

void FreemodeManager::onDestroy() {
    if (instance_.get() == this) instance_ = nullptr;
}

void FreemodeManager::onEnable() { CustomStart(); }

void FreemodeManager::onDisable() { SetFinalOstavoValues(); }

// Starts again from the first set with a full interval before the first break: enabled 5 s after
// the level load, the deadline is 126 s. The pickups are laid out whatever the mode is; here the
// mode decides just the mini-map.
void FreemodeManager::CustomStart() {
    ads_watched = 0;
    SequenceIndex = 0;
    FreeMode_AdTime = Time::timeSinceLevelLoad() + kAdInterval;
    show(ContinueButton, false);
    // The arena's mini-map serves free mode too: the player's arrow and the gem's dot.
    if (freeMode())
        if (RunContext* ms = RunContext::current()) show(ms->MiniMapCanvas, true);
    SetUpDiamond_Func();
}

// Hides the pickups of the previous set, then puts pickup j on child j of the current set. The
// shorter list decides, so a set of 8 children with 11 pickups leaves pickups 8 to 10 hidden. An
// index out of range or a null set leaves the first kPickups hidden.
void FreemodeManager::SetUpDiamond_Func() {
    for (int j = 0; j < kPickups && j < int(Picksups.size()); ++j)
        if (Picksups[size_t(j)]) Picksups[size_t(j)]->gameObject().setActive(false);
    if (SequenceIndex < 0 || size_t(SequenceIndex) >= ParentDiamondPosers.size() || !ParentDiamondPosers[size_t(SequenceIndex)]) return;
    Transform& set = *ParentDiamondPosers[size_t(SequenceIndex)];
    for (int j = 0; j < set.childCount() && j < int(Picksups.size()); ++j) {
        const Vec3 at = set.child(j)->position();
        if (Transform* p = Picksups[size_t(j)].get()) {
            p->gameObject().setActive(true);
            p->setPosition(at);
        }
        // The effect is moved along with its pickup now, because DeactivePickup plays it without
        // placing it.
        if (size_t(j) < pickupParticles.size() && pickupParticles[size_t(j)]) pickupParticles[size_t(j)]->transform().setPosition(at);
        if (j == kGem) {
            show(DiretionArrow, true);
            CurrentDiamond = at;
            if (MiniMap* map = MiniMap::current(); map && Picksups[size_t(j)]) map->addMarker(*Picksups[size_t(j)], kGemMarker);
        }
    }
}

void FreemodeManager::DeactivePickup(int i) {
    if (i >= 0 && size_t(i) < pickupParticles.size() && pickupParticles[size_t(i)]) pickupParticles[size_t(i)]->play();
    if (i != kGem) return;
    OstavoInitialization::FreeModeGemAcquired();
    Gems_Acquired += 1;
    // Until the next layout no gem is out. lateUpdate reads the zero vector that way, so a gem
    // must not be laid at the world origin.
    CurrentDiamond = Vec3(0);
    show(DiretionArrow, false);
    const int sets = int(ParentDiamondPosers.size());
    // Wraps after the last set: with 4 sets, index 3 goes to (3 + 1) % 4 = 0. Without sets the
    // index is 0, which avoids a modulo by zero.
    SequenceIndex = sets > 0 ? (SequenceIndex + 1) % sets : 0;
    // Dropping a pending call first keeps a single layout due. The delay also lets PickUpScript
    // hide the gem after this method returns; an immediate layout would show the gem at its new
    // place and then have it hidden.
    cancelInvoke("resetDiamonds");
    invoke("resetDiamonds", kNextSetDelay);
}

void FreemodeManager::resetDiamonds() { SetUpDiamond_Func(); }

void FreemodeManager::update() {
    if (freeMode()) checkAdBreak();
}

void FreemodeManager::lateUpdate() {
    if (!freeMode()) return;
    if (CurrentDiamond == Vec3(0)) {
        show(DiretionArrow, false);
    } else if (DiretionArrow) {
        DiretionArrow->transform().lookAt(CurrentDiamond);
    }
    if (MiniMap* map = MiniMap::current()) {
        if (!map->target)
            if (RunContext* ms = link_.get(); ms && ms->Player) map->target = &ms->Player->transform();
        // The first set is laid out as the run starts, before the map (shown by this manager) is
        // enabled, so the gem's dot is added here once there is a map to carry it.
        if (CurrentDiamond != Vec3(0) && size_t(kGem) < Picksups.size())
            if (Transform* gem = Picksups[size_t(kGem)].get(); gem && !map->hasMarker(*gem)) map->addMarker(*gem, kGemMarker);
    }
    // The bot drives for the gem; with none laid out it circles where it is.
    if (BotRoute && BotRoute->transform().childCount() > 0 && CurrentDiamond != Vec3(0))
        BotRoute->transform().child(0)->setPosition(CurrentDiamond);
}

void FreemodeManager::checkAdBreak() {
    const float now = Time::timeSinceLevelLoad();
    if (!(FreeMode_AdTime < now)) return;
    // With a break already open the deadline just moves on, so a second AdRoutine is not started
    // and the break is not counted twice.
    if (showadsbool) {
        FreeMode_AdTime = now + kAdInterval;
        return;
    }
    showadsbool = true;
    show(AdShowingPanel, true);
    if (RunContext* ms = RunContext::current(); ms && !ms->SkyBox_Unique.empty() && ms->SkyBox_Unique[0])
        RenderSettings::setSkybox(ms->SkyBox_Unique[0]);
    show(showadstext_Obj, true);
    if (ADTimeDisplayer_Text) ADTimeDisplayer_Text->gameObject().setActive(true);
    ads_watched += 1;
    OstavoInitialization::FreeModeAdWatched();
    if (Title) Title->text = "Please wait";
    Time::setTimeScale(0);
    startRoutine(AdRoutine(), "AdRoutine");
}

void FreemodeManager::showCountdown(const char* digit) {
    if (ADTimeDisplayer_Text) ADTimeDisplayer_Text->text = digit;
}

// Counts down for three seconds, asks for the interstitial, and offers the continue button one
// second later, four seconds after the start. The button appears even without an ads manager, so
// the player can still leave the frozen game.
Routine FreemodeManager::AdRoutine() {
    // Real time: the game is frozen while the panel is up.
    showCountdown("3");
    co_await WaitForSecondsRealtime(1);
    showCountdown("2");
    co_await WaitForSecondsRealtime(1);
    showCountdown("1");
    co_await WaitForSecondsRealtime(1);
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
    co_await WaitForSecondsRealtime(1);
    if (Title) Title->text = "Continue Freemode";
    show(showadstext_Obj, false);
    if (ADTimeDisplayer_Text) ADTimeDisplayer_Text->gameObject().setActive(false);
    show(ContinueButton, true);
}

void FreemodeManager::GameContinue() {
    if (!showadsbool) return;   // a stray press outside a break changes nothing
    // Stopped before the button is hidden, or a step still waiting could show it again over the
    // resumed game.
    stopRoutine("AdRoutine");
    show(ContinueButton, false);
    show(AdShowingPanel, false);
    FreeMode_AdTime = Time::timeSinceLevelLoad() + kAdInterval;
    showCountdown("3");
    Time::setTimeScale(1);
    showadsbool = false;
}

void FreemodeManager::SetFinalOstavoValues() {
    if (!freeMode()) return;
    OstavoInitialization::TotalFreemodeGemsAcquired(Gems_Acquired);
    OstavoInitialization::TotalFreemodeGameTime(Time::timeSinceLevelLoad());
    OstavoInitialization::TotalAdsWatched(ads_watched);
}

void FreemodeManager::reflect(TypeInfo<FreemodeManager>& t) {
    using F = FreemodeManager;
    t.staticProperty("Instance", &F::Instance);
    t.field("ParentDiamondPosers", &F::ParentDiamondPosers)
        .field("Picksups", &F::Picksups)
        .field("pickupParticles", &F::pickupParticles)
        .field("SequenceIndex", &F::SequenceIndex)
        .field("CurrentDiamond", &F::CurrentDiamond)
        .field("DiretionArrow", &F::DiretionArrow)
        .field("FreeMode_AdTime", &F::FreeMode_AdTime)
        .field("showadsbool", &F::showadsbool)
        .field("ads_watched", &F::ads_watched)
        .field("Gems_Acquired", &F::Gems_Acquired)
        .field("AdShowingPanel", &F::AdShowingPanel)
        .field("showadstext_Obj", &F::showadstext_Obj)
        .field("ContinueButton", &F::ContinueButton)
        .field("Title", &F::Title)
        .field("ADTimeDisplayer_Text", &F::ADTimeDisplayer_Text)
        .field("CoinParent", &F::CoinParent)
        .field("BotRoute", &F::BotRoute)
        .method("CustomStart", &F::CustomStart)
        .method("SetUpDiamond_Func", &F::SetUpDiamond_Func)
        .method("DeactivePickup", &F::DeactivePickup)
        .method("resetDiamonds", &F::resetDiamonds)
        .method("GameContinue", &F::GameContinue)
        .method("SetFinalOstavoValues", &F::SetFinalOstavoValues);
}

// The manager is told first and the pickup hides itself afterwards, even when there is no manager.
// A visitor not tagged Player leaves it in place.
void PickUpScript::onTriggerEnter(Collider& other) {
    if (!arenaVisitor(other).compareTag("Player")) return;
    if (FreemodeManager* fm = FreemodeManager::Instance()) fm->DeactivePickup(ID);
    gameObject().setActive(false);
}

void PickUpScript::reflect(TypeInfo<PickUpScript>& t) { t.field("ID", &PickUpScript::ID); }

} // namespace game

/*
 * Holds the shared behaviour of a garage: showing one vehicle at a time, selling and upgrading it,
 * and opening the customisation view. index() names the vehicle on show, and RefreshVehicle
 * rebuilds the price, lock and buttons from it and from the stored ownership, so it has to run
 * after a change to either unless showOwnedControls does the work. update moves the stat bars on
 * its own every frame. The customisation view opens and closes through two named routines, each
 * stopped by the opposite action. Derived screens fill in the rules through the virtual calls.
 */
#include "game/menus/garage/garage_screen.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {

void play(const Ref<AudioSource>& s) {
    if (s) s->play();
}

// Enables an animator and starts it again from its first state.
void restart(Animator* a) {
    if (!a) return;
    a->setEnabled(true);
    a->rebind();
}

Animator* animatorOf(const Ref<GameObject>& g) { return g ? g->getComponent<Animator>() : nullptr; }

// The box is simply the parent of the price text, so hiding it hides the text with it. Null when
// there is no text or no parent.
GameObject* priceBox(const Ref<Text>& price) {
    if (!price) return nullptr;
    Transform* p = price->transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// The padlock stands small at the left end of the price; a vehicle not sold for cash has no price
// and no buy button, so its lock takes the buy button's place instead of floating beside nothing.
// Both places come from the scene (the lock, the price box and the buy button share one anchor).
void placeLock(const Ref<GameObject>& lock, GameObject* price, const Ref<GameObject>& buy, bool forCash) {
    auto* rt = lock ? lock->getComponent<RectTransform>() : nullptr;
    auto* priceRt = price ? price->getComponent<RectTransform>() : nullptr;
    auto* buyRt = buy ? buy->getComponent<RectTransform>() : nullptr;
    // All three are needed to work out a place; if one is missing, the lock stays where the scene
    // put it.
    if (!rt || !priceRt || !buyRt) return;
    const float lockWidth = rt->size().x * 0.55f;
    if (forCash) {
        // Puts the lock's right edge 8 units left of the price box, assuming centred pivots. For a
        // lock 100 wide and a box 200 wide, the scaled lock is 55 wide and its centre lies 100 +
        // 27.5 + 8 = 135.5 to the left; subtracting -6 raises it by 6.
        rt->setAnchoredPosition(priceRt->anchoredPosition() - Vec2(priceRt->size().x * 0.5f + lockWidth * 0.5f + 8.0f, -6.0f));
        lock->transform().setLocalScale(Vec3(0.55f));
    } else {
        rt->setAnchoredPosition(buyRt->anchoredPosition());
        lock->transform().setLocalScale(Vec3(0.8f));
    }
}

// The confirm button's tint: its colour times grey/255 (255 shows it as built, 90 greys it out).
void tint(const Ref<Button>& b, int grey) {
    if (!b) return;
    // The same factor goes to red, green and blue, so 90 gives about 0.35 of full brightness while
    // alpha stays at 1.
    const float c = float(grey) / 255.0f;
    b->normalColor = Color(c, c, c, 1);
    b->refreshTint();
}

} // namespace

void specification::reflect(TypeInfo<specification>& t) {
    t.field("speed", &specification::speed)
        .field("Power", &specification::Power)
        .field("ChargeCapacity", &specification::ChargeCapacity)
        .field("UpgradePrice", &specification::UpgradePrice);
}

void textureList::reflect(TypeInfo<textureList>& t) { t.field("textures", &textureList::textures).range(0, 256); }

bool GarageScreen::owned(int v) const { return DataStorage::VehicleStatus(v) == 1; }

// A screen that is not in the build leaves the player in the garage (logged).
void GarageScreen::loadThroughLoading(const char* scene) { MainScript::goToScene(scene); }

void GarageScreen::writeCash() {
    if (Totalcash) Totalcash->text = std::to_string(DataStorage::Cash()) + "$";
}

// ---- the stage --------------------------------------------------------------------------------------

Routine GarageScreen::garageStart() {
    Device::setKeepScreenOn(true);
    writeCash();
    // Vehicle 0 is granted on every visit, so the player has at least one vehicle to drive.
    DataStorage::VehicleStatus(0, 1);
    show(UpgradePanal, false);
    // Exhaust effects are shown only on devices with more memory than the threshold; otherwise
    // they stay as the scene has them.
    if (Device::memoryMB() > kExhaustMemoryMB) {
        for (const Ref<GameObject>& g : carExhaustparticles) show(g, true);
        show(garageData, true);
    }
    celebrateFirstUnlock();
    // Read after the celebration, which may have moved the index to another vehicle.
    const int v = index();
    if (v >= 0 && v < vehicleCount()) show(myVehicles[size_t(v)], true);
    co_await WaitForSeconds(0.05f);
    RefreshVehicle();
}

void GarageScreen::update() {
    const int v = index();
    const auto& all = specs();
    if (v < 0 || v >= int(all.size())) return;
    // An upgrade adds 10 points to each of the three bars; the stored specification itself is not
    // changed.
    up = DataStorage::UpgradeStatus(v) == 1 ? 10 : 0;
    // The share of the remaining distance covered this frame. The clamp matters for frames longer
    // than 0.2 seconds, where the bar would otherwise shoot past its target.
    const float t = std::clamp(5.0f * Time::deltaTime(), 0.0f, 1.0f);
    const specification& s = all[size_t(v)];
    auto move = [&](const Ref<Image>& bar, int value) {
        if (!bar) return;
        // A value of 60 on an upgraded vehicle aims at (60 + 10) / 100 = 0.7. With a 0.02 second
        // frame the share is 0.1, so a bar at 0.5 moves to 0.52.
        const float target = float(value + up) / 100.0f;
        bar->setFillAmount(bar->fillAmount() + (target - bar->fillAmount()) * t);
    };
    move(speed, s.speed);
    move(Power, s.Power);
    move(chargeCap, s.ChargeCapacity);
}

// Steps forward for 0 and back for 1, wrapping at both ends: with 12 vehicles, 11 goes on to 0 and
// 0 goes back to 11. The empty garage is turned away early, since wrapping would leave no valid
// index.
void GarageScreen::BusChange(int way) {
    if (way != 0 && way != 1) return;
    if (vehicleCount() == 0) return;
    if (carChangeParticles && !carChangeParticles->isPlaying()) carChangeParticles->play();
    for (const Ref<GameObject>& g : myVehicles) show(g, false);
    // A reference, so the steps below change the screen's index itself, and RefreshVehicle sees
    // the new vehicle.
    int& v = index();
    if (way == 0) {
        ++browse();
        if (++v >= vehicleCount()) v = 0;
    } else {
        if (--v < 0) v = vehicleCount() - 1;
        --browse();
    }
    show(myVehicles[size_t(v)], true);
    RefreshVehicle();
}

void GarageScreen::BusSelect(int bus_number) {
    browse() = bus_number;
    RefreshVehicle();
}

Button* GarageScreen::buyInteractable() const { return BuyB.get(); }

void GarageScreen::RefreshVehicle() {
    const int last = int(vehicalPos.size()) - 1;
    int& b = browse();
    // The browse position wraps by the number of positions, separately from the vehicle index.
    // With no positions last is -1, and both branches still end at 0.
    if (b > last) b = 0;
    if (b < 0) b = std::max(last, 0);

    const int v = index();
    if (truckNameText && v >= 0 && v < int(trcukNames.size())) truckNameText->text = trcukNames[size_t(v)];
    const auto& price = prices();
    // A vehicle without an entry in the price list counts as costing 0.
    const int cost = v >= 0 && v < int(price.size()) ? price[size_t(v)] : 0;
    // This only ever enables the button. A vehicle the player cannot afford is dealt with in Buy,
    // which checks the cash again.
    if (DataStorage::Cash() >= cost)
        if (Button* buy = buyInteractable()) {
            buy->setInteractable(true);
            if (auto* a = buy->getComponent<Animator>()) a->setEnabled(true);
        }
    if (TrainPrice) TrainPrice->text = std::to_string(cost) + "$";

    if (owned(v)) {
        showOwnedControls(v);
    } else {
        show(customizationBtn, false);
        show(UpgradeButton, false);
        if (next_btn) {
            // The button is hidden and also disabled; showOwnedControls undoes both together.
            next_btn->gameObject().setActive(false);
            next_btn->setInteractable(false);
        }
        tint(next_btn, 90);
        show(LockImg, true);
        if (LockImg && LockImg->transform().childCount() > 0) {
            Transform* c = LockImg->transform().child(0);
            // The lock's animation is started again only when it has reached a state tagged
            // "empty", so one still playing is not cut off.
            if (c->childCount() > 0)
                if (auto* a = c->child(0)->gameObject().getComponent<Animator>(); a && a->currentStateHasTag("empty")) restart(a);
        }
        show(FreeTrial, true);
        const bool cash = buyableWithCash(v);
        if (GameObject* box = priceBox(TrainPrice)) box->setActive(cash);
        show(BuyButton, cash);
        // Comes after the cash rule is known, because the lock sits beside the price or takes the
        // buy button's place accordingly.
        placeLock(LockImg, priceBox(TrainPrice), BuyButton, cash);
    }
    refreshExtra();
}

// Undoes everything the locked branch of RefreshVehicle shows. Buy calls it directly, so a
// purchase changes the controls at once without a full refresh.
void GarageScreen::showOwnedControls(int v) {
    if (GameObject* box = priceBox(TrainPrice)) box->setActive(false);
    show(customizationBtn, canCustomise(v));
    if (next_btn) {
        next_btn->gameObject().setActive(true);
        next_btn->setInteractable(true);
    }
    tint(next_btn, 255);
    show(BuyButton, false);
    show(FreeTrial, false);
    show(LockImg, false);
    show(UpgradeButton, DataStorage::UpgradeStatus(v) != 1);
}

void GarageScreen::Buy() {
    const int v = index();
    const auto& price = prices();
    // The owned check keeps a repeated press from charging twice for the same vehicle.
    if (v < 0 || v >= int(price.size()) || owned(v) || !buyableWithCash(v)) return;   // nothing to sell
    const int cost = price[size_t(v)];
    // Having exactly the price is enough. When short, nothing is stored: the player gets the
    // sound, a vibration and the toast, whose animation is restarted so that it plays on each
    // attempt.
    if (DataStorage::Cash() < cost) {
        play(unableToBuySound);
        Device::vibrate();
        if (toastMsgText) {
            toastMsgText->setActive(true);
            restart(animatorOf(toastMsgText));
        }
        return;
    }
    if (unlockItemParticles) unlockItemParticles->play();
    play(rewardSound);
    DataStorage::VehicleStatus(v, 1);
    DataStorage::Cash(DataStorage::Cash() - cost);
    // The label is not bound to the stored cash, so it is rewritten after each spending.
    writeCash();
    // Checked after the new vehicle is stored, so that the purchase completing the collection
    // counts.
    bool all = true;
    for (int k = 0; k < Vehicles::kGarageCount; ++k) all = all && owned(k);
    if (all) DataStorage::UnlockAllVehicles(1);
    showOwnedControls(v);
    refreshExtra();
}

void GarageScreen::UpgradePanalButton(bool a) {
    const int v = index();
    const auto& all = specs();
    // Without a specification the price shown is 0; Upgrade checks the index again and sells
    // nothing in that case.
    const int cost = v >= 0 && v < int(all.size()) ? all[size_t(v)].UpgradePrice : 0;
    if (a) {
        if (UpgradeText) UpgradeText->text = "Do You want to Upgrade this Car for " + std::to_string(cost) + "$";
        // Returns the panel to its question, since an earlier Upgrade without enough cash may have
        // left the cash box showing in its place.
        show(upgradebox, true);
        show(cashbox, false);
        show(freecash1, false);
        show(freecash2, true);
    } else {
        show(freecash1, true);
        show(freecash2, false);
    }
    show(UpgradePanal, a);
}

void GarageScreen::Upgrade() {
    const int v = index();
    const auto& all = specs();
    if (v < 0 || v >= int(all.size()) || !owned(v) || DataStorage::UpgradeStatus(v) == 1) {
        show(UpgradePanal, false);   // once per vehicle, and only of one the player owns
        return;
    }
    const int cost = all[size_t(v)].UpgradePrice;
    // The panel stays open here and swaps the question for the cash box, unlike the other ways
    // out, which close it.
    if (DataStorage::Cash() < cost) {
        show(upgradebox, false);
        show(cashbox, true);
        return;
    }
    DataStorage::UpgradeStatus(v, 1);
    DataStorage::Cash(DataStorage::Cash() - cost);
    writeCash();
    show(UpgradePanal, false);
    // Rebuilds the controls so that the upgrade button disappears; the longer bars follow from
    // update, which reads the stored status each frame.
    RefreshVehicle();
}

// Names other than "Back" and "Next" do nothing. Three modes go back to the mode selection, the
// rest to the level selection.
void GarageScreen::ControlsHandling(std::string name) {
    if (name == "Back") {
        const int mode = DataStorage::Current_Mode();
        const bool fromModes = mode == Mode::Pvp || mode == Mode::Free || mode == Mode::Derby;
        loadThroughLoading(fromModes ? Scenes::kModeSelection : Scenes::kLevelSelection);
    } else if (name == "Next") {
        confirm();
    }
}

// ---- the customisation view -------------------------------------------------------------------------

void GarageScreen::setInteractable(const Ref<GameObject>& g, bool on) {
    if (!g) return;
    if (auto* b = g->getComponent<Button>()) b->setInteractable(on);
}

void GarageScreen::slide(const Ref<GameObject>& g, float x, float time) {
    if (!g) return;
    // A newer slide of the same button replaces the one under way, so the last choice wins.
    auto it = slides_.find(g.get());
    if (it != slides_.end()) it->second.cancel();
    slides_[g.get()] = Tween::moveLocalX(g.get(), x, time).setEase(Ease::Linear);
}

// Depth is kept as it is; only width and height spring to the target size.
void GarageScreen::pop(const Ref<GameObject>& g, float to) {
    if (!g) return;
    const float z = g->transform().localScale().z;
    Tween::scale(g.get(), Vec3(to, to, z), 1.5f).setEase(Ease::OutElastic);
}

void GarageScreen::moveList(const Ref<GameObject>& g, float x, float y) {
    if (!g) return;
    // Drops a move still under way, so a list whose tab is switched quickly ends at the latest
    // place and is not pulled two ways.
    Tween::cancel(&g->transform());
    Tween::moveLocal(g.get(), Vec3(x, y, g->transform().localPosition().z), 1.0f);
}

// Callers that highlight one tab run this first and then slide that tab, since slide keeps only
// the newest movement of a button.
void GarageScreen::allTabs(bool interactable, float x, float time) {
    for (const Ref<GameObject>& b : customizationBtns) {
        setInteractable(b, interactable);
        slide(b, x, time);
    }
}

void GarageScreen::customizationBtnFun() {
    menu::click();
    if (cameraAnim) {
        // The restart comes before the trigger, so the zoom begins from the animator's first
        // state.
        restart(cameraAnim.get());
        cameraAnim->setTrigger("zoomInMyCamera");
    }
    show(UIPanel, false);
    beforeOpen();
    // After a recent close the main panel is still waiting to return; without this stop it would
    // appear over the view being opened.
    stopRoutine("showUIPanel");
    Behaviour::startRoutine(showCloseBtn(), "showCloseBtn");
}

Routine GarageScreen::showCloseBtn() {
    co_await WaitForSeconds(1);
    if (customizationCloseBtn) {
        customizationCloseBtn->setActive(true);
        // Shrunk to nothing first, so that the pop grows it from zero on each opening.
        customizationCloseBtn->transform().setLocalScale(Vec3(0, 0, 1));
        pop(customizationCloseBtn, 1);
    }
    if (customizationTopBar) {
        customizationTopBar->setActive(true);
        customizationTopBar->transform().setLocalScale(Vec3(0, 1, 0));
        Tween::scaleX(customizationTopBar.get(), 1, 1.5f).setEase(Ease::OutElastic);
    }
    // The tabs are made invisible by scale before showCustomizationBtns activates and pops them;
    // otherwise they would flash up at full size.
    for (const Ref<GameObject>& b : customizationBtns)
        if (b) b->transform().setLocalScale(Vec3(0, 0, 1));
    if (ChangeSkinBtn) ChangeSkinBtn->transform().setLocalScale(Vec3(0, 0, 1));
    co_await WaitForSeconds(0.3f);
    // Awaited inside this routine instead of being started under a name of its own, so the reveal
    // remains part of what a close stops.
    co_await showCustomizationBtns();
}

void GarageScreen::closeCustomizationPanel(GameObject* obj) {
    menu::click();
    stopRoutine("showCloseBtn");   // a close during the reveal: no tab pops in after it
    // The very short time puts the tabs back almost at once, before they are hidden below, so the
    // next opening finds them at rest.
    allTabs(true, kTabRest, 0.01f);
    closeLists(obj);
    if (cameraAnim) cameraAnim->setTrigger("zoomOutMyCamera");
    for (const Ref<GameObject>& b : customizationBtns) show(b, false);
    isStartAnimated = false;
    Behaviour::startRoutine(showUIPanel(), "showUIPanel");
}

// Leaves a second for the zoom out before the main panel returns with its effects. Opening the
// view again within that second cancels it.
Routine GarageScreen::showUIPanel() {
    co_await WaitForSeconds(1);
    show(UIPanel, true);
    if (unlockItemParticles) unlockItemParticles->play();
    play(rewardSound);
}

} // namespace game

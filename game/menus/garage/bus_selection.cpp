/*
 * Supplies the parts of the garage that are particular to this screen, while GarageScreen drives
 * the browsing, buying and upgrading and calls back through the overrides. awake resets the
 * selection and registers the screen, start launches the shared opening routine, and confirm
 * stores the chosen vehicle and picks the next scene by mode. The customisation methods keep one
 * tab pushed forward and its list on screen, with a separate tab set for the hero vehicle. The
 * remaining overrides answer the customisation marker through GarageShowroom.
 */
#include "game/menus/garage/bus_selection.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/image.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"

namespace game {

Ref<BusSelection> BusSelection::instance;

namespace {
constexpr const char* kFirstUnlockKey = "1stvehicleUnlocked";
// Owned vehicles without a customisation view of their own.
bool withoutCustomisation(int v) { return v == 1 || v == 3 || v == 4; }
constexpr int kCashOnlyNever = 2;   // a vehicle only a video or a gift opens
} // namespace

// Begins each visit at vehicle 0 with the whole turntable hidden. vehicleIndex is static and would
// otherwise carry over from the last visit; garageStart later shows the one vehicle it points to.
void BusSelection::awake() {
    for (const Ref<GameObject>& g : myVehicles) show(g, false);
    DataStorage::current_vehicle(0);
    bus_select = 0;
    if (truckNameText && !trcukNames.empty()) truckNameText->text = trcukNames[0];
    vehicleIndex = 0;
    level_no = {0, 3, 6};
    instance = this;
    GarageShowroom::setCurrent(this);
}

void BusSelection::start() { Behaviour::startRoutine(garageStart(), "start"); }

void BusSelection::onDestroy() {
    if (instance.get() == this) instance.reset();
    // Withdraws the registration made in awake, so the marker does not go on asking a destroyed
    // screen.
    GarageShowroom::clearCurrent(this);
}

// garageStart calls this before it reads the index, so moving the index here is enough to bring
// vehicle 1 onto the turntable. The stored key limits it to once, and it waits until the vehicle
// is owned.
void BusSelection::celebrateFirstUnlock() {
    if (DataStorage::getInt(kFirstUnlockKey) != 0 || !owned(kHeroVehicle)) return;
    DataStorage::setInt(kFirstUnlockKey, 1);
    DataStorage::current_vehicle(kHeroVehicle);
    vehicleIndex = kHeroVehicle;
    if (unlockItemParticles) unlockItemParticles->play();
    if (rewardSound) rewardSound->play();
}

bool BusSelection::canCustomise(int v) const { return !withoutCustomisation(v); }
bool BusSelection::buyableWithCash(int v) const { return v != kCashOnlyNever; }

// Reached through ControlsHandling with "Next", from the button as well as from
// UpdateVehicleAfterReward.
void BusSelection::confirm() {
    // The button is hidden on a locked vehicle; only a granted trial drives one.
    if (!owned(vehicleIndex) && !VideoVehicle) return;
    DataStorage::current_vehicle(vehicleIndex);
    DataStorage::CurrentVehicle(vehicleIndex);
    switch (DataStorage::Current_Mode()) {
    case Mode::Ramp: loadThroughLoading(Scenes::kEnvSelection); break;
    case Mode::Jungle:
    case Mode::Free:
    case Mode::Derby: loadThroughLoading(Scenes::kGamePlay); break;
    case Mode::Pvp: loadThroughLoading(Scenes::kVsScreen); break;
    case Mode::Dragon:
    case Mode::Stunt:
    case Mode::SciFi:
        // These modes need the downloaded bundle. Without it the player gets the error and stays
        // in the garage, though the vehicle choice above has already been stored.
        if (!ConstantValues::AssetBundleLoaded) {
            if (BundlesRetriever* br = BundlesRetriever::Instance()) br->ShowError();
            return;
        }
        loadThroughLoading(Scenes::kGamePlay);
        break;
    // An unlisted mode keeps the vehicle choice but loads no scene.
    default: break;
    }
}

// Sends the player off in a vehicle lent for a run. The previous vehicle must be saved before
// current_vehicle is overwritten, and VideoVehicle must be true before ControlsHandling, because
// confirm turns away a vehicle that is neither owned nor on trial.
void BusSelection::UpdateVehicleAfterReward() {
    DataStorage::LastMenuSelectedCar = DataStorage::current_vehicle();
    DataStorage::CurrentCarToPlay = vehicleIndex;
    DataStorage::current_vehicle(vehicleIndex);
    VideoVehicle = true;
    MenuSelected = true;
    ControlsHandling("Next");
}

// ---- the customisation view ----

Routine BusSelection::showCustomizationBtns() {
    // An index past the end gives an empty reference, which the helpers below ignore, so a scene
    // with fewer tabs still works.
    auto tab = [this](size_t i) -> Ref<GameObject> { return i < customizationBtns.size() ? customizationBtns[i] : Ref<GameObject>(); };
    // The hero vehicle uses only tabs 1 and 3 plus the skin button, all popped together. It leaves
    // before the colour list, the marker and isStartAnimated are touched.
    if (vehicleIndex == kHeroVehicle) {
        Log::info("Super HeroCustomization");
        show(SuperHeroSelectionList, true);
        show(ChangeSkinBtn, true);
        for (size_t i : {size_t(1), size_t(3)}) {
            show(tab(i), true);
            setInteractable(tab(i), true);
            pop(tab(i), kTabScale);
        }
        pop(ChangeSkinBtn, kTabScale);
        slide(ChangeSkinBtn, kTabSelected);
        co_return;
    }
    show(colorSelectionList, true);
    moveList(colorSelectionList, kColourListX, kColourListY);
    for (size_t i = 0; i < customizationBtns.size(); ++i) {
        show(customizationBtns[i], true);
        setInteractable(customizationBtns[i], true);
        pop(customizationBtns[i], kTabScale);
        // Staggers the tabs: with three of them, the marker appears 0.6 seconds after the first
        // tab pops.
        co_await WaitForSeconds(0.2f);
    }
    show(selectionMarker, true);
    isStartAnimated = true;
    // The colour list is the one showing, so its tab starts out pushed forward and not clickable.
    setInteractable(tab(0), false);
    slide(tab(0), kTabSelected);
}

void BusSelection::changeCarColor(GameObject* btn) {
    // All tabs go back to rest first; the lines after it then single out the chosen one, whose new
    // slide replaces the one started here. In the other order the chosen tab would slide back too.
    allTabs(true, kTabRest);
    if (btn) setInteractable(Ref<GameObject>(btn), false);
    if (!customizationBtns.empty()) slide(customizationBtns[0], kTabSelected);
    // Lists are moved off to the side instead of being deactivated, so they can slide in again
    // when their tab is chosen.
    moveList(tyresSelectionList, kListHiddenX, 0);
    moveList(colorSelectionList, kColourListX, kColourListY);
    moveList(textureSelectionList, kListHiddenX, 0);
}

void BusSelection::changeCarTyre(GameObject* btn) {
    const Ref<GameObject> tyreTab = customizationBtns.size() > 1 ? customizationBtns[1] : Ref<GameObject>();
    // The hero set swaps between tyres and skins only, so it frees the skin button and hides the
    // skin list without touching the other tabs.
    if (vehicleIndex == kHeroVehicle) {
        setInteractable(ChangeSkinBtn, true);
        slide(ChangeSkinBtn, kTabRest);
        if (btn) setInteractable(Ref<GameObject>(btn), false);
        slide(tyreTab, kTabSelected);
        show(tyresSelectionList, true);
        show(SuperHeroSelectionList, false);
        show(selectionMarker, true);
        moveList(tyresSelectionList, kListShownX, 0);
        return;
    }
    allTabs(true, kTabRest);
    if (btn) setInteractable(Ref<GameObject>(btn), false);
    slide(tyreTab, kTabSelected);
    // The list is activated before it is moved, so that it is visible while it slides in.
    show(tyresSelectionList, true);
    moveList(colorSelectionList, kListHiddenX, kColourListY);
    moveList(textureSelectionList, kListHiddenX, 0);
    moveList(tyresSelectionList, kListShownX, 0);
}

void BusSelection::changeCarStickers(GameObject* btn) {
    allTabs(true, kTabRest);
    if (btn) setInteractable(Ref<GameObject>(btn), false);
    if (customizationBtns.size() > 2) slide(customizationBtns[2], kTabSelected);
    show(textureSelectionList, true);
    moveList(colorSelectionList, kListHiddenX, kColourListY);
    moveList(tyresSelectionList, kListHiddenX, 0);
    moveList(textureSelectionList, kListShownX, 0);
}

// The counterpart of the hero branch in changeCarTyre: the tyre tab goes back to rest and becomes
// clickable, its list slides away and the skin list returns. The marker shown for tyres is hidden
// again.
void BusSelection::changeCarHeroSkin(GameObject* btn) {
    const Ref<GameObject> tyreTab = customizationBtns.size() > 1 ? customizationBtns[1] : Ref<GameObject>();
    slide(tyreTab, kTabRest);
    if (customizationBtns.size() > 3) setInteractable(customizationBtns[3], true);
    setInteractable(tyreTab, true);
    pop(tyreTab, kTabScale);
    if (btn) setInteractable(Ref<GameObject>(btn), false);
    show(SuperHeroSelectionList, true);
    slide(ChangeSkinBtn, kTabSelected);
    moveList(tyresSelectionList, kListHiddenX, 0);
    show(selectionMarker, false);
}

// Clears both tab sets without asking which vehicle is shown, so it works whichever view was open.
// closeCustomizationPanel has already sent the tabs to rest and hides them afterwards.
void BusSelection::closeLists(GameObject* obj) {
    show(SuperHeroSelectionList, false);
    show(ChangeSkinBtn, false);
    moveList(colorSelectionList, kListHiddenX, kColourListY);
    moveList(tyresSelectionList, kListHiddenX, 0);
    moveList(textureSelectionList, kListHiddenX, 0);
    show(selectionMarker, false);
    if (obj) obj->setActive(false);
    show(customizationTopBar, false);
}

// ---- what the customisation marker reads ----

void BusSelection::playSelectionSound() {
    if (selectionSound) selectionSound->play();
}

void BusSelection::hideTutorials() {
    show(tutorial_1, false);
    show(tutorial_2, false);
}

void BusSelection::playChangeParticles() {
    // A burst already under way is left to finish instead of being started over.
    if (carChangeParticles && !carChangeParticles->isPlaying()) carChangeParticles->play();
}

// Any index without a texture, negative ones included, gives null, so the caller has to be ready
// for it.
std::shared_ptr<Texture> BusSelection::tyreTexture(int k) const {
    return k >= 0 && k < int(carTyres.size()) ? carTyres[size_t(k)] : nullptr;
}

// Checks the vehicle first and then the sticker within that vehicle's own list, since the lists
// can differ in length.
std::shared_ptr<Texture> BusSelection::stickerTexture(int v, int k) const {
    if (v < 0 || v >= int(VehicleTextures.size())) return nullptr;
    const auto& list = VehicleTextures[size_t(v)].textures;
    return k >= 0 && k < int(list.size()) ? list[size_t(k)] : nullptr;
}

void BusSelection::reflect(TypeInfo<BusSelection>& t) {
    using B = BusSelection;
    t.staticField("instance", &B::instance)
        .staticField("VideoVehicle", &B::VideoVehicle)
        .staticField("MenuSelected", &B::MenuSelected)
        .staticField("vehicleIndex", &B::vehicleIndex);
    // Registers what the garage screens share; only this screen's own members are added after it.
    reflectGarageScreen(t);
    t.field("bus_select", &B::bus_select)
        .method("UpdateVehicleAfterReward", &B::UpdateVehicleAfterReward)
        .method("changeCarColor", &B::changeCarColor)
        .method("changeCarStickers", &B::changeCarStickers);
}

} // namespace game

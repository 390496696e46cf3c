/*
 * Runs a garage of super cars in which the hero picked as a car's skin also stands on the stage.
 * awake() settles the selection and loads the hero numbers, start() paints the car materials from
 * them, and SetHeroTexture() later changes both paint and record. The stage follows
 * SelectedSuperCar, the browsed car, while painting and confirming go by vehicleIndex. Confirming
 * turns that index into a run-wide vehicle number, stores it and loads the next scene.
 */
#include "game/menus/super_selection/super_car_selection_manager.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

Ref<SuperCarSelectionManager> SuperCarSelectionManager::instance;

namespace {
// The defaults of the four stored heroes, written where a key is missing.
constexpr int kDefaultHero[SuperCarSelectionManager::kStoredHeroes] = {3, 4, 1, 0};
} // namespace

void superCarMaterials::reflect(TypeInfo<superCarMaterials>& t) {
    t.field("stickerMaterial", &superCarMaterials::stickerMaterial).field("tyreMaterial", &superCarMaterials::tyreMaterial);
}

void SuperCarSelectionManager::awake() {
    for (const Ref<GameObject>& g : myVehicles) show(g, false);
    // The stored choice is set to car 0 before it is read back, so an earlier visit's choice does
    // not carry over.
    DataStorage::CurrentSuperCar(0);
    SelectedSuperCar = vehicleIndex = DataStorage::CurrentSuperCar();
    if (truckNameText && vehicleIndex < int(trcukNames.size())) truckNameText->text = trcukNames[size_t(vehicleIndex)];
    instance = this;
    // Sized before the loop writes by index; entries past the stored cars are dropped.
    ActiveHeroCharacer.resize(kStoredHeroes);
    for (int car = 0; car < kStoredHeroes; ++car) {
        // A missing key is written first, so the read below finds a value: with nothing stored for
        // car 2, hero 1 is saved and then loaded.
        if (!DataStorage::hasKey(heroKey(car))) DataStorage::setInt(heroKey(car), kDefaultHero[car]);
        ActiveHeroCharacer[size_t(car)] = DataStorage::getInt(heroKey(car));
    }
}

void SuperCarSelectionManager::start() {
    // Each car wears the skin of its stored hero, as it did when the player chose it.
    for (size_t car = 0; car < vehicleMat.size() && car < ActiveHeroCharacer.size() && car < VehicleTextures.size(); ++car) {
        const auto& skins = VehicleTextures[car].textures;
        const int hero = ActiveHeroCharacer[car];
        // A stored number with no matching skin leaves the material's texture as it was.
        if (vehicleMat[car].stickerMaterial && hero >= 0 && hero < int(skins.size()))
            vehicleMat[car].stickerMaterial->setMainTexture(skins[size_t(hero)]);
    }
    Behaviour::startRoutine(garageStart(), "start");
}

void SuperCarSelectionManager::onDestroy() {
    // Only the registered screen clears the reference, so destroying an older one cannot drop a
    // newer one that has already woken.
    if (instance.get() == this) instance.reset();
}

Button* SuperCarSelectionManager::buyInteractable() const { return BuyButton ? BuyButton->getComponent<Button>() : nullptr; }

void SuperCarSelectionManager::refreshExtra() {
    if (owned(vehicleIndex)) Log::info("VehicleStatus " + std::to_string(DataStorage::VehicleStatus(vehicleIndex)));
    showHeroStage();
}

void SuperCarSelectionManager::showHeroStage() {
    const int car = SelectedSuperCar;
    // With no entry for the car, -1 matches no hero and the loop hides them all.
    const int hero = car >= 0 && car < int(ActiveHeroCharacer.size()) ? ActiveHeroCharacer[size_t(car)] : -1;
    for (size_t i = 0; i < HeroCharacters.size(); ++i) {
        GameObject* h = HeroCharacters[i].get();
        if (!h) continue;
        const bool on = int(i) == hero;
        h->setActive(on);
        if (!on) continue;
        // Only heroes 3 and 4 are placed by code; the others keep the position they already have.
        const float* at = i == 3 ? kHero3Pos : i == 4 ? kHero4Pos : nullptr;
        if (at) {
            h->transform().setLocalPosition(Vec3(at[0], at[1], at[2]));
            if (Pos) h->transform().setRotation(Pos->rotation());
        }
        // The backdrop shares the hero's number: hero 4 needs a fifth stage texture, and without
        // one the old backdrop stays.
        if (StageMaterial && i < StageTexture.size()) StageMaterial->setMainTexture(StageTexture[i]);
    }
}

void SuperCarSelectionManager::confirm() {
    // The button is hidden on a locked car; only a granted trial drives one.
    if (!owned(vehicleIndex) && !VideoVehicle) return;
    // A run numbers super cars after the ordinary vehicles, so super car 2 is stored as vehicle
    // 17.
    const int vehicle = vehicleIndex + Vehicles::kSuperCarOffset;
    DataStorage::current_vehicle(vehicle);
    DataStorage::CurrentVehicle(vehicle);
    // Ramp mode goes through the environment choice first; other modes load the game scene.
    loadThroughLoading(DataStorage::Current_Mode() == Mode::Ramp ? Scenes::kEnvSelection : Scenes::kGamePlay);
}

void SuperCarSelectionManager::UpdateVehicleAfterReward() {
    // Saved before current_vehicle is overwritten two lines down, or the earlier menu choice would
    // be lost.
    DataStorage::LastMenuSelectedCar = DataStorage::current_vehicle();
    DataStorage::CurrentCarToPlay = vehicleIndex;
    DataStorage::current_vehicle(vehicleIndex);
    Log::info("DataStorage.current_vehicle " + std::to_string(DataStorage::current_vehicle()));
    // Set before "Next" is handled, because confirm() lets an unowned car through only while this
    // flag is on.
    VideoVehicle = true;
    MenuSelected = true;
    ControlsHandling("Next");
}

// ---- the customisation view ----

void SuperCarSelectionManager::beforeOpen() {
    // The heroes leave the stage while the customisation view is open; closeLists() brings the
    // right one back through showHeroStage().
    for (const Ref<GameObject>& h : HeroCharacters) show(h, false);
}

// Opens the view on the skin tab and finishes in one pass, since nothing in it waits. Only the
// first two customisation buttons are shown and popped in.
Routine SuperCarSelectionManager::showCustomizationBtns() {
    show(SuperHeroSelectionList, true);
    show(ChangeSkinBtn, true);
    for (size_t i = 0; i < 2 && i < customizationBtns.size(); ++i) {
        show(customizationBtns[i], true);
        setInteractable(customizationBtns[i], true);
        pop(customizationBtns[i], kTabScale);
    }
    // The skin list is already open, so its own tab cannot be pressed until another one is chosen.
    setInteractable(ChangeSkinBtn, false);
    pop(ChangeSkinBtn, kTabScale);
    slide(ChangeSkinBtn, kTabSelected);
    isStartAnimated = true;
    co_return;
}

// Mirror of changeCarTyre(): the open list's tab slides to the selected place, the other returns
// to rest, and the pressed button is locked while its rival is unlocked. Both must change
// together, or a tab could stay locked with its list hidden.
void SuperCarSelectionManager::changeCarHeroSkin(GameObject* btn) {
    const Ref<GameObject> first = customizationBtns.empty() ? Ref<GameObject>() : customizationBtns[0];
    slide(first, kTabRest);
    if (customizationBtns.size() > 1) setInteractable(customizationBtns[1], true);
    setInteractable(first, true);
    pop(first, kTabScale);
    if (btn) setInteractable(Ref<GameObject>(btn), false);
    show(SuperHeroSelectionList, true);
    slide(ChangeSkinBtn, kTabSelected);
    show(tyresSelectionList, false);
}

void SuperCarSelectionManager::changeCarTyre(GameObject* btn) {
    setInteractable(ChangeSkinBtn, true);
    slide(ChangeSkinBtn, kTabRest);
    if (btn) setInteractable(Ref<GameObject>(btn), false);
    if (!customizationBtns.empty()) slide(customizationBtns[0], kTabSelected);
    show(tyresSelectionList, true);
    show(SuperHeroSelectionList, false);
}

// Paints the chosen skin and records it as the car's hero. The stage is not touched here; the new
// hero appears when closeLists() calls showHeroStage().
void SuperCarSelectionManager::SetHeroTexture(int textureNum) {
    const int car = vehicleIndex;
    if (car < 0 || car >= int(VehicleTextures.size())) return;
    const auto& skins = VehicleTextures[size_t(car)].textures;
    if (textureNum < 0 || textureNum >= int(skins.size())) return;   // no such skin: nothing changes
    if (car < int(vehicleMat.size()) && vehicleMat[size_t(car)].stickerMaterial)
        vehicleMat[size_t(car)].stickerMaterial->setMainTexture(skins[size_t(textureNum)]);
    // Makes room for a car past the end, with hero 0 in the gaps: for car 5 and four entries the
    // list grows to six, entry 4 stays 0 and entry 5 takes the new number.
    if (car >= int(ActiveHeroCharacer.size())) ActiveHeroCharacer.resize(size_t(car) + 1, 0);
    ActiveHeroCharacer[size_t(car)] = textureNum;
    // Cars beyond the stored four keep their choice in memory only.
    if (car < kStoredHeroes) DataStorage::setInt(heroKey(car), textureNum);
}

// The tyre textures are one list shared by all cars, unlike the skins, and the choice is put on
// the material without being stored.
void SuperCarSelectionManager::SetHeroTireTexture(int textureNum) {
    const int car = vehicleIndex;
    if (textureNum < 0 || textureNum >= int(VehicleTyresTex.size())) return;
    if (car >= 0 && car < int(vehicleMat.size()) && vehicleMat[size_t(car)].tyreMaterial)
        vehicleMat[size_t(car)].tyreMaterial->setMainTexture(VehicleTyresTex[size_t(textureNum)]);
}

void SuperCarSelectionManager::closeLists(GameObject* obj) {
    setInteractable(ChangeSkinBtn, true);
    slide(ChangeSkinBtn, kTabRest, 0.01f);
    show(SuperHeroSelectionList, false);
    // Runs after any skin change, so the stage shows the hero that now belongs to the browsed car.
    showHeroStage();
    Behaviour::startRoutine(heroChange(), "heroChange");
    show(ChangeSkinBtn, false);
    show(tyresSelectionList, false);
    if (obj) obj->setActive(false);
    show(customizationTopBar, false);
}

// Plays the change effect over about 1.3 seconds: a 0.3 second pause, then both particle effects
// start, and HeroParticles is hidden one second later.
Routine SuperCarSelectionManager::heroChange() {
    co_await WaitForSeconds(0.3f);
    if (HeroChangeParticles) {
        // Activated before play(), since a particle system on an inactive object does not run.
        HeroChangeParticles->gameObject().setActive(true);
        HeroChangeParticles->play();
    }
    show(HeroParticles, true);
    co_await WaitForSeconds(1);
    show(HeroParticles, false);
}

void SuperCarSelectionManager::reflect(TypeInfo<SuperCarSelectionManager>& t) {
    using S = SuperCarSelectionManager;
    t.staticField("instance", &S::instance)
        .staticField("VideoVehicle", &S::VideoVehicle)
        .staticField("MenuSelected", &S::MenuSelected);
    reflectGarageScreen(t);
    t.field("ActiveHeroCharacer", &S::ActiveHeroCharacer)
        .range(0, 64)
        .field("HeroCharacters", &S::HeroCharacters)
        .field("StageTexture", &S::StageTexture)
        .field("StageMaterial", &S::StageMaterial)
        .field("Pos", &S::Pos)
        .field("vehicleMat", &S::vehicleMat)
        .field("VehicleTyresTex", &S::VehicleTyresTex)
        .field("HeroChangeParticles", &S::HeroChangeParticles)
        .field("HeroParticles", &S::HeroParticles)
        .field("SelectedSuperCar", &S::SelectedSuperCar)
        .field("vehicleIndex", &S::vehicleIndex)
        .method("UpdateVehicleAfterReward", &S::UpdateVehicleAfterReward)
        .method("SetHeroTexture", &S::SetHeroTexture)
        .method("SetHeroTireTexture", &S::SetHeroTireTexture);
}

} // namespace game

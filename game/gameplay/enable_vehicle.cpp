/*
 * Offers a trial vehicle and starts the run with it. Opening the panel gathers its child displays,
 * shows one and stores the number read from that display's name in DataStorage::CurrentCarToPlay.
 * SetVehicleNow later makes that stored number the current vehicle, so it relies on an earlier
 * opening having found a valid name. It then loads the gameplay scene directly or lets MainScript
 * close the offer, depending on ObjectivePanel.
 */
#include "game/gameplay/enable_vehicle.hpp"

#include <charconv>
#include <string>

#include "engine/io/resources.hpp"
#include "game/common/scene_names.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/garage_choice.hpp"

namespace game {

Ref<EnableVehicle> EnableVehicle::Instance;

void EnableVehicle::onEnable() {
    Instance = this;
    // The list is the panel's displays; it is rebuilt, not grown, each time the panel opens.
    UnlockedVehicles.clear();
    Transform& panel = transform();
    for (int i = 0; i < panel.childCount() && i < kDisplays; ++i)
        UnlockedVehicles.push_back(&panel.child(i)->gameObject());
    if (UnlockedVehicles.empty()) {
        Log::warning(gameObject().path() + ": the try-a-vehicle panel has no vehicle displays");
        return;
    }
    const int count = int(UnlockedVehicles.size());
    RandomNumber = count >= 2 ? Random::range(0, count - 1) : 0;   // 0 .. count - 2
    int pick = RandomNumber;
    if (DataStorage::VehicleStatus(RandomNumber) == 1) pick = count - 1;
    for (int i = 0; i < count; ++i)
        if (UnlockedVehicles[size_t(i)]) UnlockedVehicles[size_t(i)]->setActive(i == pick);
    GameObject* chosen = UnlockedVehicles[size_t(pick)].get();
    if (!chosen) return;
    const std::string& name = chosen->name();
    int vehicle = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), vehicle);
    // The whole name must be a number: "7" gives 7, while "7b" stops early and an empty name
    // fails. On failure CurrentCarToPlay keeps its earlier value.
    if (ec != std::errc() || end != name.data() + name.size()) {
        Log::warning(chosen->path() + ": a vehicle display must be named by its vehicle number, not \"" + name + "\"");
        return;
    }
    DataStorage::CurrentCarToPlay = vehicle;
}

void EnableVehicle::SetVehicleNow() {
    // Must come before the next line, which overwrites the current vehicle.
    DataStorage::LastMenuSelectedCar = DataStorage::current_vehicle();
    DataStorage::current_vehicle(DataStorage::CurrentCarToPlay);
    BusSelectionFlags::VideoVehicle = true;
    BusSelectionFlags::MenuSelected = true;
    if (ObjectivePanel) {
        stopAllRoutines();
        Time::setTimeScale(1);
        Resources::clearCache();
        SceneManager::loadScene(Scenes::kGamePlay);
        return;
    }
    MainScript* ms = MainScript::Instance();
    if (!ms) {
        Log::warning("try-a-vehicle: no gameplay controller to move on from");
        return;
    }
    // Comparing this count after OfferClose tells whether it already navigated, so the scene is
    // not requested twice.
    const int before = MainScript::navigations;
    ms->OfferClose("Next");
    // A popup announced a screen instead of loading it: the trial goes there at once.
    auto shown = [](const Ref<GameObject>& g) { return g && g->activeSelf(); };
    const bool announced = shown(ms->newWorldOpenPopup) || shown(ms->newVehicleOpenPopup) || shown(ms->newModeOpenPopup);
    if (MainScript::navigations == before && announced && !DataStorage::sceneToBeLoadName.empty())
        MainScript::goToScene(DataStorage::sceneToBeLoadName);
}

void EnableVehicle::reflect(TypeInfo<EnableVehicle>& t) {
    t.staticField("Instance", &EnableVehicle::Instance);
    t.field("ObjectivePanel", &EnableVehicle::ObjectivePanel)
        .field("UnlockedVehicles", &EnableVehicle::UnlockedVehicles)
        .field("RandomNumber", &EnableVehicle::RandomNumber)
        .method("SetVehicleNow", &EnableVehicle::SetVehicleNow);
}

} // namespace game

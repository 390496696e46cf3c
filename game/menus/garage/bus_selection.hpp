#pragma once
// The vehicle garage ("Selection"): vehicles 0..11 on a turntable, bought, upgraded, lent for a run
// after a video, customised (body colour, tyres, stickers) and confirmed for the next screen by mode.
// Its trial flags live in game/run/garage_choice.hpp, where the run reads them; the customisation
// marker reads the garage through GarageShowroom.
#include "game/menus/garage/garage_screen.hpp"

namespace game {

class BusSelection : public GarageScreen, public BusSelectionFlags, public GarageShowroom {
public:
    static Ref<BusSelection> instance;   // the garage screen of the running scene, if any
    int bus_select = 0;

    static constexpr int kHeroVehicle = 1;   // shows the hero tab set in the customisation view

    void awake() override;
    void start() override;
    void onDestroy() override;

    void UpdateVehicleAfterReward();
    void changeCarColor(GameObject* btn);
    void changeCarStickers(GameObject* btn);
    void changeCarTyre(GameObject* btn) override;
    void changeCarHeroSkin(GameObject* btn) override;

    int& index() override { return vehicleIndex; }
    int& browse() override { return bus_select; }

    // ---- GarageShowroom ----
    int shownVehicle() const override { return vehicleIndex; }
    void playSelectionSound() override;
    void hideTutorials() override;
    void playChangeParticles() override;
    std::shared_ptr<Texture> tyreTexture(int k) const override;
    std::shared_ptr<Texture> stickerTexture(int v, int k) const override;

    static void reflect(TypeInfo<BusSelection>& t);

protected:
    void celebrateFirstUnlock() override;
    bool canCustomise(int v) const override;
    bool buyableWithCash(int v) const override;
    void confirm() override;
    Routine showCustomizationBtns() override;
    void closeLists(GameObject* obj) override;
};

} // namespace game

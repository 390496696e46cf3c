#pragma once
// The super-car garage ("SuperSelection"): super cars 0..3 (vehicles 15..18 in a run) with the hero
// who drives each on a stage beside it. It browses, sells, upgrades and lends like the vehicle
// garage; its customisation view picks the car's hero skin (which also picks the hero) and tyres.
// Ownership and upgrades share the entries of ordinary vehicles 0..3.
#include "game/menus/garage/garage_screen.hpp"

namespace engine {
class Material;
}

namespace game {

// One super car's skin and tyre materials.
struct superCarMaterials {
    static constexpr const char* recordName = "superCarMaterials";
    std::shared_ptr<Material> stickerMaterial, tyreMaterial;
    static void reflect(TypeInfo<superCarMaterials>& t);
};

class SuperCarSelectionManager : public GarageScreen, public SuperCarSelectionFlags {
public:
    static Ref<SuperCarSelectionManager> instance;

    std::vector<int> ActiveHeroCharacer = {3, 4, 1, 0};   // the hero of each super car
    std::vector<Ref<GameObject>> HeroCharacters;           // by hero number
    std::vector<std::shared_ptr<Texture>> StageTexture;    // by hero number
    std::shared_ptr<Material> StageMaterial;
    Ref<Transform> Pos;                                    // the rotation heroes 3 and 4 take
    std::vector<superCarMaterials> vehicleMat;
    std::vector<std::shared_ptr<Texture>> VehicleTyresTex;
    Ref<ParticleSystem> HeroChangeParticles;
    Ref<GameObject> HeroParticles;
    int SelectedSuperCar = 0;
    int vehicleIndex = 0;

    static constexpr int kStoredHeroes = 4;   // cars 0..3 keep their hero in the store
    // Where heroes 3 and 4 stand on the stage (local to the heroes' parent).
    static constexpr float kHero3Pos[3] = {354.3f, -2.3f, -84.2f};
    static constexpr float kHero4Pos[3] = {354.0f, -2.3f, -83.0f};

    void awake() override;
    void start() override;
    void onDestroy() override;

    void UpdateVehicleAfterReward();
    void changeCarTyre(GameObject* btn) override;
    void changeCarHeroSkin(GameObject* btn) override;
    void SetHeroTexture(int textureNum);
    void SetHeroTireTexture(int textureNum);

    int& index() override { return vehicleIndex; }
    int& browse() override { return SelectedSuperCar; }

    // The preference of car k's hero ("SuperCar1Charcter" for car 0, ...), for k < kStoredHeroes.
    static std::string heroKey(int car) { return "SuperCar" + std::to_string(car + 1) + "Charcter"; }

    static void reflect(TypeInfo<SuperCarSelectionManager>& t);

protected:
    bool canCustomise(int) const override { return true; }
    bool buyableWithCash(int) const override { return true; }
    Button* buyInteractable() const override;
    void refreshExtra() override;
    void confirm() override;
    void beforeOpen() override;
    Routine showCustomizationBtns() override;
    void closeLists(GameObject* obj) override;

private:
    void showHeroStage();
    Routine heroChange();
};

} // namespace game

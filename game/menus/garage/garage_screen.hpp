#pragma once
// What the two garages share: the vehicle garage `BusSelection` and the super-car garage
// `SuperCarSelectionManager` browse a stage of vehicles, show each one's name, price and three
// specification bars, sell locked ones for cash, upgrade owned ones once (with a dialog), lend one for
// a run after a video, and open a customisation view in which the camera moves in and tab buttons
// pick a sliding list. The two differ where their hooks below say; the fields keep the names the
// scenes use.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/tween.hpp"
#include "engine/core/behaviour.hpp"
#include "game/run/garage_choice.hpp"

namespace engine {
class Animator;
class AudioSource;
class Button;
class Image;
class ParticleSystem;
class Text;
class Texture;
} // namespace engine

namespace game {

using namespace engine;

// One vehicle's figures on the garage's 0..100 scale and the price of its upgrade.
struct specification {
    static constexpr const char* recordName = "specification";
    int speed = 0, Power = 0, ChargeCapacity = 0;
    int UpgradePrice = 0;
    static void reflect(TypeInfo<specification>& t);
};

// A list of textures (the stickers of one vehicle, the skins of one super car).
struct textureList {
    static constexpr const char* recordName = "textureList";
    std::vector<std::shared_ptr<Texture>> textures;
    static void reflect(TypeInfo<textureList>& t);
};

class GarageScreen : public Behaviour {
public:
    // ---- the stage and its labels ----
    std::vector<Ref<GameObject>> myVehicles;   // display objects, by vehicle number
    std::vector<std::string> trcukNames;       // display names, by vehicle number
    Ref<Text> truckNameText;
    std::vector<int> Price;                    // cash prices, by vehicle number
    Ref<Text> TrainPrice;                      // the price label; its parent is the price box
    Ref<Text> Totalcash;
    std::vector<specification> TrainSpec;
    Ref<Image> speed, Power, chargeCap;        // the three bars (fill 0..1)
    std::vector<Ref<Transform>> vehicalPos;    // stage positions; bounds the browsing counter

    // ---- buttons and boxes ----
    Ref<Button> next_btn;
    Ref<GameObject> BuyButton;
    Ref<Button> BuyB;
    Ref<GameObject> FreeTrial, UpgradeButton, UpgradePanal, upgradebox, cashbox, freecash1, freecash2;
    Ref<Text> UpgradeText;
    Ref<GameObject> LockImg;                   // child 0 → child 0 carries its animation
    Ref<GameObject> customizationBtn;

    // ---- effects ----
    Ref<ParticleSystem> unlockItemParticles, carChangeParticles;
    Ref<AudioSource> rewardSound, unableToBuySound;
    Ref<GameObject> toastMsgText;              // the not-enough-cash notice (an animator)
    std::vector<Ref<GameObject>> carExhaustparticles;
    Ref<GameObject> garageData;

    // ---- the customisation view ----
    Ref<Animator> cameraAnim;                  // triggers "zoomInMyCamera", "zoomOutMyCamera"
    Ref<GameObject> UIPanel;
    Ref<GameObject> customizationCloseBtn, customizationTopBar;
    std::vector<Ref<GameObject>> customizationBtns;
    Ref<GameObject> ChangeSkinBtn;
    Ref<GameObject> colorSelectionList, tyresSelectionList, textureSelectionList, SuperHeroSelectionList;
    Ref<GameObject> selectionMarker;
    std::vector<textureList> VehicleTextures;   // per vehicle: its sticker (or skin) textures
    std::vector<std::shared_ptr<Texture>> carTyres;
    Ref<AudioSource> selectionSound;
    Ref<GameObject> tutorial_1, tutorial_2;
    bool isStartAnimated = false;

    // ---- set by the code ----
    int up = 0;                                // 10 while the shown vehicle is upgraded
    std::vector<int> level_no = {0, 3, 6};

    // Devices above this much memory show the exhaust effects.
    static constexpr int kExhaustMemoryMB = 2050;
    // Positions of the customisation view, in the parents' local coordinates.
    static constexpr float kTabRest = -127, kTabSelected = -180;
    static constexpr float kListHiddenX = -550;
    static constexpr float kColourListY = 160;
    static constexpr float kColourListX = -210, kListShownX = -86;
    static constexpr float kTabScale = 0.52f;

    void update() override;

    // ---- bound to buttons ----
    void BusChange(int index);   // 0 next, 1 previous
    void BusSelect(int bus_number);
    void Buy();
    void Upgrade();
    void UpgradePanalButton(bool a);
    void ControlsHandling(std::string name);
    void AddRewardCash() {}
    void customizationBtnFun();
    virtual void changeCarTyre(GameObject* btn) = 0;
    virtual void changeCarHeroSkin(GameObject* btn) = 0;
    void closeCustomizationPanel(GameObject* obj);

    // The shown vehicle (`vehicleIndex`) and the browsing counter (`bus_select` / `SelectedSuperCar`).
    virtual int& index() = 0;
    virtual int& browse() = 0;
    int vehicleCount() const { return int(myVehicles.size()); }
    // Whether the vehicle view reached its owned state (tests and scripts read the buttons instead).
    bool owned(int v) const;

protected:
    // The start routine's common part, then the screen's own step 3.
    Routine garageStart();
    virtual void celebrateFirstUnlock() {}
    // Refreshing the view: the common steps, then the screen's own.
    void RefreshVehicle();
    virtual void refreshExtra() {}
    virtual bool canCustomise(int v) const = 0;
    virtual bool buyableWithCash(int v) const = 0;
    virtual Button* buyInteractable() const;   // what the cash makes pressable
    virtual void confirm() = 0;                // "Next"
    virtual Routine showCustomizationBtns() = 0;   // the tab routine after the reveal
    virtual void closeLists(GameObject* obj) = 0;  // the screen's own part of closing the view
    virtual void beforeOpen() {}
    virtual void afterClose() {}
    virtual const std::vector<int>& prices() const { return Price; }
    virtual const std::vector<specification>& specs() const { return TrainSpec; }
    // The step every screen change takes: the target through the loading screen.
    static void loadThroughLoading(const char* scene);

    void showOwnedControls(int v);
    void writeCash();
    // Tween helpers of the customisation view.
    void slide(const Ref<GameObject>& g, float x, float time = 0.2f);
    void pop(const Ref<GameObject>& g, float to);
    void moveList(const Ref<GameObject>& g, float x, float y);
    static void setInteractable(const Ref<GameObject>& g, bool on);
    void allTabs(bool interactable, float x, float time = 0.2f);
    Routine showCloseBtn();
    Routine showUIPanel();

private:
    std::map<Object*, Tween> slides_;
};

// The fields and operations both garages declare to reflection (each class registers its own).
template <class T>
void reflectGarageScreen(TypeInfo<T>& t) {
    using G = GarageScreen;
    t.field("myVehicles", &G::myVehicles)
        .field("trcukNames", &G::trcukNames)
        .field("truckNameText", &G::truckNameText)
        .field("Price", &G::Price)
        .field("TrainPrice", &G::TrainPrice)
        .field("Totalcash", &G::Totalcash)
        .field("TrainSpec", &G::TrainSpec)
        .field("speed", &G::speed)
        .field("Power", &G::Power)
        .field("chargeCap", &G::chargeCap)
        .field("vehicalPos", &G::vehicalPos)
        .field("next_btn", &G::next_btn)
        .field("BuyButton", &G::BuyButton)
        .field("BuyB", &G::BuyB)
        .field("FreeTrial", &G::FreeTrial)
        .field("UpgradeButton", &G::UpgradeButton)
        .field("UpgradePanal", &G::UpgradePanal)
        .field("upgradebox", &G::upgradebox)
        .field("cashbox", &G::cashbox)
        .field("freecash1", &G::freecash1)
        .field("freecash2", &G::freecash2)
        .field("UpgradeText", &G::UpgradeText)
        .field("LockImg", &G::LockImg)
        .field("customizationBtn", &G::customizationBtn)
        .field("unlockItemParticles", &G::unlockItemParticles)
        .field("carChangeParticles", &G::carChangeParticles)
        .field("rewardSound", &G::rewardSound)
        .field("unableToBuySound", &G::unableToBuySound)
        .field("toastMsgText", &G::toastMsgText)
        .field("carExhaustparticles", &G::carExhaustparticles)
        .field("garageData", &G::garageData)
        .field("cameraAnim", &G::cameraAnim)
        .field("UIPanel", &G::UIPanel)
        .field("customizationCloseBtn", &G::customizationCloseBtn)
        .field("customizationTopBar", &G::customizationTopBar)
        .field("customizationBtns", &G::customizationBtns)
        .field("ChangeSkinBtn", &G::ChangeSkinBtn)
        .field("colorSelectionList", &G::colorSelectionList)
        .field("tyresSelectionList", &G::tyresSelectionList)
        .field("textureSelectionList", &G::textureSelectionList)
        .field("SuperHeroSelectionList", &G::SuperHeroSelectionList)
        .field("selectionMarker", &G::selectionMarker)
        .field("VehicleTextures", &G::VehicleTextures)
        .field("carTyres", &G::carTyres)
        .field("selectionSound", &G::selectionSound)
        .field("tutorial_1", &G::tutorial_1)
        .field("tutorial_2", &G::tutorial_2)
        .field("isStartAnimated", &G::isStartAnimated)
        .field("up", &G::up)
        .field("level_no", &G::level_no);
    t.method("BusChange", static_cast<void (T::*)(int)>(&G::BusChange))
        .method("BusSelect", static_cast<void (T::*)(int)>(&G::BusSelect))
        .method("Buy", static_cast<void (T::*)()>(&G::Buy))
        .method("Upgrade", static_cast<void (T::*)()>(&G::Upgrade))
        .method("UpgradePanalButton", static_cast<void (T::*)(bool)>(&G::UpgradePanalButton))
        .method("ControlsHandling", static_cast<void (T::*)(std::string)>(&G::ControlsHandling))
        .method("AddRewardCash", static_cast<void (T::*)()>(&G::AddRewardCash))
        .method("customizationBtnFun", static_cast<void (T::*)()>(&G::customizationBtnFun))
        .method("changeCarTyre", static_cast<void (T::*)(GameObject*)>(&G::changeCarTyre))
        .method("changeCarHeroSkin", static_cast<void (T::*)(GameObject*)>(&G::changeCarHeroSkin))
        .method("closeCustomizationPanel", static_cast<void (T::*)(GameObject*)>(&G::closeCustomizationPanel));
}

} // namespace game

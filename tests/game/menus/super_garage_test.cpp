// The super-car garage: the heroes beside the cars and their preferences, ownership shared with the
// garage's vehicles, confirming into a run as vehicle 15 and up, and the hero-skin view.
#include "engine/render/material.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/menus/super_selection/super_car_selection_manager.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::SuperCarSelectionManager;

// Plays the super-car garage through taps on its real buttons. A test first stores the ownership,
// upgrade or mode it needs, then open() loads the scene, which reads those values, and showCar()
// steps to the car in question. Results are read from three places: the scene's manager, the
// objects shown under their canvas paths, and the stored values that later scenes or visits rely
// on.
constexpr const char* kUi = "Canvas/UIPanel/";

class SuperGarageTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gptest::registerStandInScenes({"EnvSelection", "LevelSelection", "ModeSelection"});
    }
    // Can be called repeatedly within a test to act as a new visit. The wait lets the scene start
    // up before anything is tapped, and the manager is looked up through its static instance each
    // time, so no pointer from an earlier visit is kept.
    SuperCarSelectionManager* open() {
        launch(game::Scenes::kSuperSelection);
        seconds(0.3f);
        return SuperCarSelectionManager::instance.get();
    }
    SuperCarSelectionManager* sm() { return SuperCarSelectionManager::instance.get(); }
    // Moves forward only, and the limit of four taps ends the loop even if the index never reaches
    // k. The assertion then reports it, but a fatal failure in a helper leaves only the helper,
    // not the calling test.
    void showCar(int k) {
        for (int i = 0; i < 4 && sm()->vehicleIndex != k; ++i) tapAt(std::string(kUi) + "NextButton");
        ASSERT_EQ(sm()->vehicleIndex, k);
        frames(2);
    }
    // Gives the index of the single active hero, or -1 when none is active. With heroes 1 and 3
    // both active the value goes from 1 to -2 and stays there, so a double display can't pass for
    // a valid hero.
    int shownHero() const {
        int hero = -1;
        for (size_t i = 0; i < sm_()->HeroCharacters.size(); ++i)
            if (sm_()->HeroCharacters[i]->activeSelf()) hero = hero == -1 ? int(i) : -2;   // -2: more than one
        return hero;
    }
    static SuperCarSelectionManager* sm_() { return SuperCarSelectionManager::instance.get(); }
};

TEST_F(SuperGarageTest, FirstVisitWritesTheHeroDefaultsAndShowsHeroThreeBesideCarZero) {
    // The keys must be absent beforehand, otherwise the values read after open() would not prove
    // that the visit wrote them.
    for (int car = 0; car < 4; ++car) EXPECT_FALSE(DataStorage::hasKey(SuperCarSelectionManager::heroKey(car)));
    open();
    EXPECT_EQ(DataStorage::SuperCar1Charcter(), 3);
    EXPECT_EQ(DataStorage::SuperCar2Charcter(), 4);
    EXPECT_EQ(DataStorage::SuperCar3Charcter(), 1);
    EXPECT_EQ(DataStorage::SuperCar4Charcter(), 0);
    EXPECT_EQ(DataStorage::CurrentSuperCar(), 0);
    EXPECT_EQ(sm()->vehicleIndex, 0);
    EXPECT_EQ(shownHero(), 3);
    EXPECT_EQ(sm()->StageMaterial->mainTexture(), sm()->StageTexture[3]);
    // Skins are indexed by car first and hero second, while the stage texture above depends on the
    // hero alone.
    EXPECT_EQ(sm()->vehicleMat[0].stickerMaterial->mainTexture(), sm()->VehicleTextures[0].textures[3]) << "the car wears its hero's skin";
    const Vec3 p = sm()->HeroCharacters[3]->transform().localPosition();
    EXPECT_NEAR(p.x, 354.3f, 1e-3f);
    EXPECT_NEAR(p.z, -84.2f, 1e-3f);
    showCar(1);
    EXPECT_EQ(shownHero(), 4);
    EXPECT_EQ(sm()->StageMaterial->mainTexture(), sm()->StageTexture[4]);
    // A stored choice survives the next visit.
    DataStorage::SuperCar1Charcter(2);
    open();
    EXPECT_EQ(shownHero(), 2);
}

TEST_F(SuperGarageTest, BuyingSuperCarTwoAlsoOwnsGarageVehicleTwo) {
    // Exactly the price of car 2, so the balance has to end at 0 after the purchase.
    DataStorage::Cash(5000);
    open();
    showCar(2);
    EXPECT_TRUE(shown(std::string(kUi) + "BuyButton")) << "every super car is sold for cash";
    EXPECT_TRUE(shown(std::string(kUi) + "PriceBox"));
    tapAt(std::string(kUi) + "BuyButton/BuyB");
    EXPECT_EQ(DataStorage::Cash(), 0);
    EXPECT_EQ(DataStorage::VehicleStatus(2), 1);
    EXPECT_TRUE(shown(std::string(kUi) + "CustomizeButton")) << "every owned super car has the view";
    // In the vehicle garage the bus is now owned.
    launch(game::Scenes::kSelection);
    seconds(0.3f);
    for (int i = 0; i < 2; ++i) tapAt(std::string(kUi) + "NextButton");
    EXPECT_TRUE(shown(std::string(kUi) + "SelectButton"));
    EXPECT_FALSE(shown(std::string(kUi) + "LockImg"));
}

TEST_F(SuperGarageTest, ConfirmingHandsTheRunTheSuperCarNumberPlusFifteen) {
    // Car 1 has to be owned before the scene opens, since an unowned one is offered for sale
    // instead of selection.
    DataStorage::VehicleStatus(1, 1);
    struct Case { int mode; const char* next; };
    for (const Case& c : {Case{3, "GamePlay"}, Case{0, "EnvSelection"}, Case{5, "GamePlay"}}) {
        SCOPED_TRACE(c.mode);
        DataStorage::Current_Mode(c.mode);
        open();
        showCar(1);
        tapAt(std::string(kUi) + "SelectButton");
        frames(1);
        EXPECT_EQ(DataStorage::sceneToBeLoadName, c.next) << "no pack check and no versus screen here";
        // Car 1 plus 15 gives 16. Both accessors are checked because the run's vehicle can be read
        // through either.
        EXPECT_EQ(DataStorage::current_vehicle(), 16);
        EXPECT_EQ(DataStorage::CurrentVehicle(), 16);
    }
}

TEST_F(SuperGarageTest, UpgradedTitanBarsSettleAtEightTenths) {
    DataStorage::VehicleStatus(2, 1);
    DataStorage::UpgradeStatus(2, 1);
    open();
    showCar(2);
    // Pins the base figure that the expected bar rests on, so a change in the car's data stops the
    // test here instead of surfacing as a puzzling fill amount.
    ASSERT_EQ(sm()->TrainSpec[2].speed, 70);
    // The bar moves towards its value over time, so it is read only once it has come to rest.
    seconds(3);
    EXPECT_NEAR(sm()->speed->fillAmount(), 0.8f, 0.005f);
    EXPECT_FALSE(shown(std::string(kUi) + "UpgradeButton"));
}

TEST_F(SuperGarageTest, HeroSkinTwoOnCarOneIsStoredAndItsHeroStandsThereAfterTheView) {
    DataStorage::VehicleStatus(1, 1);
    open();
    showCar(1);
    tapAt(std::string(kUi) + "CustomizeButton");
    EXPECT_EQ(shownHero(), -1) << "the heroes step aside while customising";
    seconds(3);
    EXPECT_TRUE(shown("Canvas/Lists/HeroSkins"));
    EXPECT_FALSE(sm()->ChangeSkinBtn->getComponent<Button>()->interactable()) << "the skin tab starts chosen";
    EXPECT_NEAR(sm()->ChangeSkinBtn->transform().localPosition().x, -180, 0.01f);
    tapAt("Canvas/Lists/HeroSkins/Option2");
    // The stored keys count cars from 1 while the index counts from 0, so car 1 is saved under
    // SuperCar2Charcter.
    EXPECT_EQ(store->getInt("SuperCar2Charcter"), 2);
    EXPECT_EQ(sm()->vehicleMat[1].stickerMaterial->mainTexture(), sm()->VehicleTextures[1].textures[2]);
    tapAt("Canvas/Tabs/TyreTab");
    EXPECT_TRUE(shown("Canvas/Lists/TyreList"));
    EXPECT_FALSE(shown("Canvas/Lists/HeroSkins"));
    tapAt("Canvas/Lists/TyreList/Option4");
    // Tyre textures form one list shared by the cars, indexed by option only, unlike the skins,
    // which are kept per car.
    EXPECT_EQ(sm()->vehicleMat[1].tyreMaterial->mainTexture(), sm()->VehicleTyresTex[4]);
    tapAt("Canvas/CloseCustomize");
    EXPECT_EQ(shownHero(), 2);
    // The swirl is sampled twice: still running half a second after closing, and gone two seconds
    // after, by which time the main panel is back.
    seconds(0.5f);
    EXPECT_TRUE(shown("Hall/HeroStage/HeroParticles")) << "the new hero arrives in a swirl";
    seconds(1.5f);
    EXPECT_FALSE(shown("Hall/HeroStage/HeroParticles"));
    EXPECT_TRUE(shown("Canvas/UIPanel"));
    EXPECT_EQ(store->getInt("SuperCar1Charcter"), 3) << "the other cars keep theirs";
}

} // namespace
} // namespace menutest

// The vehicle garage as a player uses it: browsing, buying, the upgrade, the lock and trial of
// locked vehicles, the bars, the exhaust by device memory, confirming by mode, the video trial, and
// the customisation view with its marker. Everything is pressed at the elements' places.
#include <chrono>
#include <thread>

#include "engine/anim/animator.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/menus/garage/list_snap.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/track/damage_control.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::BusSelection;

// The trailing slash lets an element's name be appended directly. Call sites wrap it in
// std::string first, because two C strings cannot be joined with +.
constexpr const char* kUi = "Canvas/UIPanel/";

// Shared ground for the garage and customisation tests. State lives in two places: what is stored
// through DataStorage and store, and the live garage reached through BusSelection::instance. Where
// a test sets ownership it does so with ownOnly() before opening the garage, then acts by taps and
// reads back both the stored values and the elements shown.
class GarageTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gptest::registerStandInScenes({"EnvSelection", "LevelSelection", "ModeSelection", "VsScreen"});
        store->setInt("1stvehicleUnlocked", 1);   // no celebration unless a test asks for it
    }
    // Into the garage the way the level selection sends a player, the view refreshed.
    BusSelection* openGarage() {
        launch(game::Scenes::kSelection);
        seconds(0.3f);
        return BusSelection::instance.get();
    }
    // Reads the static instance afresh at each call, so after another openGarage() it gives the
    // current garage, where a pointer kept from before might not.
    BusSelection* bs() { return BusSelection::instance.get(); }
    // Browses forward with the arrow until vehicle v shows.
    void showVehicle(int v) {
        // There are 12 vehicles, so 12 taps are one full round and reach any of them from any
        // start. The bound keeps a browsing failure from looping forever; the ASSERT then reports
        // it. A failed ASSERT leaves only this helper, not the test that called it, and it needs
        // the helper to return void.
        for (int i = 0; i < 12 && BusSelection::vehicleIndex != v; ++i) tapAt(std::string(kUi) + "NextButton");
        ASSERT_EQ(BusSelection::vehicleIndex, v);
        frames(2);
    }
    // The path must name an existing element that carries a Text, since both results are
    // dereferenced at once. The same holds for interactable() below and its Button.
    static std::string text(const std::string& path) { return at(path)->getComponent<Text>()->text; }
    static bool interactable(const std::string& path) { return at(path)->getComponent<Button>()->interactable(); }
    // With two arguments VehicleStatus writes, with one it reads. All 12 are locked before the
    // listed ones are opened, so nothing owned or bought earlier carries over: in the buying test
    // ownOnly({0}) locks vehicle 5 again after the case that bought it.
    void ownOnly(std::initializer_list<int> owned) {
        for (int v = 0; v < 12; ++v) DataStorage::VehicleStatus(v, 0);
        for (int v : owned) DataStorage::VehicleStatus(v, 1);
    }
};

// Vehicles are numbered 0 to 11, so one step back from 0 must give 11 and one step forward from 11
// must give 0. Both ends are crossed in two taps, and the name, the stage and the index have to
// agree after the first.
TEST_F(GarageTest, BrowsingWrapsPastTheLastVehicleAndBeforeTheFirst) {
    openGarage();
    EXPECT_EQ(BusSelection::vehicleIndex, 0) << "every visit starts on vehicle 0";
    EXPECT_EQ(text(std::string(kUi) + "VehicleName"), "Rookie");
    tapAt(std::string(kUi) + "PrevButton");
    EXPECT_EQ(BusSelection::vehicleIndex, 11) << "backward from vehicle 0";
    EXPECT_EQ(text(std::string(kUi) + "VehicleName"), "Vortex");
    EXPECT_TRUE(bs()->myVehicles[11]->activeSelf());
    EXPECT_FALSE(bs()->myVehicles[0]->activeSelf()) << "one vehicle on the stage at a time";
    tapAt(std::string(kUi) + "NextButton");
    EXPECT_EQ(BusSelection::vehicleIndex, 0) << "forward from the last vehicle";
    EXPECT_EQ(bs()->bus_select, 0) << "the browsing counter wraps with it";
    EXPECT_TRUE(bs()->myVehicles[0]->activeSelf());
}

TEST_F(GarageTest, OwnedAndLockedVehiclesShowTheirOwnControls) {
    ownOnly({0, 3, 5});
    openGarage();
    struct Case { int vehicle; bool customise, lock, trial, price, buy, drive; };
    const Case cases[] = {
        {3, false, false, false, false, false, true},   // owned, one of the three without a customisation view
        {5, true, false, false, false, false, true},    // owned
        {2, false, true, true, false, false, false},    // locked, never sold for cash
        {6, false, true, true, true, true, false},      // locked, for sale
    };
    // All cases share one visit and browse forward only: three taps to vehicle 3, two to 5, nine
    // from 5 round through 11 and 0 to 2, then four to 6. Each stays within the 12 taps
    // showVehicle() allows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        showVehicle(c.vehicle);
        EXPECT_EQ(shown(std::string(kUi) + "CustomizeButton"), c.customise);
        EXPECT_EQ(shown(std::string(kUi) + "LockImg"), c.lock);
        EXPECT_EQ(shown(std::string(kUi) + "FreeTrial"), c.trial);
        EXPECT_EQ(shown(std::string(kUi) + "PriceBox"), c.price);
        EXPECT_EQ(shown(std::string(kUi) + "BuyButton"), c.buy);
        EXPECT_EQ(shown(std::string(kUi) + "SelectButton"), c.drive);
        // The button also depends on the vehicle's upgrade status. It can be compared with the
        // lock alone here because this test upgrades nothing.
        EXPECT_EQ(shown(std::string(kUi) + "UpgradeButton"), !c.lock) << "owned and not upgraded yet";
    }
    // Read after the loop, so this is the price of the last case, vehicle 6. Adding or reordering
    // cases changes which vehicle is on show here.
    EXPECT_EQ(text(std::string(kUi) + "PriceBox/PriceText"), "7500$");
}

TEST_F(GarageTest, BuyingTakesExactlyThePriceOrShowsTheNotice) {
    struct Case { int cash; bool bought; int cashAfter; };
    // The price is 2000: cash equal to it buys and leaves 0, one less is refused and leaves 1999
    // untouched, and 2500 leaves 500 as change.
    const Case cases[] = {{2000, true, 0}, {1999, false, 1999}, {2500, true, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        ownOnly({0});
        DataStorage::Cash(c.cash);
        openGarage();
        showVehicle(5);   // 2000$
        // The platform's count keeps running across the cases, so the tap is judged by the
        // difference: one vibration for a refusal, none for a purchase.
        const int vibrations = PlatformRecord::current().vibrations;
        tapAt(std::string(kUi) + "BuyButton/BuyB");
        frames(1);
        EXPECT_EQ(DataStorage::VehicleStatus(5), c.bought ? 1 : 0);
        EXPECT_EQ(DataStorage::Cash(), c.cashAfter);
        EXPECT_EQ(text(std::string(kUi) + "Cash/CashText"), std::to_string(c.cashAfter) + "$");
        EXPECT_EQ(shown("Canvas/NotEnoughCash"), !c.bought);
        EXPECT_EQ(PlatformRecord::current().vibrations - vibrations, c.bought ? 0 : 1);
        EXPECT_EQ(shown(std::string(kUi) + "SelectButton"), c.bought);
        EXPECT_EQ(shown(std::string(kUi) + "CustomizeButton"), c.bought);
        EXPECT_EQ(shown(std::string(kUi) + "LockImg"), !c.bought);
    }
    seconds(2.5f);
    EXPECT_FALSE(shown("Canvas/NotEnoughCash")) << "the notice goes away by itself";
}

TEST_F(GarageTest, BuyingTheLastLockedVehicleUnlocksThemAll) {
    // Vehicle 11 is the only one left locked, so this single purchase completes the set. Its price
    // follows from the balances: 30000 before and 4000 after make 26000.
    ownOnly({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    DataStorage::Cash(30000);
    openGarage();
    EXPECT_EQ(DataStorage::UnlockAllVehicles(), 0);
    showVehicle(11);
    tapAt(std::string(kUi) + "BuyButton/BuyB");
    EXPECT_EQ(DataStorage::UnlockAllVehicles(), 1);
    EXPECT_EQ(DataStorage::Cash(), 4000);
}

TEST_F(GarageTest, TheOneTimeUpgradeAndItsDialog) {
    ownOnly({0, 5});
    DataStorage::Cash(500);
    // The first pass has 500 against a price of 900. Yes then only swaps the question box for the
    // cash box, and OK closes the dialog with the upgrade status still 0.
    openGarage();
    showVehicle(5);
    tapAt(std::string(kUi) + "UpgradeButton");
    ASSERT_TRUE(shown("Canvas/UpgradePanal"));
    EXPECT_EQ(text("Canvas/UpgradePanal/Box/Question"), "Do You want to Upgrade this Car for 900$");
    EXPECT_FALSE(shown(std::string(kUi) + "FreeCash")) << "the dialog brings its own cash video";
    EXPECT_TRUE(shown("Canvas/UpgradePanal/Box/FreeCash"));
    tapAt("Canvas/UpgradePanal/Box/UpgradeBox/YesButton");
    EXPECT_TRUE(shown("Canvas/UpgradePanal/Box/CashBox")) << "short of cash: the dialog says so";
    EXPECT_FALSE(shown("Canvas/UpgradePanal/Box/UpgradeBox"));
    EXPECT_EQ(DataStorage::UpgradeStatus(5), 0);
    tapAt("Canvas/UpgradePanal/Box/CashBox/OkButton");
    EXPECT_FALSE(shown("Canvas/UpgradePanal"));
    EXPECT_TRUE(shown(std::string(kUi) + "FreeCash"));

    // The balance is raised while the garage stays open, so the second Yes has to work with the
    // cash stored at that moment: 1000 - 900 = 100.
    DataStorage::Cash(1000);
    tapAt(std::string(kUi) + "UpgradeButton");
    tapAt("Canvas/UpgradePanal/Box/UpgradeBox/YesButton");
    EXPECT_EQ(DataStorage::UpgradeStatus(5), 1);
    EXPECT_EQ(DataStorage::Cash(), 100);
    EXPECT_FALSE(shown("Canvas/UpgradePanal"));
    EXPECT_FALSE(shown(std::string(kUi) + "UpgradeButton")) << "once per vehicle";
    // The button is hidden by now, so the method is called directly instead of through a tap.
    bs()->Upgrade();   // a stray second call changes nothing
    EXPECT_EQ(DataStorage::Cash(), 100);
}

TEST_F(GarageTest, BarsSettleOnTheFiguresPlusTheUpgrade) {
    ownOnly({0, 10});
    DataStorage::UpgradeStatus(10, 1);
    openGarage();
    // Set on the live garage before vehicle 10 is browsed to, so the bars fill from this figure.
    // The upgrade adds 10 points and a full bar is 100: (70 + 10) / 100 = 0.8. Vehicle 11 has no
    // upgrade, so its 0.85 is the plain figure of 85.
    bs()->TrainSpec[10].speed = 70;   // the figure the bars are checked against
    showVehicle(10);
    // The bars move to their values over time, so they are read only after three seconds. The
    // tolerance of 0.005 is half a point on the scale of 100.
    seconds(3);
    EXPECT_NEAR(bs()->speed->fillAmount(), 0.8f, 0.005f);
    EXPECT_NEAR(bs()->Power->fillAmount(), (70 + 10) / 100.0f, 0.005f);
    tapAt(std::string(kUi) + "NextButton");   // vehicle 11, not upgraded
    seconds(3);
    EXPECT_NEAR(bs()->speed->fillAmount(), 0.85f, 0.005f);
}

TEST_F(GarageTest, ExhaustAndHallDecorOnlyWithMemoryToSpare) {
    // The two values sit on either side of the limit: 2050 MB still hides the extras and 2051
    // shows them. The setting is written before the garage is opened anew for each value.
    for (const auto& [mb, shownNow] : {std::pair{2050, false}, std::pair{2051, true}}) {
        SCOPED_TRACE(mb);
        setSetting("device.memoryMB", Value(mb));
        openGarage();
        EXPECT_EQ(bs()->carExhaustparticles[0]->activeSelf(), shownNow);
        EXPECT_EQ(bs()->garageData->activeSelf(), shownNow);
    }
}

TEST_F(GarageTest, ConfirmingGoesOnByMode) {
    ownOnly({0, 5});
    struct Case { int mode; bool packLoaded; const char* next; };
    // Mode 3 is the one that needs the pack, so it appears twice, with and without it. The other
    // modes run with the pack marked missing and must still move on, which shows they do not
    // depend on it.
    const Case cases[] = {
        {0, false, "EnvSelection"}, {5, false, "VsScreen"}, {2, false, "GamePlay"}, {6, false, "GamePlay"},
        {7, false, "GamePlay"},     {3, true, "GamePlay"},  {3, false, nullptr},   // the pack is missing: stay
    };
    // The installed pack is read off the main thread and marks itself loaded when done: let that
    // happen first (up to 30 s on a busy machine), or it may overwrite a case's "missing" midway.
    openGarage();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each turn steps a frame and then sleeps a millisecond, leaving processor time for the thread
    // that reads the pack. The deadline uses the steady clock, so a change of the system time
    // cannot stretch or cut the wait.
    while (!game::ConstantValues::AssetBundleLoaded && std::chrono::steady_clock::now() < deadline) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(game::ConstantValues::AssetBundleLoaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DataStorage::Current_Mode(c.mode);
        game::ConstantValues::AssetBundleLoaded = c.packLoaded;
        // The name is static and would still hold the previous case's destination. Without
        // clearing it, the last case, which must stay in the garage, would find the "GamePlay"
        // left by the case before it.
        DataStorage::sceneToBeLoadName.clear();
        openGarage();
        showVehicle(5);
        tapAt(std::string(kUi) + "SelectButton");
        frames(1);
        // Leaving shows in two places: the loading scene becomes active, and the real destination
        // waits in sceneToBeLoadName. Staying means an empty name and the garage still active.
        EXPECT_EQ(DataStorage::sceneToBeLoadName, c.next ? c.next : "");
        EXPECT_EQ(SceneManager::activeSceneName(), c.next ? game::Scenes::kLoading : game::Scenes::kSelection);
        if (c.next) {
            // current_vehicle() and CurrentVehicle() are two separate accessors, and confirming
            // has to bring both to the vehicle on show.
            EXPECT_EQ(DataStorage::current_vehicle(), 5);
            EXPECT_EQ(DataStorage::CurrentVehicle(), 5);
        } else {
            game::BundlesRetriever* br = game::BundlesRetriever::Instance();
            ASSERT_TRUE(br && br->ErrorObject && br->ErrorObject->activeInHierarchy()) << "the pack's notice instead";
            // The notice's button is found by position, the fourth child of the first child, so
            // reordering the notice's children breaks this tap.
            tap(&br->ErrorObject->transform().child(0)->gameObject().transform().child(3)->gameObject());
            EXPECT_FALSE(br->ErrorObject->activeInHierarchy());
        }
    }
    game::ConstantValues::AssetBundleLoaded = false;
    DataStorage::Current_Mode(7);
    openGarage();
    tapAt(std::string(kUi) + "BackButton");
    frames(1);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "ModeSelection") << "the arena and race modes came from the modes";
}

TEST_F(GarageTest, FirstUnlockOfVehicleOneIsCelebratedOnce) {
    // Undoes the value SetUp() wrote. With the flag at 0 and vehicle 1 owned, the garage opens on
    // vehicle 1, makes it the current one and sets the flag to 1. The second opening then finds
    // the flag set and starts on vehicle 0 as usual.
    store->setInt("1stvehicleUnlocked", 0);
    ownOnly({0, 1});
    openGarage();
    EXPECT_EQ(BusSelection::vehicleIndex, 1);
    EXPECT_EQ(DataStorage::current_vehicle(), 1);
    EXPECT_EQ(text(std::string(kUi) + "VehicleName"), "Dune Hopper");
    EXPECT_EQ(store->getInt("1stvehicleUnlocked"), 1);
    openGarage();
    EXPECT_EQ(BusSelection::vehicleIndex, 0) << "once only";
}

TEST_F(GarageTest, AVideoLendsALockedVehicleAndACashVideoPaysThousand) {
    // The watch time is cut to half a second, so each one-second wait below outlasts it and the
    // video is closed after it has been watched in full.
    setSetting("ads.rewardedWatchSeconds", Value(0.5));
    store->setInt("UserConsent", 1);   // agreed in an earlier run: the ads start with the game
    ownOnly({0});
    DataStorage::Cash(0);
    DataStorage::Current_Mode(2);
    openGarage();
    // The wrapper may not exist yet in the first frames, so the pointer is tested before
    // InitSucceded is read through it. The videos below need the ads to be up.
    ASSERT_TRUE(stepUntil([] { return game::AdsManagerWrapper::Instance() && game::AdsManagerWrapper::Instance()->InitSucceded; }, 600));
    tapAt(std::string(kUi) + "FreeCash");
    seconds(1);
    AdNetwork::current().closeCurrent();
    frames(2);
    EXPECT_EQ(DataStorage::Cash(), 1000);

    showVehicle(7);
    tapAt(std::string(kUi) + "FreeTrial");
    seconds(1);
    AdNetwork::current().closeCurrent();
    frames(2);
    EXPECT_TRUE(BusSelection::VideoVehicle);
    // The loan moves the current vehicle to 7 while LastMenuSelectedCar holds 0, the one vehicle
    // the player owns. Mode 2, set above, is why the trial goes on to "GamePlay".
    EXPECT_EQ(DataStorage::current_vehicle(), 7);
    EXPECT_EQ(DataStorage::LastMenuSelectedCar, 0);
    EXPECT_EQ(DataStorage::VehicleStatus(7), 0) << "lent, not given";
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "GamePlay");
}

// ---- the customisation view ----

class CustomisationTest : public GarageTest {
protected:
    // Pass 0 or 5 only: the others are locked, and a locked vehicle shows no CustomizeButton.
    // Vehicle 0 needs no browsing because a visit starts on it. The helper returns right after the
    // tap, with the reveal still running, so callers wait about three seconds before they use the
    // tabs.
    void openView(int vehicle = 0) {
        ownOnly({0, 5});
        openGarage();
        if (vehicle) showVehicle(vehicle);
        tapAt(std::string(kUi) + "CustomizeButton");
    }
    static float x(const char* path) { return at(path)->transform().localPosition().x; }
    static Vec2 pos(const char* path) {
        const Vec3 p = at(path)->transform().localPosition();
        return Vec2(p.x, p.y);
    }
};

TEST_F(CustomisationTest, OpeningEndsWithTheColourTabChosenAndTheMarkerShown) {
    openView();
    EXPECT_FALSE(shown("Canvas/UIPanel")) << "the garage interface gives way at once";
    EXPECT_TRUE(bs()->cameraAnim->isInState("ZoomIn"));
    seconds(0.5f);
    EXPECT_FALSE(shown("Canvas/CloseCustomize")) << "the close button comes after a second";
    seconds(2.5f);
    EXPECT_TRUE(shown("Canvas/CloseCustomize"));
    EXPECT_TRUE(shown("Canvas/Lists/SelectionMarker"));
    EXPECT_TRUE(bs()->isStartAnimated);
    // The chosen tab cannot be pressed again and stands at x -180, while an unchosen one rests at
    // -127, 53 units away. The switching test checks the same two places after each change.
    EXPECT_FALSE(interactable("Canvas/Tabs/ColourTab"));
    EXPECT_NEAR(x("Canvas/Tabs/ColourTab"), -180, 0.01f);
    EXPECT_NEAR(x("Canvas/Tabs/TyreTab"), -127, 0.01f);
    EXPECT_TRUE(interactable("Canvas/Tabs/TyreTab"));
    const Vec2 colours = pos("Canvas/Lists/ColorList");
    EXPECT_NEAR(colours.x, -210, 0.01f);
    EXPECT_NEAR(colours.y, 160, 0.01f);
}

TEST_F(CustomisationTest, SwitchingStickersToColoursMovesTheListsWithinASecond) {
    openView();
    seconds(3);
    tapAt("Canvas/Tabs/StickerTab");
    seconds(1.1f);
    EXPECT_NEAR(pos("Canvas/Lists/StickerList").x, -86, 0.01f);
    EXPECT_NEAR(x("Canvas/Tabs/StickerTab"), -180, 0.01f);
    EXPECT_NEAR(x("Canvas/Tabs/ColourTab"), -127, 0.01f);
    tapAt("Canvas/Tabs/ColourTab");
    seconds(1);
    // The lists trade places: the stickers go back to their parking place at (-550, 0), and the
    // colours return to exactly where the opening had put them, (-210, 160).
    const Vec2 stickers = pos("Canvas/Lists/StickerList"), colours = pos("Canvas/Lists/ColorList");
    EXPECT_NEAR(stickers.x, -550, 0.01f);
    EXPECT_NEAR(stickers.y, 0, 0.01f);
    EXPECT_NEAR(colours.x, -210, 0.01f);
    EXPECT_NEAR(colours.y, 160, 0.01f);
    EXPECT_FALSE(interactable("Canvas/Tabs/ColourTab"));
    EXPECT_TRUE(interactable("Canvas/Tabs/StickerTab"));
}

TEST_F(CustomisationTest, ClosingDuringTheRevealStillBringsTheGarageBack) {
    openView();
    seconds(1.2f);   // the close button is there, the tabs are still coming
    tapAt("Canvas/CloseCustomize");
    EXPECT_FALSE(shown("Canvas/UIPanel"));
    seconds(1.1f);
    EXPECT_TRUE(shown("Canvas/UIPanel"));
    EXPECT_FALSE(shown("Canvas/CloseCustomize"));
    EXPECT_FALSE(shown("Canvas/CustomizeTopBar"));
    // By now 1.2 + 1.1 + 2 = 4.3 seconds have passed since the view was opened, more than the
    // three the other tests allow for the full reveal. A step left over from the interrupted
    // reveal would have shown itself.
    seconds(2);
    for (const char* tab : {"Canvas/Tabs/ColourTab", "Canvas/Tabs/TyreTab", "Canvas/Tabs/StickerTab"})
        EXPECT_FALSE(shown(tab)) << tab << ": no tab pops in after the close";
    EXPECT_FALSE(shown("Canvas/Lists/SelectionMarker"));
    EXPECT_TRUE(bs()->cameraAnim->isInState("Garage")) << "the camera is back out";
    tapAt(std::string(kUi) + "NextButton");   // and the garage works again
    EXPECT_EQ(BusSelection::vehicleIndex, 1);
}

TEST_F(CustomisationTest, TheItemUnderTheMarkerIsAppliedToTheShownVehicle) {
    openView(5);
    seconds(3);
    auto* dc = at("Canvas/Lists/SelectionMarker")->getComponent<game::DamageControl>();
    auto& mats = dc->VehicleTextures[5];
    const Color first = at("Canvas/Lists/ColorList/Content/Box0/Item")->getComponent<Image>()->color;
    EXPECT_EQ(mats.bodyMaterial->getColor("_Color", Color::black()), first) << "the first swatch sits under the marker";
    EXPECT_TRUE(shown("Canvas/Lists/SelectionMarker/Tutorial1")) << "the first colour keeps the hints";
    EXPECT_TRUE(at("Canvas/Lists/ColorList/Content/Box0")->getComponent<Animator>()->enabled()) << "its box pulses";

    // A drag up brings a later swatch under the marker.
    auto& es = Engine::current().service<EventSystem>();
    const Vec2 from = at("Canvas/Lists/ColorList")->getComponent<RectTransform>()->centerInReference();
    // One finger, id 1 throughout, travels 200 units in ten steps of 20 with a frame after each,
    // so the list sees a continuous drag. The wait after the release lets the row come to rest
    // before the paint is read.
    es.pointerDown(1, from);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        es.pointerMove(1, from - Vec2(0, 20.0f * float(i)));
        frames(1);
    }
    es.pointerUp(1, from - Vec2(0, 200));
    seconds(1.5f);
    EXPECT_NE(mats.bodyMaterial->getColor("_Color", Color::black()), first);
    EXPECT_FALSE(shown("Canvas/Lists/SelectionMarker/Tutorial1")) << "a later colour hides the hints";
    EXPECT_FALSE(at("Canvas/Lists/ColorList/Content/Box0")->getComponent<Animator>()->enabled()) << "the box that left stops";
    EXPECT_GT(dc->counter, 1);

    tapAt("Canvas/Tabs/TyreTab");
    seconds(1.2f);
    // The tread goes into two slots of the tyre material, the main texture and the emission map,
    // and both must hold the same texture. Treads come from one list, carTyres, while the stickers
    // below come from the vehicle's own set.
    EXPECT_EQ(mats.tyreMaterial->mainTexture(), bs()->carTyres[0]) << "the tyre list's first tread is fitted";
    EXPECT_EQ(mats.tyreMaterial->getTexture("_EmissionMap"), bs()->carTyres[0]);
    tapAt("Canvas/Tabs/StickerTab");
    seconds(1.2f);
    EXPECT_EQ(mats.stickerMaterial->mainTexture(), bs()->VehicleTextures[5].textures[0]);
    EXPECT_NE(dc->VehicleTextures[0].bodyMaterial, mats.bodyMaterial) << "each vehicle has its own paint";

    // The next run's vehicle wears what the view fitted.
    const auto body = mats.bodyMaterial, tyre = mats.tyreMaterial, sticker = mats.stickerMaterial;
    // mats refers into the garage's DamageControl, so the three materials are copied out before
    // the run (mode 2, level 20, vehicle 5) replaces the garage. The checks below compare the
    // material objects themselves, not just their colours.
    startRun(2, 20, 5);
    ASSERT_NE(ms(), nullptr);
    GameObject* car = ms()->Player.get();
    ASSERT_NE(car, nullptr);
    auto materialOf = [car](const char* part) -> std::shared_ptr<Material> {
        std::vector<GameObject*> all = {car};
        // Walks the car's tree level by level, with all serving as the queue. It grows during the
        // loop, so it is indexed and its size read again each turn; push_back would invalidate
        // iterators. An object with the right name but no MeshRenderer is passed over, and null
        // means no match was found.
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->name() == part)
                if (auto* mr = all[i]->getComponent<MeshRenderer>()) return mr->sharedMaterial();
            for (Transform* t : all[i]->transform().children()) all.push_back(&t->gameObject());
        }
        return nullptr;
    };
    EXPECT_EQ(materialOf("CarMainBody"), body);
    EXPECT_EQ(materialOf("Tyre"), tyre);
    EXPECT_EQ(materialOf("Sticker L"), sticker);
}

// A drag may leave the list anywhere: once released it comes to rest with one swatch squarely in
// the marker's frame (the content at a whole number of item pitches), and that swatch is the paint.
TEST_F(CustomisationTest, AListComesToRestWithOneSwatchInTheFrame) {
    openView(5);
    seconds(3);
    auto& mats = at("Canvas/Lists/SelectionMarker")->getComponent<game::DamageControl>()->VehicleTextures[5];
    auto* content = at("Canvas/Lists/ColorList/Content")->getComponent<RectTransform>();
    const float step = at("Canvas/Lists/ColorList")->getComponent<game::ListSnap>()->step;
    auto& es = Engine::current().service<EventSystem>();
    // Slow drags (no glide) of a fraction of an item either way, and a quick flick that glides on.
    const struct { float dy; int frames; } drags[] = {{-60, 12}, {-130, 12}, {25, 12}, {-240, 3}, {300, 12}};
    // The drags follow one another without a reset, each starting from where the last one left the
    // list. Speed sets them apart: -60 over 12 frames is 5 units a frame, -240 over 3 frames is
    // 80.
    for (const auto& d : drags) {
        SCOPED_TRACE(d.dy);
        const Vec2 from = at("Canvas/Lists/ColorList")->getComponent<RectTransform>()->centerInReference();
        es.pointerDown(1, from);
        frames(1);
        for (int i = 1; i <= d.frames; ++i) {
            // The last step, i equal to d.frames, lands exactly on d.dy, the point of release, so
            // letting go adds no extra jump.
            es.pointerMove(1, from + Vec2(0, d.dy * float(i) / float(d.frames)));
            frames(1);
        }
        es.pointerUp(1, from + Vec2(0, d.dy));
        seconds(2.5f);
        const float y = content->anchoredPosition().y;
        // k is the nearest whole number of pitches. If step were 100, y = 200 would give k = 2 and
        // pass, while y = 150 would also round to 2 but miss by 50 and fail.
        const float k = std::round(y / step);
        EXPECT_NEAR(y, k * step, 0.01f) << "at rest between two swatches";
        // Both checks are fatal because k becomes part of a path. A negative k would name a box
        // such as "Box-1", and one past the last swatch would find nothing to dereference.
        ASSERT_GE(k, 0);
        const std::string box = "Canvas/Lists/ColorList/Content/Box" + std::to_string(int(k)) + "/Item";
        ASSERT_NE(at(box), nullptr) << box;
        // With the content moved by k pitches, Box k lies under the marker, so its swatch must be
        // the body's paint. For k = 0 that is Box0, as when the view first opens.
        EXPECT_EQ(mats.bodyMaterial->getColor("_Color", Color::black()), at(box)->getComponent<Image>()->color);
    }
}

} // namespace
} // namespace menutest

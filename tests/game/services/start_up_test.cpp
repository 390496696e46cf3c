// What runs before the menus and the services every screen uses: the analytics wrapper with its event
// catalogue and the remote configuration, the cross-promotion button, link buttons, the splash hand-over
// and the creation of the run-long service objects.
#include "services_fixture.hpp"

#include <functional>

#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/remote_config.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/local_ad_panels.hpp"
#include "game/services/open_url.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "game/services/remote_cross_promo.hpp"
#include "game/services/scenechange_empty.hpp"

using namespace engine;
using game::OstavoInitialization;

namespace {

// Checks the services that start with the game through the records they leave: analytics events,
// opened addresses, log lines and static instances. Analytics comes first in the flow: the wrapper
// asks the service to start, becomes ready on a later frame, and with that the remote
// configuration is fetched, which the cross-promotion button then reads. Settings, stored values
// and configuration files therefore have to be in place before the component that uses them is
// created. The parameterized suites below derive from this fixture to share its helpers.
class StartUpTest : public gsvctest::GameServicesTest {
protected:
    // Uses EXPECT_TRUE because a fatal assertion may not be used in a function that returns a
    // value; the test goes on even if the service never answers.
    OstavoInitialization* readyAnalytics() {
        auto* a = make<OstavoInitialization>("OstavoInitialization");
        EXPECT_TRUE(stepUntil([] { return OstavoInitialization::isReady(); }, 10));
        return a;
    }
    // A link button whose setting is filled in before it awakes, as a scene file does.
    static game::OpenUrl* linkButton(const char* name, const char* setting) {
        GameObject* go = GameObject::create(name);
        // Inactive while urlSetting is filled in, so that the component does not awake without it.
        go->setActive(false);
        auto* link = go->addComponent<game::OpenUrl>();
        link->urlSetting = setting;
        go->setActive(true);
        return link;
    }
    static std::vector<std::string> eventNames() {
        std::vector<std::string> out;
        for (const auto& r : Analytics::current().records()) out.push_back(r.name);
        return out;
    }
};

TEST_F(StartUpTest, EventsAreDroppedUntilTheServiceIsReadyAndWrittenAfter) {
    make<OstavoInitialization>("OstavoInitialization");
    OstavoInitialization::LogEvent("BeforeStart");
    frames(1);
    // One frame is not enough and the second brings the answer, so callers must not count on
    // events logged right after creation.
    EXPECT_FALSE(OstavoInitialization::isReady()) << "the service answers on a later frame";
    OstavoInitialization::LogEvent("BeforeTheAnswer");
    frames(1);
    ASSERT_TRUE(OstavoInitialization::isReady());
    OstavoInitialization::LogEvent("Enter_in_Derbi_Mode");

    // Early events are dropped, not queued: neither of the two names turns up once the service is
    // ready.
    EXPECT_EQ(eventNames(), std::vector<std::string>{"Enter_in_Derbi_Mode"});
    // Records may still be in memory, so they are flushed before the file is read.
    Analytics::current().flush();
    const std::string log = svctest::readFile(Analytics::current().logPath());
    EXPECT_NE(log.find("\"Enter_in_Derbi_Mode\""), std::string::npos) << log;
    // "Before" begins both dropped names, so one search covers them.
    EXPECT_EQ(log.find("Before"), std::string::npos) << log;
}

TEST_F(StartUpTest, AServiceThatIsNotAvailableDropsEveryEvent) {
    // Has to be set before the wrapper is created, since that is what starts the service.
    setSetting("analytics.enabled", Value(false));
    make<OstavoInitialization>("OstavoInitialization");
    frames(5);
    OstavoInitialization::LogEvent("Level_Start_No_1");
    EXPECT_FALSE(OstavoInitialization::isReady());
    EXPECT_TRUE(eventNames().empty());
    // The fetch follows readiness, so a service that is switched off also leaves the configuration
    // at its defaults.
    EXPECT_FALSE(RemoteConfig::current().fetched());
}

TEST_F(StartUpTest, OneWrapperPerRun) {
    auto* first = readyAnalytics();
    // The Ref turns false when the duplicate is destroyed; the component pointer itself is not
    // kept.
    Ref<GameObject> second(&make<OstavoInitialization>("Duplicate")->gameObject());
    frames(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(OstavoInitialization::instance(), first);
    // Removing the duplicate must not reset the readiness that the first wrapper reached.
    EXPECT_TRUE(OstavoInitialization::isReady());
}

TEST_F(StartUpTest, TheCatalogueNamesEachEventAsTheReportsExpectIt) {
    using O = OstavoInitialization;
    // Numbering differs between events: LevelStart takes an index from 0 and reports it plus one,
    // while LevelComplete and LevelFail report the number they are given. Play time is cut to
    // whole minutes and kept between 0 and 8: 479.9 s gives 7, 480 s gives 8, 600 s would be 10
    // but also gives 8, and -3 s gives 0.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { O::LevelStart(0); }, "Level_Start_No_1"},
        {[] { O::LevelStart(49); }, "Level_Start_No_50"},
        {[] { O::LevelCutScene(7); }, "Level_7_CutScene"},
        {[] { O::ModeCutScene(3); }, "Mode_3_CutScene"},
        {[] { O::LevelComplete(21); }, "Level_Complete_No_21"},
        {[] { O::LevelFail(5); }, "Level_Fail_No_5"},
        {[] { O::FreeModeStart(6); }, "FreeMode6"},
        {[] { O::DerbiModeStart(7); }, "DerbiMode7"},
        {[] { O::MultiPlayerModeStart(12); }, "MultiPlayerMode_12"},
        {[] { O::PvpLevelStart(3); }, "PVP_Lvl3Start"},
        {[] { O::PvpLevelWin(3); }, "PVP_Lvl3Win"},
        {[] { O::PvpLevelFail(19); }, "PVP_Lvl19Fail"},
        {[] { O::EnterDerbiMode(); }, "Enter_in_Derbi_Mode"},
        {[] { O::SuperCarMode(); }, "SuperCarMode"},
        {[] { O::StuntCarMode(); }, "StuntCarMode"},
        {[] { O::FreeModeAdWatched(); }, "FreeMode_Ad_Watched"},
        {[] { O::FreeModeGemAcquired(); }, "FreeMode_Gem_Acquired"},
        {[] { O::TotalFreemodeGemsAcquired(14); }, "TotalFreemode_Gems_Acquired14"},
        {[] { O::TotalFreemodeGameTime(59.0f); }, "TotalFreemode_GameTime_0Mins"},
        {[] { O::TotalFreemodeGameTime(60.0f); }, "TotalFreemode_GameTime_1Mins"},
        {[] { O::TotalFreemodeGameTime(479.9f); }, "TotalFreemode_GameTime_7Mins"},
        {[] { O::TotalFreemodeGameTime(480.0f); }, "TotalFreemode_GameTime_8Mins"},
        {[] { O::TotalFreemodeGameTime(600.0f); }, "TotalFreemode_GameTime_8Mins"},
        {[] { O::TotalFreemodeGameTime(-3.0f); }, "TotalFreemode_GameTime_0Mins"},
        {[] { O::TotalAdsWatched(0); }, "Total_AdsWatched0"},
    };
    // Needed before the loop, because events logged earlier would be dropped and the count would
    // not grow.
    readyAnalytics();
    for (const auto& [log, name] : cases) {
        const size_t before = Analytics::current().records().size();
        log();
        // One call must add exactly one record; the assertion also guards the back() below against
        // an empty list.
        ASSERT_EQ(Analytics::current().records().size(), before + 1) << name;
        EXPECT_EQ(Analytics::current().records().back().name, name);
    }
}

// The values expected for one configuration file, with warned telling whether reading it must
// leave a line in the log.
struct RemoteCase {
    const char* name;
    const char* file;   // null: no file
    int modeSelection;
    bool crossPromotion;
    bool warned;
};

class RemoteConfigTest : public StartUpTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteConfigTest, IsFetchedOnceReadyWithTheDefaultsStandingForWhatIsMissing) {
    const RemoteCase& c = GetParam();
    // Written before the wrapper exists, because the file is read as soon as the service becomes
    // ready.
    if (c.file) svctest::writeFile(dataDir() / "remote_config.json", c.file);
    // The getters are static and answer without a wrapper, so early callers get 2 and not an
    // error.
    EXPECT_EQ(OstavoInitialization::RemoteModeSelection(), 2) << "defaults before the fetch";
    make<OstavoInitialization>("OstavoInitialization");
    EXPECT_FALSE(RemoteConfig::current().fetched());
    ASSERT_TRUE(stepUntil([] { return OstavoInitialization::isReady(); }, 10));
    EXPECT_TRUE(RemoteConfig::current().fetched());
    EXPECT_EQ(OstavoInitialization::RemoteModeSelection(), c.modeSelection);
    EXPECT_EQ(OstavoInitialization::RemoteCrossPromotion(), c.crossPromotion);
    // Compares both ways: a bad file must warn, and a missing or incomplete one must not.
    EXPECT_EQ(svctest::logHas("W: remote config: "), c.warned);
}

// A missing key falls back alone: PartlyGiven keeps its CrossPromotion and gets the default 2. A
// value of the wrong kind rejects the whole file, so WrongKind ends with CrossPromotion false
// although the file says true. A file that does not parse is treated the same way.
INSTANTIATE_TEST_SUITE_P(
    StartUp, RemoteConfigTest,
    ::testing::Values(RemoteCase{"NoFile", nullptr, 2, false, false},
                      RemoteCase{"Given", R"({"ModeSelection": 4, "CrossPromotion": true})", 4, true, false},
                      RemoteCase{"PartlyGiven", R"({"CrossPromotion": true})", 2, true, false},
                      RemoteCase{"NotJson", R"({"ModeSelection": 4,)", 2, false, true},
                      RemoteCase{"WrongKind", R"({"ModeSelection": "four", "CrossPromotion": true})", 2, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PromoCase {
    const char* name;
    bool online;
    bool remote;
    bool shown;
};

class CrossPromoTest : public StartUpTest, public ::testing::WithParamInterface<PromoCase> {};

TEST_P(CrossPromoTest, ShowsOnlyOnlineAndWhenSwitchedOnRemotely) {
    const PromoCase& c = GetParam();
    // The file has to exist before readyAnalytics(), which triggers the one fetch.
    svctest::writeFile(dataDir() / "remote_config.json",
                       std::string(R"({"CrossPromotion": )") + (c.remote ? "true" : "false") + "}");
    setSetting("device.online", Value(c.online));
    setSetting("links.crossPromoGame", Value("https://games.skyramp.test/other"));
    // The button decides from the fetched configuration, so the service must be ready before the
    // button awakes.
    readyAnalytics();

    GameObject* button = GameObject::create("CrossPromo");
    button->setActive(false);
    auto* promo = button->addComponent<game::RemoteCrossPromo>();
    button->setActive(true);
    frames(1);
    // The component switches off its own object, so activeSelf() shows the decision directly.
    EXPECT_EQ(button->activeSelf(), c.shown);

    // Called directly, OpenGame() opens the address in all four cases; being offline or switched
    // off affects only whether the button is visible.
    promo->OpenGame();
    ASSERT_FALSE(PlatformRecord::current().openedUrls.empty());
    EXPECT_EQ(PlatformRecord::current().openedUrls.back(), "https://games.skyramp.test/other");
}

// All four combinations of the two conditions; the button needs both.
INSTANTIATE_TEST_SUITE_P(StartUp, CrossPromoTest,
                         ::testing::Values(PromoCase{"OnlineOn", true, true, true},
                                           PromoCase{"OnlineOff", true, false, false},
                                           PromoCase{"OfflineOn", false, true, false},
                                           PromoCase{"OfflineOff", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, ALinkButtonOpensTheAddressOfItsSettingAndNothingUnsafe) {
    setSetting("links.privacyPolicy.2", Value("https://policy.skyramp.test/2"));
    auto* link = linkButton("PolicyLink", "links.privacyPolicy.2");
    link->OpenUrlOnClick();
    ASSERT_EQ(PlatformRecord::current().openedUrls.size(), 1u);
    EXPECT_EQ(PlatformRecord::current().openedUrls[0], "https://policy.skyramp.test/2");

    // With no value for its setting the button opens nothing and logs the setting's name, which
    // the last check looks for.
    linkButton("UnsetLink", "links.moreGames")->OpenUrlOnClick();
    auto* hostile = make<game::OpenUrl>("HostileLink");
    // The url field is filled directly here. A javascript address must not reach the platform, so
    // the count stays at the one address opened above.
    hostile->url = "javascript:alert(1)";
    hostile->OpenUrlOnClick();
    EXPECT_EQ(PlatformRecord::current().openedUrls.size(), 1u);
    EXPECT_TRUE(svctest::logHas("no address set (links.moreGames)"));
}

TEST_F(StartUpTest, TheBootstrapEventMovesOnToTheSplash) {
    SceneManager::registerScene("Splash", [](Scene&) {});
    make<game::ScenechangeEmpty>("Bootstrap")->Chenge();
    // The scene change is not complete when Chenge() returns; the frames let it finish.
    frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "Splash");
}

// Consent can come from the stored preference or from the setting; adsStart is the expected result
// of the two.
struct BootCase {
    const char* name;
    int storedConsent;
    bool assumeConsent;
    bool adsStart;
};

class ServiceObjectsTest : public StartUpTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(ServiceObjectsTest, AreMadeOnceForTheRunAndStartTheAdsOnlyWithConsent) {
    const BootCase& c = GetParam();
    // Stored before the Boot scene loads, because its service objects read the consent as they
    // start.
    store->setInt("UserConsent", c.storedConsent);
    setSetting("ads.assumeConsent", Value(c.assumeConsent));
    setSetting("ads.loadLatencySeconds", Value(0.0));
    SceneManager::registerScene("Boot", [](Scene& s) { game::createServiceObjects(s); });
    SceneManager::registerScene("Splash", [](Scene&) {});
    SceneManager::loadScene("Boot");
    frames(2);
    // Leaving the Boot scene is the real test: the service objects must outlive the scene that
    // made them.
    SceneManager::loadScene("Splash");
    // Starting up takes several frames; two seconds of game time leave room for it, with the ad
    // latency at zero.
    seconds(2.0f);
    ASSERT_EQ(SceneManager::activeSceneName(), "Splash");

    EXPECT_TRUE(game::PluginsInitialization::isPluginInitialized);
    ASSERT_NE(game::PluginsInitialization::Instance(), nullptr);
    // The ads wrapper exists even without consent; what consent decides is whether it initialises
    // the network, checked below.
    ASSERT_NE(game::AdsManagerWrapper::Instance(), nullptr);
    EXPECT_NE(game::LocalAdPanels::Instance(), nullptr);
    EXPECT_NE(game::BundlesRetriever::Instance(), nullptr);
    EXPECT_TRUE(OstavoInitialization::isReady());
    EXPECT_EQ(GameObject::find("ServiceStartup"), nullptr) << "the starter stays with the bootstrap scene";
    // Checked on the wrapper and on the network, so the two cannot disagree about whether ads have
    // started.
    EXPECT_EQ(game::AdsManagerWrapper::Instance()->InitSucceded, c.adsStart);
    EXPECT_EQ(AdNetwork::current().isInitialized(), c.adsStart);
}

// Without any consent the ads stay off, and either source is enough to start them.
INSTANTIATE_TEST_SUITE_P(StartUp, ServiceObjectsTest,
                         ::testing::Values(BootCase{"FirstRun", 0, false, false},
                                           BootCase{"ConsentStored", 1, false, true},
                                           BootCase{"ConsentAssumed", 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

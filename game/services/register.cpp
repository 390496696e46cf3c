/*
 * Makes the services known to the engine and creates the objects that carry them through the run.
 * Registration defines the settings first, then the pack status names and the classes; creating
 * the objects is a separate step that needs a scene. The last object created holds a small
 * behaviour private to this code, which on its start asks the ad manager to initialize if a stored
 * consent or a setting allows it.
 */
#include "game/services/register.hpp"

#include "engine/core/behaviour.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/banner_dummy_bar.hpp"
#include "game/services/block_app_open.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/instantiate_specific_bundle.hpp"
#include "game/services/local_ad_panels.hpp"
#include "game/services/open_url.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "game/services/plugins_initialization.hpp"
#include "game/services/remote_cross_promo.hpp"
#include "game/services/scenechange_empty.hpp"
#include "game/services/scs.hpp"
#include "game/services/show_ads.hpp"
#include "game/services/show_rectangular_banner.hpp"
#include "game/services/sky_box_from_url.hpp"

namespace game {

namespace {

// Each name is used twice: added to "ads.unitId." it makes the key, and by itself it is the
// default value. "_inter" thus gives the setting ads.unitId._inter with the default "_inter".
constexpr const char* kUnitFields[] = {"_inter", "_rewarded", "RewardedBackup_rewardInter", "RewardedBackup_inter",
                                       "_rewardInter", "RewardedInterBackup_inter", "_cp", "_banner",
                                       "_rectBanner", "_appOpen"};

void defineSettings() {
    Settings& s = Settings::current();
    s.define("ads.assumeConsent", Value(false),
             "start the ad network at start-up and skip the consent question, as if the player had agreed before");
    for (const char* field : kUnitFields)
        s.define(std::string("ads.unitId.") + field, Value(std::string(field)), "ad unit id of the manager's " + std::string(field));
    s.define("analytics.enabled", Value(true), "record analytics events; off: every event is dropped");
    s.define("sky.url", Value(std::string()), "address of the sky picture (PNG or JPEG panorama); empty: no download");
    // The key comes from the class that reads it, so both sides share one spelling. The literal
    // "sky.url" above has no such tie and must be kept equal to SkyBoxFromURL::kUrlSetting by
    // hand.
    s.define(RemoteCrossPromo::kLinkSetting, Value(std::string()), "store page of the cross-promoted app");
    s.define("links.storePage", Value(std::string()), "the game's own store page (rating, updates)");
    s.define("links.moreGames", Value(std::string()), "the publisher's page of further games");
    // The keys run from links.privacyPolicy.0 to links.privacyPolicy.6; a further publisher entry
    // needs a higher bound here.
    for (int i = 0; i < 7; ++i)
        s.define("links.privacyPolicy." + std::to_string(i), Value(std::string()),
                 "privacy policy page of publisher entry " + std::to_string(i));
}

// Starts the ad network at start-up for a player who agreed in an earlier run, so runs that skip the
// consent screen (the direct way in) have their ads, or when ads.assumeConsent says so (scripted runs).
// The consent screen starts it too; a second start does nothing. A declined consent starts nothing.
class ServiceStartup : public Behaviour {
public:
    void start() override {
        PreferenceStore* store = PreferenceStore::current();
        // Only a stored 1 counts as consent. With no store, or with any other value, the decision
        // falls to ads.assumeConsent on the next line.
        const bool consent = store && store->getInt("UserConsent") == 1;
        if (!consent && !Settings::current().getBool("ads.assumeConsent", false)) return;
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->initialize(true);
    }
    static void reflect(TypeInfo<ServiceStartup>&) {}
};

} // namespace

void registerServiceTypes() {
    defineSettings();
    // Each name is tied to the enumerator's own value, so reordering PackStatus does no harm here,
    // but a status added to it needs an entry in this list to have a name.
    reflectEnum<PackStatus>({{"Pending", int(PackStatus::Pending)},
                             {"Retrieving", int(PackStatus::Retrieving)},
                             {"Available", int(PackStatus::Available)},
                             {"Loading", int(PackStatus::Loading)},
                             {"Loaded", int(PackStatus::Loaded)},
                             {"Failed", int(PackStatus::Failed)},
                             {"WaitingForWifi", int(PackStatus::WaitingForWifi)}});
    // The second template argument names the base class. ConstantValues is registered without one,
    // whereas the classes after it are registered as Behaviours, which lets them sit on game
    // objects.
    Reflection::registerClass<ConstantValues>("ConstantValues");
    Reflection::registerClass<AdsManagerWrapper, Behaviour>("AdsManagerWrapper");
    Reflection::registerClass<ShowRectangularBanner, Behaviour>("ShowRectangularBanner");
    Reflection::registerClass<ShowAds, Behaviour>("ShowAds");
    Reflection::registerClass<BlockAppOpen, Behaviour>("BlockAppOpen");
    Reflection::registerClass<BannerDummyBar, Behaviour>("BannerDummyBar");
    Reflection::registerClass<LocalAdPanels, Behaviour>("LocalAdPanels");
    Reflection::registerClass<PluginsInitialization, Behaviour>("PluginsInitialization");
    Reflection::registerClass<OstavoInitialization, Behaviour>("OstavoInitialization");
    Reflection::registerClass<RemoteCrossPromo, Behaviour>("RemoteCrossPromo");
    Reflection::registerClass<OpenUrl, Behaviour>("OpenUrl");
    Reflection::registerClass<ScenechangeEmpty, Behaviour>("ScenechangeEmpty");
    Reflection::registerClass<BundlesRetriever, Behaviour>("BundlesRetriever");
    Reflection::registerClass<InstantiateSpecificBundle, Behaviour>("InstantiateSpecificBundle");
    Reflection::registerClass<SkyBoxFromURL, Behaviour>("SkyBoxFromURL");
    Reflection::registerClass<SCS, Behaviour>("SCS");
    Reflection::registerClass<ServiceStartup, Behaviour>("ServiceStartup");
}

void createServiceObjects(Scene& scene) {
    // Creation order is awake order. The flags come first, since scene components test them; analytics
    // next, so nothing started later logs before its wrapper exists; the ad manager makes the units the
    // ad panels draw; the retriever starts the pack last, its notice drawn under the ads.
    GameObject::create("PluginsInitialization", scene)->addComponent<PluginsInitialization>();
    GameObject::create("OstavoInitialization", scene)->addComponent<OstavoInitialization>();
    GameObject::create("AdsManagerWrapper", scene)->addComponent<AdsManagerWrapper>();
    GameObject::create(LocalAdPanels::kRootName, scene)->addComponent<LocalAdPanels>();
    GameObject::create("BundlesRetriever", scene)->addComponent<BundlesRetriever>();
    // The start of this behaviour looks up the ad manager's instance and quietly does nothing when
    // there is none, so the manager has to be created before it.
    GameObject::create("ServiceStartup", scene)->addComponent<ServiceStartup>();
}

} // namespace game

#pragma once
// Draws the local ad network's ads: a full-screen promotional panel per full-screen format, with a close
// button and, for the rewarded kinds, the countdown to the reward; a banner strip and a medium rectangle
// where the network shows them. The panels promote the game's own content and are built in code on a
// canvas above everything else that lives for the whole run, so no scene has to carry them.
//
// Object paths (stable, for automation): "AdPanels/Interstitial", "AdPanels/Rewarded",
// "AdPanels/RewardedInterstitial", "AdPanels/AppOpen", each with "CloseButton", "Title", "Message" and
// "Countdown"; "AdPanels/Banner" and "AdPanels/Rectangle", each with "Text".
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

class LocalAdPanels : public Behaviour {
public:
    static constexpr const char* kRootName = "AdPanels";
    static constexpr int kSortingOrder = 30000;   // over every screen and notice

    struct Promotion {
        std::string title, message;
        Color background, accent;
    };
    // What the ads advertise, in the order they take turns.
    static const std::vector<Promotion>& promotions();
    // The panel object's name for a full-screen format ("Interstitial", ...); null for banners.
    static const char* panelName(AdFormat format);

    // The presenter of this run, or null.
    static LocalAdPanels* Instance();

    void awake() override;
    void onDestroy() override;
    // After the frame's ad changes: shows the panel of the ad that is showing, its countdown and the
    // banners.
    void lateUpdate() override;

    // The close button: ends the ad that is showing.
    void CloseAd();

    static void reflect(TypeInfo<LocalAdPanels>& t);

private:
    struct FullScreenPanel {
        Ref<GameObject> root;
        Ref<Image> background, closeImage;
        Ref<Text> title, message, countdown;
    };
    struct BannerPanel {
        Ref<GameObject> root;
        Ref<Image> background;
        Ref<Text> text;
    };

    void build();
    FullScreenPanel buildFullScreen(const char* name, bool rewarded);
    BannerPanel buildBanner(const char* name);
    void fill(FullScreenPanel& p, const Promotion& promo);
    void place(BannerPanel& p, const AdUnit& unit);
    void showBanners(const std::vector<AdUnit*>& visible);

    static Ref<LocalAdPanels> instance_;
    FullScreenPanel panels_[4];   // interstitial, rewarded, rewarded interstitial, app-open
    BannerPanel banner_, rectangle_;
    AdUnit* shown_ = nullptr;     // the full-screen ad the panels show now
    size_t nextPromotion_ = 0;
};

} // namespace game

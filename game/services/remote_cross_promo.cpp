/*
 * Decides at each enabling whether a promotion button stays visible, and opens its store page on
 * request. The link is settled once, in awake, so a setting changed later is not picked up.
 */
#include "game/services/remote_cross_promo.hpp"

#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

void RemoteCrossPromo::awake() {
    if (GameLink.empty()) GameLink = Settings::current().getString(kLinkSetting);
}

void RemoteCrossPromo::onEnable() {
    const bool show = Device::online() && OstavoInitialization::RemoteCrossPromotion();
    // This switches off the whole object, so the check repeats only after something else activates
    // it again.
    if (!show) gameObject().setActive(false);
}

void RemoteCrossPromo::OpenGame() {
    if (GameLink.empty()) {
        engine::Log::warning(std::string("RemoteCrossPromo: no store page set (") + kLinkSetting + ")");
        return;
    }
    Device::openUrl(GameLink);
}

void RemoteCrossPromo::reflect(TypeInfo<RemoteCrossPromo>& t) {
    t.field("GameLink", &RemoteCrossPromo::GameLink).method("OpenGame", &RemoteCrossPromo::OpenGame);
}

} // namespace game

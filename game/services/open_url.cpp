/*
 * Settles the address when the object awakes and opens it on each click.
 */
#include "game/services/open_url.hpp"

#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"

namespace game {

void OpenUrl::awake() {
    // The scene's own address is the fallback when the setting has no value.
    if (!urlSetting.empty()) url = Settings::current().getString(urlSetting, url);
}

void OpenUrl::OpenUrlOnClick() {
    if (url.empty()) {
        // Naming the setting tells a missing entry from a button that was given no address.
        engine::Log::warning("OpenUrl on " + gameObject().path() + ": no address set" +
                             (urlSetting.empty() ? std::string() : " (" + urlSetting + ")"));
        return;
    }
    Device::openUrl(url);
}

void OpenUrl::reflect(TypeInfo<OpenUrl>& t) {
    t.field("url", &OpenUrl::url).field("urlSetting", &OpenUrl::urlSetting).method("OpenUrlOnClick", &OpenUrl::OpenUrlOnClick);
}

} // namespace game

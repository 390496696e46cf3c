#pragma once
// A link button. The page is named by a setting (urlSetting, e.g. "links.privacyPolicy.0"), so
// addresses never live in scenes; a scene may also give the address itself in `url`.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class OpenUrl : public Behaviour {
public:
    std::string url;          // the page address
    std::string urlSetting;   // when set, `url` is read from this setting as the object awakes

    void awake() override;

    // Opens `url` in the platform's browser; an address the platform refuses (not http or https) is
    // reported by it and nothing opens.
    void OpenUrlOnClick();

    static void reflect(TypeInfo<OpenUrl>& t);
};

} // namespace game

#pragma once
// A button promoting another app of the publisher. It is shown only online and only while the remote
// configuration switches cross-promotion on; each time its object is shown it checks again.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class RemoteCrossPromo : public Behaviour {
public:
    static constexpr const char* kLinkSetting = "links.crossPromoGame";

    // The promoted app's store page; from the setting when the scene leaves it empty.
    std::string GameLink;

    void awake() override;
    void onEnable() override;

    void OpenGame();

    static void reflect(TypeInfo<RemoteCrossPromo>& t);
};

} // namespace game

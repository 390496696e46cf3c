#pragma once
// The level label ("lvl 21"), written when the label is enabled. Not to be confused with the store's
// setter DataStorage::CurrentLevel(int).
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

class CurrentLevel : public Behaviour {
public:
    Ref<Text> text;
    std::string PreString;   // set in scenes; the label does not use it

    void onEnable() override;

    static void reflect(TypeInfo<CurrentLevel>& t);
};

} // namespace game

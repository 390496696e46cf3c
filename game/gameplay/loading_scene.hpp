#pragma once
// The behaviour of the "Loading" scene, through which every scene change passes: its progress bar.
// The loading routine itself arrives with the run sequence.
#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
}

namespace game {

using namespace engine;

class LoadingScene : public Behaviour {
public:
    Ref<Image> FillBar;   // fill amount 0..1 follows the load's progress

    static void reflect(TypeInfo<LoadingScene>& t);
};

} // namespace game

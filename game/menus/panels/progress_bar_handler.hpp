#pragma once
// A marker on a progress bar, reached at CurrentUnlockValue completed levels: child 0 is the marker
// not yet reached, child 1 reached, children 2 and 3 the celebration of the moment it is reached.
// Nothing changes in a race (mode 5), which has no level count.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ProgressBarHandler : public Behaviour {
public:
    int CurrentUnlockValue = 0;

    void onEnable() override;

    static void reflect(TypeInfo<ProgressBarHandler>& t);

private:
    int totalUnlockval = 0;
};

} // namespace game

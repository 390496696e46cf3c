#include "game/modes/pvp_mode_loading.hpp"

namespace game {

int PVPModeLoading::OpponentIndex = 0;

void PVPModeLoading::reflect(TypeInfo<PVPModeLoading>& t) {
    t.staticField("OpponentIndex", &PVPModeLoading::OpponentIndex);
}

} // namespace game

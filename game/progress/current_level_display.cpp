/*
 * Turns the zero-based level index into the number the player sees, so index 20 reads "lvl 21"; a
 * label with no text widget assigned is left alone.
 */
#include "game/progress/current_level_display.hpp"

#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

void CurrentLevel::onEnable() {
    if (!text) return;
    // PVP races count their own levels.
    const int level = DataStorage::Current_Mode() == Mode::Pvp ? DataStorage::current_MultiLVl() : DataStorage::current_level();
    text->text = "lvl " + std::to_string(level + 1);
}

void CurrentLevel::reflect(TypeInfo<CurrentLevel>& t) {
    t.field("text", &CurrentLevel::text).field("PreString", &CurrentLevel::PreString);
}

} // namespace game

/*
 * Rebuilds the label from the stored cash on each update, so the widget keeps no total of its own.
 */
#include "game/progress/total_cash.hpp"

#include <string>

#include "game/progress/data_storage.hpp"

namespace game {

void totalCash::update() {
    if (!CashText) return;
    CashText->text = std::to_string(DataStorage::Cash()) + "$";
}

void totalCash::reflect(TypeInfo<totalCash>& t) { t.field("CashText", &totalCash::CashText); }

} // namespace game

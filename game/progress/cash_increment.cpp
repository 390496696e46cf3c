/*
 * Counts a cash amount up on a text widget. Start takes the target from the label's text,
 * Action(true) begins the count, and update advances it frame by frame until the duration has
 * passed. Start has to come before Action, since Action empties the label that Start reads.
 */
#include "game/progress/cash_increment.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {


bool inPvp() { return DataStorage::Current_Mode() == Mode::Pvp; }

// The sum of every run of digits ("500 … 3000" gives 3500). A group too long for an int is skipped,
// like any other piece that does not parse.
int sumOfDigitGroups(const std::string& s) {
    // Summed in 64 bits, because groups that each fit an int can exceed it together; the result is
    // then held at the largest int.
    long long sum = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] < '0' || s[i] > '9') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        int piece = 0;
        auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + j, piece);
        if (ec == std::errc() && ptr == s.data() + j) sum += piece;
        i = j;
    }
    if (sum > INT32_MAX) return INT32_MAX;
    return int(sum);
}

} // namespace

void CashIncrement::Start() {
    if (inPvp()) return;
    action = false;
    number = 0;
    Text* label = getComponent<Text>();
    if (!label) return;
    number = sumOfDigitGroups(label->text);
    label->text.clear();
}

void CashIncrement::Action(bool a) {
    if (inPvp()) return;
    action = a;
    if (Text* label = getComponent<Text>()) label->text.clear();
    t = 0.0f;
}

void CashIncrement::update() {
    if (inPvp() || !action || t > 1.0f) return;
    // t may land exactly on 1.0 and let one more frame past the check above; wasBelow then keeps
    // OnComplete from firing a second time.
    const bool wasBelow = t < 1.0f;
    // A zero duration finishes at once instead of dividing by zero.
    t += time > 0.0f ? Time::deltaTime() / time : 2.0f;
    // The fraction is cut off: a target of 999 with the curve at 0.5 shows 499$.
    tempNum = int(std::trunc(double(number) * double(Behavior.evaluate(t))));
    if (Text* label = getComponent<Text>()) label->text = std::to_string(tempNum) + "$";
    if (wasBelow && t >= 1.0f && !Reward) OnComplete.invoke();
}

void CashIncrement::reflect(TypeInfo<CashIncrement>& t) {
    t.field("Behavior", &CashIncrement::Behavior)
        .field("time", &CashIncrement::time)
        .field("OnComplete", &CashIncrement::OnComplete)
        .field("Reward", &CashIncrement::Reward)
        .method("Start", &CashIncrement::Start)
        .method("Action", &CashIncrement::Action);
}

} // namespace game

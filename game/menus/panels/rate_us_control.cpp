/*
 * Runs the rating prompt from the choice of stars to its closing. OnStarsClick fills the stars,
 * keeps the count in c and reveals the rate button; RateUs then branches on c, shows the thanks,
 * schedules closeRating and stores the answer.
 */
#include "game/menus/panels/rate_us_control.hpp"

#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/level_complete_ui.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {
void setActive(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}
} // namespace

// A reopened prompt starts afresh with no stars, and the rate button stays hidden until one is
// chosen.
void RateUsControl::onEnable() {
    setActive(ThankYouNote, false);
    setActive(RateusB, false);
    setActive(StarsObj, true);
    c = 0;
    for (auto& star : Stars)
        if (star && star->transform().childCount() > 0) star->transform().child(0)->gameObject().setActive(false);
}

void RateUsControl::OnStarsClick(int count) {
    menu::click();
    for (size_t i = 0; i < Stars.size(); ++i) {
        GameObject* star = Stars[i].get();
        if (!star || star->transform().childCount() == 0) continue;
        // Fills from index 0: a count of 3 fills stars 0, 1 and 2 and empties the rest, so a lower
        // second choice works too.
        star->transform().child(0)->gameObject().setActive(int(i) < count);
    }
    c = count;
    setActive(RateusB, true);
}

void RateUsControl::RateUs() {
    menu::click();
    MainScript* ms = MainScript::Instance();
    if (c >= kStoreStars) {
        if (ms) {
            ms->RateUsButton();   // opens the store page; on a completed level also its screen
        } else {
            // Without a MainScript the page address comes from the settings; an empty one is only
            // logged.
            const std::string url = Settings::current().getString("links.storePage");
            if (url.empty()) Log::warning("RateUsControl: no store page set (links.storePage)");
            else Device::openUrl(url);
        }
    } else if (ms && DataStorage::level_complete) {
        ms->levelCompleteScreen(0);
    }
    // Hidden at once, so a second press cannot come during the one-second delay.
    setActive(RateusB, false);
    setActive(StarsObj, false);
    setActive(ThankYouNote, true);
    invoke("closeRating", kCloseDelay);
    DataStorage::Rating(1);
}

void RateUsControl::closeRating() {
    gameObject().setActive(false);
    // The completion panel is told after the prompt is off; without one the prompt just closes.
    if (LevelCompleteUI::instance) LevelCompleteUI::instance->OfferClose();
}

void RateUsControl::reflect(TypeInfo<RateUsControl>& t) {
    t.field("Stars", &RateUsControl::Stars)
        .field("StarsObj", &RateUsControl::StarsObj)
        .field("RateusB", &RateUsControl::RateusB)
        .field("ThankYouNote", &RateUsControl::ThankYouNote)
        .field("c", &RateUsControl::c)
        .method("OnStarsClick", &RateUsControl::OnStarsClick)
        .method("RateUs", &RateUsControl::RateUs)
        .method("closeRating", &RateUsControl::closeRating);
}

} // namespace game

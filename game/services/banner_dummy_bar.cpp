/*
 * Keeps the first bar across scene loads; onDestroy compares identity so that a discarded copy
 * leaves the kept reference alone.
 */
#include "game/services/banner_dummy_bar.hpp"

namespace game {

Ref<BannerDummyBar> BannerDummyBar::kept_;

void BannerDummyBar::awake() {
    if (kept_ && kept_.get() != this) {
        destroy(&gameObject());
        return;
    }
    kept_ = this;
    dontDestroyOnLoad(&gameObject());
}

void BannerDummyBar::onDestroy() {
    if (kept_.get() == this) kept_.reset();
}

} // namespace game

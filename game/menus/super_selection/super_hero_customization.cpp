/*
 * Shows a panel's buttons one by one each time it is enabled, and hides them again when it is
 * disabled so the next opening starts from nothing. A separate method puts a chosen texture on the
 * car material.
 */
#include "game/menus/super_selection/super_hero_customization.hpp"

#include "engine/anim/animator.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

namespace game {

void SuperHeroCustomization::onEnable() { startRoutine(reveal(), "reveal"); }

Routine SuperHeroCustomization::reveal() {
    co_await WaitForSeconds(0.15f);
    for (size_t i = 0; i < Buttons.size(); ++i) {
        if (GameObject* b = Buttons[i].get()) {
            b->setActive(true);
            if (auto* a = b->getComponent<Animator>()) {
                a->setEnabled(true);
                // Rebinding returns the animator to its starting state, so the entry animation
                // plays again on every opening.
                a->rebind();
            }
        }
        // Outside the null check, so an empty slot still takes its turn: the third button appears
        // after 0.15 + 2 × 0.2 = 0.55 seconds.
        co_await WaitForSeconds(0.2f);
    }
}

void SuperHeroCustomization::onDisable() {
    for (const Ref<GameObject>& r : Buttons)
        if (GameObject* b = r.get()) {
            if (auto* a = b->getComponent<Animator>()) a->setEnabled(false);
            b->setActive(false);
        }
}

void SuperHeroCustomization::SetHeroTexture(int textureNum) {
    if (!SuperHeroCarMat || textureNum < 0 || textureNum >= int(SuperHeroCarTexure.size())) return;
    SuperHeroCarMat->setMainTexture(SuperHeroCarTexure[size_t(textureNum)]);
}

void SuperHeroCustomization::reflect(TypeInfo<SuperHeroCustomization>& t) {
    using S = SuperHeroCustomization;
    t.field("Buttons", &S::Buttons)
        .field("SuperHeroCarMat", &S::SuperHeroCarMat)
        .field("SuperHeroCarTexure", &S::SuperHeroCarTexure)
        .method("SetHeroTexture", &S::SetHeroTexture);
}

} // namespace game

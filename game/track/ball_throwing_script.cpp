/*
 * Runs an endless coroutine that walks the ball templates in a ring. The first loop begins in
 * start, and generateBallsFun can add more. The position in the ring lives in the member
 * ballIndex, so loops running side by side advance the same sequence.
 */
#include "game/track/ball_throwing_script.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace game {

Ref<ballThrowingScript> ballThrowingScript::instance;

void ballThrowingScript::awake() { instance = this; }

void ballThrowingScript::start() { generateBallsFun(); }

void ballThrowingScript::generateBallsFun() { startRoutine(throwing(), "throwing"); }

Routine ballThrowingScript::throwing() {
    for (;;) {
        // An empty list ends this loop, and the check also keeps the modulo below from dividing by
        // zero.
        if (balls.empty()) co_return;
        if (ballIndex < 0 || ballIndex >= int(balls.size())) ballIndex = 0;
        const GameObject* tmpl = balls[size_t(ballIndex)].get();
        // A template the level lost is skipped; its turn passes to the next one.
        if (tmpl && Gun) {
            GameObject* ball = instantiate(*tmpl, tmpl->transform().position(), tmpl->transform().rotation());
            ball->transform().setParent(&Gun->transform(), true);
            ball->setActive(true);
        }
        // With three templates the index runs 0, 1, 2, 0.
        ballIndex = (ballIndex + 1) % int(balls.size());
        co_await WaitForSeconds(kInterval);
    }
}

void ballThrowingScript::reflect(TypeInfo<ballThrowingScript>& t) {
    t.staticField("instance", &ballThrowingScript::instance);
    t.field("balls", &ballThrowingScript::balls)
        .field("Gun", &ballThrowingScript::Gun)
        .field("ballIndex", &ballThrowingScript::ballIndex)
        .method("generateBallsFun", &ballThrowingScript::generateBallsFun);
}

} // namespace game

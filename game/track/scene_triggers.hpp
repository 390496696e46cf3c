#pragma once
// Generic track triggers: a scene event fired once, scenery that falls when touched, and a blast
// that throws nearby boards apart.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class TriggerControll : public Behaviour {
public:
    std::string targetTag = "Player";
    SceneEvent OnTrigger;
    bool keepColliderAfterTrigger = false;   // false: fires once

    void Fire();
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<TriggerControll>& t);
};

class RbTrigger : public Behaviour {
public:
    std::string TargetTag;

    void Fall();   // a falling body, once
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<RbTrigger>& t);
};

class ApplyForce : public Behaviour {
public:
    float radius = 5;
    float power = 10;
    SceneEvent OnAction;

    void Action();
    static void reflect(TypeInfo<ApplyForce>& t);
};

} // namespace game

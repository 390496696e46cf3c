#pragma once
// The super-car garage's heroes: a simple articulated figure (hips, torso, head with a visor, arms
// and legs on joints, a cape) in one hero's suit colours, with an idle animation that breathes, sways
// the arms, turns the head and lifts the cape.
namespace engine {
class GameObject;
}

namespace levelgen {

inline constexpr int kHeroCount = 5;

// "Hero k" under `parent`, standing on its origin, 1.9 m tall, facing +Z.
engine::GameObject* buildHeroFigure(int hero, engine::GameObject* parent);

} // namespace levelgen

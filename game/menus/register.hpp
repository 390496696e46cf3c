#pragma once
namespace game {

// The screens' classes (the completion panel and the rewarded buttons live in the gameplay scene).
void registerMenuTypes();

} // namespace game

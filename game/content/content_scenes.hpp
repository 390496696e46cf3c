#pragma once
// Makes the generated scenes loadable by name (the loading, gameplay and front-door scenes) and
// roots the resource paths at the installed content folder. `contentDir` is the generated content folder (the build tree's
// content/, which also holds a copy of the hand-written scenes).
#include <string>

namespace game {

// Returns the scene names it registered (those whose file exists).
std::string registerContentScenes(const std::string& contentDir);

} // namespace game

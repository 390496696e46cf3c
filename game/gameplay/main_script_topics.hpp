#pragma once
// Private to the gameplay controller's topic files (level_setup.cpp, run_start.cpp, cutscenes.cpp,
// controls.cpp, outcome.cpp, respawn.cpp): what every topic uses, so none of them keeps a copy of a
// helper. Not for other folders: they see the run through game/run/run_context.hpp.
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/progress/data_storage.hpp"

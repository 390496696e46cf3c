#pragma once
// What a behaviour's header needs: objects, components, transforms, routines, time, events.
#include "engine/core/curve.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/math.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_event.hpp"
#include "engine/core/time.hpp"

#pragma once
// Registers the animation module's reflected components and names; safe to call more than once.
namespace engine {
void registerAnimTypes();
}

#pragma once

namespace engine {
// Registers GameObject, Component, Behaviour and Transform (every Engine does this on creation).
void registerCoreTypes();
}

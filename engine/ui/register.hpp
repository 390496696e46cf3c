#pragma once
// Registers the UI module's reflected components and enumerations (safe to call more than once).
namespace engine {
void registerUiTypes();
}

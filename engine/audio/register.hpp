#pragma once

namespace engine {

// Registers AudioSource and AudioListener for scene files, instantiate and automation. Idempotent.
void registerAudioTypes();

} // namespace engine

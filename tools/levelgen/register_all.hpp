#pragma once
// Every type a generated file may name: the engine modules', the game's and the gameplay
// controller's, plus this tool's asset loaders. The generator and the validator call it once after
// making their Engine.
namespace levelgen {

void registerAllContentTypes();

} // namespace levelgen

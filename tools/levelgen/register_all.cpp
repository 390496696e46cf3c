/*
 * Registers the engine and game types, then the content assets, in one call.
 */
#include "tools/levelgen/register_all.hpp"

#include "game/content/content_assets.hpp"
#include "game/register_types.hpp"

namespace levelgen {

void registerAllContentTypes() {
    game::registerEngineAndGameTypes();
    game::registerContentAssets();
}

} // namespace levelgen

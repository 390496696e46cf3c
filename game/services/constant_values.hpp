#pragma once
// Values shared by the extra-track pack, the level set-up and the ad hooks. Plain statics: they hold for
// the run of the program.
#include <string>

#include "engine/core/reflection.hpp"

namespace game {

using namespace engine;

class ConstantValues {
public:
    // The pack, and the bundle inside it, that holds the tracks not installed with the game.
    static std::string AssetBundleName;
    // Preference key (int, 0 until the pack was retrieved once, then 1). The spelling is the store's.
    static std::string BundleDownloadStatusKey;
    // Levels from LowerBoundary to UpperBoundary ship with the game; other tracks come from the pack.
    static int UpperBoundary;
    static int LowerBoundary;
    // The pack is open in this run.
    static bool AssetBundleLoaded;
    // Set by buttons that lead away from the game, so an app-open ad can skip its next showing.
    static bool BlockAppOpen;

    static void reflect(TypeInfo<ConstantValues>& t);
};

} // namespace game

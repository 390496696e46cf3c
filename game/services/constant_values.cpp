/*
 * Gives the shared statics their starting values and registers them by name for reflection. They
 * are plain mutable values, so a write in one place is seen by all readers.
 */
#include "game/services/constant_values.hpp"

#include "game/common/numbering.hpp"

namespace game {

std::string ConstantValues::AssetBundleName = "prefabs_bundle";
std::string ConstantValues::BundleDownloadStatusKey = "Bundle Dowloaded";
// Both limits start from the installed range in Levels, so changing it there moves them too.
int ConstantValues::UpperBoundary = Levels::kInstalledLast;
int ConstantValues::LowerBoundary = Levels::kInstalledFirst;
bool ConstantValues::AssetBundleLoaded = false;
bool ConstantValues::BlockAppOpen = false;

void ConstantValues::reflect(TypeInfo<ConstantValues>& t) {
    t.staticField("AssetBundleName", &AssetBundleName)
        .staticField("BundleDownloadStatusKey", &BundleDownloadStatusKey)
        .staticField("UpperBoundary", &UpperBoundary)
        .staticField("LowerBoundary", &LowerBoundary)
        .staticField("AssetBundleLoaded", &AssetBundleLoaded)
        .staticField("BlockAppOpen", &BlockAppOpen);
}

} // namespace game

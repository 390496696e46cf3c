#include "game/services/constant_values.hpp"

namespace game {

std::string ConstantValues::AssetBundleName = "prefabs_bundle";
std::string ConstantValues::BundleDownloadStatusKey = "Bundle Dowloaded";
int ConstantValues::UpperBoundary = 24;
int ConstantValues::LowerBoundary = 20;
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

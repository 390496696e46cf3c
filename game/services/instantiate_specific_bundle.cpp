/*
 * Asks the retriever for its copy at start and does not ask again, so a pack that opens later
 * leaves this placeholder empty.
 */
#include "game/services/instantiate_specific_bundle.hpp"

#include "game/services/bundles_retriever.hpp"

namespace game {

void InstantiateSpecificBundle::start() {
    BundlesRetriever* retriever = BundlesRetriever::Instance();
    Env = retriever ? retriever->GetAsset(AssetNumber) : nullptr;
    // Null means no retriever or a failed GetAsset.
    if (!Env) return;
    Transform& placed = Env->transform();
    placed.setPositionAndRotation(transform().position(), transform().rotation());
    placed.setParent(&transform(), true);
}

void InstantiateSpecificBundle::reflect(TypeInfo<InstantiateSpecificBundle>& t) {
    t.field("AssetNumber", &InstantiateSpecificBundle::AssetNumber).field("Env", &InstantiateSpecificBundle::Env);
}

} // namespace game

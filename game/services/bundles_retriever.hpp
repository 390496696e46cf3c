#pragma once
// Brings the extra-track pack into the run: starts its retrieval as soon as the game runs, reports the
// status and progress on a notice panel, remembers a successful retrieval in the store, and hands out
// copies of the pack's level prefabs by level number. Screens that lead to a pack track call ShowError()
// while the pack is missing; that opens the notice and restarts a retrieval that failed.
//
// On a first run without a connection the retrieval waits for one; a pack retrieved in an earlier run
// opens at once, also offline.
#include <memory>
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/services/pack_delivery.hpp"
#include "engine/services/pack_source.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

class BundlesRetriever : public Behaviour {
public:
    static constexpr const char* kNoConnectionText =
        "HAVING ISSUE IN ESTABLISHING A CONNECTION WITH SERVER. CHECK YOUR WIFI OR DATA CONNECTION & TRY AGAIN. "
        "MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES";
    static constexpr const char* kErrorSuffix = ". RESOLVE THE ERROR OR PLAY OTHER AVAILABLE MODES.";
    static constexpr int kNoticeSortingOrder = 20000;   // over the screens, under the ads

    std::shared_ptr<PackRequest> BundleRequest;   // the retrieval under way or done
    std::shared_ptr<PackSource> Asset_Bundle;     // the opened pack
    static bool DownloadStarted;                  // a retrieval was issued and has not failed

    // The notice panel; a small one is built when the scene gives none.
    Ref<GameObject> ErrorObject;
    Ref<Text> ErrorText;
    Ref<Image> DownloadProgressBar;
    Ref<Text> DownloadProgressText;

    // The retriever of this run, or null.
    static BundlesRetriever* Instance();

    void awake() override;
    void onDestroy() override;

    // A new copy, in the active scene, of the pack's prefab for the level; null when the pack is not
    // open, has no such level or holds one that does not read (lastAssetError() says which).
    GameObject* GetAsset(int LevelNumber);
    const std::string& lastAssetError() const { return assetError_; }
    // Opens the notice; restarts the retrieval when none is under way.
    void ShowError();
    void ClosePanel(GameObject* Panel);
    void ShowBundleStatus(PackStatus status);
    void InitializeAssetBundle();

    // The status text of the notice for `status`; empty for a status that leaves the text as it is.
    // `error` names the failure of a Failed request.
    static std::string statusText(PackStatus status, PackError error);
    // "45%" for 0.456: the progress in whole percent, rounded down.
    static std::string progressText(double progress);

    static void reflect(TypeInfo<BundlesRetriever>& t);

private:
    Routine Retrieve();
    void startRetrieval();
    void buildNotice();
    void setErrorText(const std::string& text);

    static Ref<BundlesRetriever> instance_;
    RoutineHandle retrieval_;
    std::string assetError_;   // why the last GetAsset gave nothing; empty after a success
};

} // namespace game

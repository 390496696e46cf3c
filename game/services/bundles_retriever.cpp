/*
 * Fetches the extra-track pack in a routine that spans many frames and shows its state on a
 * notice. The first object to awake becomes the shared instance and starts the routine, which
 * issues a request, polls it once a frame and writes status and progress into the notice. Success
 * opens the archive as Asset_Bundle, from which GetAsset copies levels; failure clears
 * DownloadStarted, which lets a later ShowError begin again. DownloadStarted and the routine
 * handle together keep two retrievals from running side by side.
 */
#include "game/services/bundles_retriever.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/io/resources.hpp"
#include "engine/platform/device.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/services/constant_values.hpp"

namespace game {

bool BundlesRetriever::DownloadStarted = false;
Ref<BundlesRetriever> BundlesRetriever::instance_;

namespace {

// Without a preference store the answer is 0, so the run counts as one that has never retrieved
// the pack.
int storedFlag() {
    PreferenceStore* s = PreferenceStore::current();
    return s ? s->getInt(ConstantValues::BundleDownloadStatusKey) : 0;
}

void storeFlag() {
    if (PreferenceStore* s = PreferenceStore::current()) s->setInt(ConstantValues::BundleDownloadStatusKey, 1);
}

// With equal anchors `size` is the size itself and `pos` the offset of the centre from that
// anchor. With anchors {0,0} and {1,1} `size` is added to the parent's, so {0,0} fills the parent
// exactly.
GameObject* uiChild(GameObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos = Vec2(0)) {
    GameObject* go = GameObject::create(name, &parent.transform());
    RectTransform& rt = RectTransform::of(*go);
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size;
    rt.setAnchoredPosition(pos);
    return go;
}

// Raycasts are off so that a caption lying over a button, such as CLOSE, does not take the tap
// meant for it.
Text* addText(GameObject& go, int size, TextAnchor align) {
    Text* t = go.addComponent<Text>();
    t->fontSize = size;
    t->alignment = align;
    t->bold = true;
    t->outline = true;
    t->raycastTarget = false;
    return t;
}

} // namespace

BundlesRetriever* BundlesRetriever::Instance() { return instance_.get(); }

void BundlesRetriever::awake() {
    // A second retriever removes itself before it touches the shared flags or starts a request.
    // Its onDestroy then finds another instance registered and leaves that alone.
    if (instance_ && instance_.get() != this) {
        destroy(&gameObject());
        return;
    }
    instance_ = this;
    dontDestroyOnLoad(&gameObject());
    // A new run: nothing of the pack is open yet.
    ConstantValues::AssetBundleLoaded = false;
    // Cleared before startRetrieval(), since the flag is static and may still be true from an
    // earlier retriever. Left true, it would make ShowError() refuse to restart.
    DownloadStarted = false;
    // The notice comes before the routine, which writes into its texts. A scene that sets
    // ErrorObject skips the building, so its other references may stay null; that is why each use
    // of them is tested.
    if (!ErrorObject) buildNotice();
    startRetrieval();
}

void BundlesRetriever::onDestroy() {
    if (instance_.get() == this) instance_.reset();
}

// Positions are offsets from the centre of the 940 by 400 box. The bar spans x from -400 to 300
// and the percentage from 320 to 440, leaving a gap of 20. Vertically the text covers -15 to 175,
// the bar -64 to -36 and the button -181 to -109, so a change to one size can make its neighbours
// overlap.
void BundlesRetriever::buildNotice() {
    const Vec2 centre{0.5f, 0.5f};
    // This canvas object stays active. What opens and closes is the panel below it, which is the
    // object kept in ErrorObject.
    GameObject* notice = GameObject::create("BundleNotice", &transform());
    RectTransform::of(*notice);
    notice->addComponent<Canvas>()->sortingOrder = kNoticeSortingOrder;

    GameObject* panel = uiChild(*notice, "ErrorObject", {0, 0}, {1, 1}, {0, 0});
    panel->addComponent<Image>()->color = Color(0, 0, 0, 0.6f);   // dims and blocks the screen below

    GameObject* box = uiChild(*panel, "Box", centre, centre, {940, 400});
    box->addComponent<Image>()->color = Color(0.1f, 0.12f, 0.2f, 0.96f);

    GameObject* text = uiChild(*box, "ErrorText", centre, centre, {880, 190}, {0, 80});
    ErrorText = addText(*text, 28, TextAnchor::MiddleCenter);

    GameObject* back = uiChild(*box, "ProgressBack", centre, centre, {700, 28}, {-50, -50});
    back->addComponent<Image>()->color = Color(0.25f, 0.27f, 0.33f);
    GameObject* fill = uiChild(*back, "DownloadProgressBar", {0, 0}, {1, 1}, {0, 0});
    Image* bar = fill->addComponent<Image>();
    bar->color = Color(0.2f, 0.8f, 0.35f);
    // A filled image is drawn up to its fill amount, from 0 to 1, so progress needs no resizing of
    // the bar.
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->setFillAmount(0);
    DownloadProgressBar = bar;

    GameObject* percent = uiChild(*box, "DownloadProgressText", centre, centre, {120, 40}, {380, -50});
    DownloadProgressText = addText(*percent, 28, TextAnchor::MiddleLeft);
    DownloadProgressText->text = "0%";

    GameObject* close = uiChild(*box, "CloseButton", centre, centre, {240, 72}, {0, -145});
    close->addComponent<Image>()->color = Color(0.98f, 0.55f, 0.12f);
    // The listener captures Refs and tests self on each click, so a click that comes after the
    // retriever is gone does nothing.
    Ref<BundlesRetriever> self(this);
    Ref<GameObject> panelRef(panel);
    close->addComponent<Button>()->onClick.addListener([self, panelRef] {
        if (self) self->ClosePanel(panelRef.get());
    });
    GameObject* label = uiChild(*close, "Label", {0, 0}, {1, 1}, {0, 0});
    addText(*label, 30, TextAnchor::MiddleCenter)->text = "CLOSE";

    // Built hidden: the retrieval writes its status unseen until ShowError() opens the panel.
    panel->setActive(false);
    ErrorObject = panel;
}

// The handle is kept because ShowError() asks it whether the routine is still running.
void BundlesRetriever::startRetrieval() { retrieval_ = startRoutine(Retrieve(), "Retrieve"); }

// Waits for a connection if one is needed, issues the request, then loops until it is done. Each
// pass looks at completion first, then at the Wi-Fi hold, and only then reports progress, so a
// request that is already done ends without waiting a frame.
Routine BundlesRetriever::Retrieve() {
    // Both conditions must hold for the wait: a stored flag of 1 lets an offline run go on to the
    // request. DownloadStarted is still false during the wait, so it is the running routine that
    // keeps ShowError() from starting a second one.
    if (storedFlag() == 0 && !Device::online()) {
        setErrorText(kNoConnectionText);
        co_await WaitUntil([] { return Device::online(); });
    }
    DownloadStarted = true;
    BundleRequest = PackDelivery::current().retrieve(ConstantValues::AssetBundleName);
    // The local copy keeps the request alive across the suspensions below, even if the public
    // BundleRequest is replaced. The raw pointer captured by the Wi-Fi wait relies on it.
    const std::shared_ptr<PackRequest> request = BundleRequest;
    for (;;) {
        if (request->isDone()) {
            if (request->status() == PackStatus::Failed) {
                setErrorText(packErrorName(request->error()) + std::string(kErrorSuffix));
                // ShowError() runs while DownloadStarted is still true, so here it only opens the
                // notice. Clearing the flag first would leave the running-routine test as the sole
                // guard against a restart from inside the failing routine.
                ShowError();
                ConstantValues::AssetBundleLoaded = false;
                DownloadStarted = false;
            } else {
                InitializeAssetBundle();
                // Loaded follows the opened source, not the request's status: a request can be
                // done without offering an archive.
                ConstantValues::AssetBundleLoaded = Asset_Bundle != nullptr;
                storeFlag();
                if (ErrorObject) ErrorObject->setActive(false);
            }
            co_return;
        }
        if (request->status() == PackStatus::WaitingForWifi) {
            // Say why nothing moves, then wait for the store to let the download go.
            ShowBundleStatus(PackStatus::WaitingForWifi);
            // A named awaiter: a temporary holding a capture in a co_await is mishandled by this compiler.
            WaitUntil allowed([r = request.get()] { return r->status() != PackStatus::WaitingForWifi; });
            co_await allowed;
            // Back to the top, because the request may have finished or failed during the wait.
            continue;
        }
        ShowBundleStatus(request->status());
        if (DownloadProgressBar) DownloadProgressBar->setFillAmount(float(request->progress()));
        if (DownloadProgressText) DownloadProgressText->text = progressText(request->progress());
        // Gives the frame back to the game between polls; without it the loop would spin until the
        // request ended.
        co_await NextFrame();
    }
}

void BundlesRetriever::setErrorText(const std::string& text) {
    if (ErrorText) ErrorText->text = text;
}

// There is no default case, so a status not listed falls through to the empty string, which
// ShowBundleStatus() takes as "keep the present text". `error` is read for Failed alone.
std::string BundlesRetriever::statusText(PackStatus status, PackError error) {
    switch (status) {
    case PackStatus::Pending:
        return "ADDITIONAL TRACKS ARE PENDING TO BE DOWNLOADED. MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES.";
    case PackStatus::Retrieving:
        return "ADDITIONAL TRACKS ARE BEING RETRIEVED. MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES.";
    case PackStatus::Available:
        return "ADDITIONAL TRACKS ARE AVAILABLE. PLEASE WAIT WHILE THE RESOURCES LOADING IS INITIATED. MEANWHILE YOU "
               "CAN PLAY OTHER AVAILABLE MODES.";
    case PackStatus::Loading:
        return "PLEASE WAIT WHILE THE ADDITIONAL TRACKS ARE BEING LOADED. MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES.";
    case PackStatus::Loaded:
        return "ADDITIONAL TRACKS SUCCESSFULLY LOADED. YOU CAN CONTINUE TO THE CURRENT MODE NOW.";
    case PackStatus::Failed:
        return std::string("FAILED TO DOWNLOAD ADDITIONAL TRACKS DUE TO ") + packErrorName(error) +
               ". RESTART THE GAME AND TRY AGAIN.";
    case PackStatus::WaitingForWifi:
        return "HAVING ISSUE IN ESTABLISHING A CONNECTION WITH SERVER. CHECK YOUR WIFI OR DATA CONNECTION & TRY AGAIN.";
    }
    return {};
}

// Rounding down means 0.999 still reads "99%", and "100%" appears once the progress is within
// about a hundred-millionth of 1. Values outside 0 to 1 are clamped, so 1.7 also gives "100%".
std::string BundlesRetriever::progressText(double progress) {
    if (!(progress > 0)) progress = 0;   // NaN too
    if (progress > 1) progress = 1;
    // The small allowance keeps a fraction such as 0.29, stored just below itself, at "29%".
    return std::to_string(int(std::floor(progress * 100.0 + 1e-6))) + "%";
}

void BundlesRetriever::ShowBundleStatus(PackStatus status) {
    // No request exists while the routine waits for a connection, so None stands in for its error.
    const std::string text = statusText(status, BundleRequest ? BundleRequest->error() : PackError::None);
    if (!text.empty()) setErrorText(text);
}

void BundlesRetriever::ShowError() {
    if (ErrorObject) ErrorObject->setActive(true);
    // DownloadStarted covers a request under way and one that succeeded; the routine test covers
    // the wait for a connection, before the flag is raised. After a failure both are clear and the
    // next call starts again.
    if (!DownloadStarted && !isRoutineRunning(retrieval_)) startRetrieval();
}

// Hides the panel and nothing more. The retrieval goes on and keeps its texts current for the next
// opening.
void BundlesRetriever::ClosePanel(GameObject* Panel) {
    if (Panel) Panel->setActive(false);
}

// Without a request or an archive Asset_Bundle stays as it was.
void BundlesRetriever::InitializeAssetBundle() {
    if (BundleRequest && BundleRequest->archive()) Asset_Bundle = std::make_shared<PackSource>(BundleRequest->archive());
}

// Prefabs are looked up by the plain decimal number, so level 12 is the asset "12". A failed load
// is logged with its reason, while a pack that is not open just sets the reason and logs nothing.
GameObject* BundlesRetriever::GetAsset(int LevelNumber) {
    if (!Asset_Bundle) {
        assetError_ = "the pack is not open";
        return nullptr;
    }
    GameObject* original = Resources::loadFromSource(*Asset_Bundle, std::to_string(LevelNumber), assetError_);
    if (!original) {
        engine::Log::warning("BundlesRetriever: level " + std::to_string(LevelNumber) + ": " + assetError_);
        return nullptr;
    }
    assetError_.clear();
    // The loaded original serves as a template; the caller gets a copy, so changes made during
    // play do not reach the next one.
    return instantiate(*original);
}

void BundlesRetriever::reflect(TypeInfo<BundlesRetriever>& t) {
    t.field("ErrorObject", &BundlesRetriever::ErrorObject)
        .field("ErrorText", &BundlesRetriever::ErrorText)
        .field("DownloadProgressBar", &BundlesRetriever::DownloadProgressBar)
        .field("DownloadProgressText", &BundlesRetriever::DownloadProgressText)
        .method("GetAsset", &BundlesRetriever::GetAsset)
        .method("ShowError", &BundlesRetriever::ShowError)
        .method("ClosePanel", &BundlesRetriever::ClosePanel)
        .method("ShowBundleStatus", &BundlesRetriever::ShowBundleStatus)
        .method("InitializeAssetBundle", &BundlesRetriever::InitializeAssetBundle)
        .staticField("DownloadStarted", &DownloadStarted)
        .staticProperty("Instance", &BundlesRetriever::Instance);
}

} // namespace game

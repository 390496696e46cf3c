// The extra-track pack in the game: retrieval through every status with its notice text and progress,
// offline first runs, later runs, failures and their restart, a tampered pack, and level copies handed
// out by number.
#include "services_fixture.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "engine/services/pack_keys.hpp"
#include "game/services/instantiate_specific_bundle.hpp"
#include "tests/engine/services/test_http_server.hpp"
#include "tools/pack/pack_builder.hpp"

using namespace engine;
using game::BundlesRetriever;
using game::ConstantValues;

namespace {

// Drives a BundlesRetriever against a two-level pack that SetUp builds and places in the install
// folder next to the public key. Each test arranges settings and the pack source, creates the
// retriever, then steps frames until a flag reports success or failure. While stepping, note()
// gathers the notice texts in order, so a test can compare the whole run of statuses and not just
// the last one. The outcome flags are static members of ConstantValues and BundlesRetriever,
// shared by retrievers and set back by the base fixture before a test starts.
const char* const kPending =
    "ADDITIONAL TRACKS ARE PENDING TO BE DOWNLOADED. MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES.";
const char* const kRetrieving = "ADDITIONAL TRACKS ARE BEING RETRIEVED. MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES.";
const char* const kAvailable =
    "ADDITIONAL TRACKS ARE AVAILABLE. PLEASE WAIT WHILE THE RESOURCES LOADING IS INITIATED. MEANWHILE YOU CAN "
    "PLAY OTHER AVAILABLE MODES.";
const char* const kLoading =
    "PLEASE WAIT WHILE THE ADDITIONAL TRACKS ARE BEING LOADED. MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES.";
const char* const kLoaded = "ADDITIONAL TRACKS SUCCESSFULLY LOADED. YOU CAN CONTINUE TO THE CURRENT MODE NOW.";
const char* const kWifi =
    "HAVING ISSUE IN ESTABLISHING A CONNECTION WITH SERVER. CHECK YOUR WIFI OR DATA CONNECTION & TRY AGAIN.";
// Shown while a first run waits for a connection. It is the kWifi text with a sentence added and
// no full stop at the end, so the two must be compared as separate strings.
const char* const kOffline =
    "HAVING ISSUE IN ESTABLISHING A CONNECTION WITH SERVER. CHECK YOUR WIFI OR DATA CONNECTION & TRY AGAIN. "
    "MEANWHILE YOU CAN PLAY OTHER AVAILABLE MODES";

// The pad goes into the name of level 31, which changes the size of the pack and leaves level 27
// alone. It is pasted into the JSON without escaping, so pass plain letters.
std::vector<PackInput> levelPrefabs(const std::string& pad = {}) {
    return {{"27.json", R"({"objects": [{"name": "Track27", "children": [{"name": "Ramp"}]}]})"},
            {"31.json", R"({"objects": [{"name": "Track31)" + pad + R"("}]})"}};
}

class RetrieverTest : public gsvctest::GameServicesTest {
protected:
    // The base SetUp comes first because it provides the install folder. The key file and the pack
    // come from one key pair; a pack built with another secret key would not match keys/pack.pub.
    void SetUp() override {
        GameServicesTest::SetUp();
        std::string err;
        ASSERT_TRUE(writePublicKeyFile(installDir() / "keys/pack.pub", keys.publicKey, err)) << err;
        ASSERT_TRUE(buildPackBytes(levelPrefabs(), "prefabs_bundle", keys.secretKey, packBytes, err)) << err;
        svctest::writeFile(sourceFile(), packBytes);
    }

    std::filesystem::path sourceFile() const { return installDir() / "packs/prefabs_bundle.srpack"; }

    // Notes the text before any frame runs. The offline test relies on this: its list starts with
    // the offline text, which the retriever has already set when addComponent returns.
    BundlesRetriever* makeRetriever() {
        retriever = make<BundlesRetriever>("BundlesRetriever");
        note();
        return retriever;
    }
    // Gives an empty string while there is no retriever or label, so note() can be called early.
    // noticeOpen() has no such guard and needs makeRetriever() first.
    std::string text() const { return retriever && retriever->ErrorText ? retriever->ErrorText->text : ""; }
    std::string percent() const {
        return retriever && retriever->DownloadProgressText ? retriever->DownloadProgressText->text : "";
    }
    bool noticeOpen() const { return retriever->ErrorObject && retriever->ErrorObject->activeSelf(); }
    // Notes the notice text when it changed.
    void note() {
        // Drops repeats only when they follow each other; a text that comes back later gets a
        // second entry.
        if (texts.empty() || texts.back() != text()) texts.push_back(text());
    }
    // Notes before it asks whether to stop, so the text showing on the final step is in the list
    // too.
    bool stepNoting(const std::function<bool()>& done) {
        return stepUntil([&] {
            note();
            return done();
        });
    }
    bool untilLoaded() { return stepNoting([] { return ConstantValues::AssetBundleLoaded; }); }
    // All three parts are needed: the request is null until a retrieval begins, and
    // DownloadStarted stays true after a success, so a finished request with the flag cleared
    // means a failure.
    bool untilFailed() {
        return stepNoting([&] { return retriever->BundleRequest && retriever->BundleRequest->isDone() && !BundlesRetriever::DownloadStarted; });
    }

    // Initialised with the fixture object, before SetUp runs, so each test has its own key pair
    // ready when the pack is built.
    PackKeyPair keys = generatePackKeys();
    std::string packBytes;
    // Not owned here. After startEngine() the old pointer must not be used until makeRetriever()
    // has set it again.
    BundlesRetriever* retriever = nullptr;
    std::vector<std::string> texts;
};

TEST_F(RetrieverTest, EachStatusHasItsNoticeText) {
    const std::vector<std::pair<PackStatus, std::string>> cases = {
        {PackStatus::Pending, kPending},
        {PackStatus::Retrieving, kRetrieving},
        {PackStatus::Available, kAvailable},
        {PackStatus::Loading, kLoading},
        {PackStatus::Loaded, kLoaded},
        {PackStatus::Failed,
         "FAILED TO DOWNLOAD ADDITIONAL TRACKS DUE TO NetworkError. RESTART THE GAME AND TRY AGAIN."},
        {PackStatus::WaitingForWifi, kWifi},
    };
    // The same error is passed for each status, which shows that only the Failed text makes use of
    // it.
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(BundlesRetriever::statusText(status, PackError::NetworkError), expected) << packStatusName(status);

    makeRetriever();
    // A text of its own tells "left alone" apart from "cleared to empty".
    retriever->ErrorText->text = "as it was";
    retriever->ShowBundleStatus(PackStatus(99));
    EXPECT_EQ(text(), "as it was") << "a status without a text leaves the notice as it is";
}

TEST_F(RetrieverTest, TheProgressTextIsTheWholePercentRoundedDown) {
    // In doubles 0.29 * 100 is 28.999999999999996 and 0.57 * 100 is just under 57, so plain
    // truncation would give 28% and 56%. The rounding must absorb that error and still keep 0.999
    // at 99%. Values outside 0 to 1 are clamped and NaN counts as 0.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0%"},   {0.456, "45%"},  {0.29, "29%"},   {0.57, "57%"},  {0.999, "99%"},
        {1.0, "100%"}, {-0.2, "0%"},    {1.7, "100%"},   {std::numeric_limits<double>::quiet_NaN(), "0%"},
    };
    for (const auto& [p, expected] : cases) EXPECT_EQ(BundlesRetriever::progressText(p), expected) << p;
}

TEST_F(RetrieverTest, AFirstRunOfflineWaitsForAConnectionThenRetrievesUnasked) {
    // Set before the retriever exists, because it looks at the connection as it awakes.
    setSetting("device.online", Value(false));
    makeRetriever();
    frames(30);
    note();
    EXPECT_EQ(text(), kOffline);
    EXPECT_FALSE(BundlesRetriever::DownloadStarted);
    // No request object exists during the wait, so code that reads BundleRequest has to allow for
    // null.
    EXPECT_EQ(retriever->BundleRequest, nullptr);
    EXPECT_FALSE(noticeOpen()) << "the notice opens when a screen asks for pack content";

    // A screen asks while the retrieval waits: the notice opens; no second retrieval starts.
    const size_t routines = engine_->routineCount();
    retriever->ShowError();
    EXPECT_TRUE(noticeOpen());
    // An unchanged routine count shows that ShowError() joined the waiting retrieval and started
    // no second one.
    EXPECT_EQ(engine_->routineCount(), routines);

    setSetting("device.online", Value(true));
    ASSERT_TRUE(untilLoaded());
    // Comparing the full list catches a skipped, repeated or reordered status. It ends with
    // kLoading: the loaded flag ends the stepping before any kLoaded text is noted.
    EXPECT_EQ(texts, (std::vector<std::string>{kOffline, kPending, kRetrieving, kAvailable, kLoading}));
    EXPECT_FALSE(noticeOpen()) << "a successful retrieval closes the notice";
    EXPECT_TRUE(BundlesRetriever::DownloadStarted);
    EXPECT_NE(retriever->Asset_Bundle, nullptr);
    // The key must match letter for letter what the retriever stores.
    EXPECT_EQ(store->getInt("Bundle Dowloaded"), 1);
    EXPECT_EQ(percent(), "100%");
}

TEST_F(RetrieverTest, ADownloadShowsItsProgress) {
    // A pack whose size makes 45.6 % a whole number of bytes.
    std::string err;
    std::string pad;
    std::mt19937 letters(7);
    // 45.6 % is 57/125, so the held part is a whole number of bytes only when the size divides by
    // 125. The pack is rebuilt and measured after each added letter; the limit of 5000 stops the
    // loop if no size fits, and the assertion after it reports that.
    for (int i = 0; packBytes.size() % 125 != 0 && i < 5000; ++i) {
        pad += char('a' + letters() % 26);
        ASSERT_TRUE(buildPackBytes(levelPrefabs(pad), "prefabs_bundle", keys.secretKey, packBytes, err)) << err;
    }
    ASSERT_EQ(packBytes.size() % 125, 0u);
    // For a pack of 1000 bytes this is 456, for one of 625 bytes it is 285.
    const size_t held = packBytes.size() * 456 / 1000;
    svctest::TestHttpServer server;
    // The server sends this many bytes and then stalls until release(), which freezes the progress
    // at a known value.
    server.route("/packs/prefabs_bundle.srpack", {.body = packBytes, .holdAfter = held});
    // The retriever puts the pack's name in place of {name}, which gives the path routed above.
    setSetting("pack.source", Value(server.url("/packs/{name}.srpack")));

    makeRetriever();
    ASSERT_TRUE(stepNoting([&] { return percent() == "45%"; }));
    EXPECT_DOUBLE_EQ(retriever->BundleRequest->progress(), 0.456);
    // The bar takes the exact fraction while the text shows 45%, so the two differ by design.
    EXPECT_NEAR(retriever->DownloadProgressBar->fillAmount(), 0.456f, 1e-6f);
    EXPECT_EQ(text(), kRetrieving);

    // Without this the transfer would stay at 45.6 % and the wait below would run out.
    server.release();
    ASSERT_TRUE(untilLoaded());
}

TEST_F(RetrieverTest, ASecondRunOfflineAfterASuccessfulFirstRunStartsAtOnce) {
    makeRetriever();
    ASSERT_TRUE(untilLoaded());

    startEngine();   // the next run, on the same store and data folder
    std::filesystem::remove(sourceFile());   // nothing to fetch from: the delivered copy must serve
    setSetting("device.online", Value(false));
    // Forgets the first run's texts, so the loop below judges the second run alone.
    texts.clear();
    makeRetriever();
    EXPECT_FALSE(ConstantValues::AssetBundleLoaded) << "each run opens the pack again";
    EXPECT_TRUE(BundlesRetriever::DownloadStarted) << "no wait for a connection";
    ASSERT_TRUE(untilLoaded());
    for (const auto& t : texts) EXPECT_NE(t, kOffline);
    EXPECT_NE(retriever->GetAsset(27), nullptr);
}

TEST_F(RetrieverTest, AFailureOpensTheNoticeAndTheNextRequestForPackContentRestartsIt) {
    std::filesystem::remove(sourceFile());
    makeRetriever();
    ASSERT_TRUE(untilFailed());
    // After a failed retrieval the notice starts with the error's name; this is not the text
    // statusText() gives for Failed.
    EXPECT_EQ(text(), "PackUnavailable. RESOLVE THE ERROR OR PLAY OTHER AVAILABLE MODES.");
    EXPECT_TRUE(noticeOpen());
    EXPECT_FALSE(ConstantValues::AssetBundleLoaded);
    EXPECT_FALSE(BundlesRetriever::DownloadStarted);
    EXPECT_EQ(store->getInt("Bundle Dowloaded"), 0);

    // The player closes the notice with its button.
    tap(GameObject::find("BundlesRetriever/BundleNotice/ErrorObject/Box/CloseButton"));
    EXPECT_FALSE(noticeOpen());

    // The pack is there now; a PVP button asks for pack content.
    svctest::writeFile(sourceFile(), packBytes);
    texts.clear();
    // Puts the old failure text at the head of the fresh list, so the comparison also covers the
    // change from it to kPending.
    note();
    // After a failure ShowError() both opens the notice and starts a new retrieval, and
    // DownloadStarted is true as soon as it returns.
    retriever->ShowError();
    EXPECT_TRUE(noticeOpen());
    EXPECT_TRUE(BundlesRetriever::DownloadStarted);
    ASSERT_TRUE(untilLoaded());
    EXPECT_EQ(texts, (std::vector<std::string>{"PackUnavailable. RESOLVE THE ERROR OR PLAY OTHER AVAILABLE MODES.",
                                               kPending, kRetrieving, kAvailable, kLoading}));
    EXPECT_FALSE(noticeOpen());
}

TEST_F(RetrieverTest, ATamperedPackIsRefusedWithTheErrorNamed) {
    std::string tampered = packBytes;
    // Flips one bit in the middle byte. The size stays the same, so a length check alone would not
    // notice.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x20);
    svctest::writeFile(sourceFile(), tampered);
    makeRetriever();
    ASSERT_TRUE(untilFailed());
    EXPECT_EQ(text(), "IntegrityError. RESOLVE THE ERROR OR PLAY OTHER AVAILABLE MODES.");
    EXPECT_TRUE(noticeOpen());
    EXPECT_FALSE(ConstantValues::AssetBundleLoaded);
    EXPECT_EQ(retriever->GetAsset(27), nullptr);
    EXPECT_EQ(store->getInt("Bundle Dowloaded"), 0);
}

TEST_F(RetrieverTest, WaitingForWifiSaysWhyThenGoesOn) {
    setSetting("pack.waitForWifi", Value(true));
    makeRetriever();
    ASSERT_TRUE(stepNoting([&] { return text() == kWifi; }));
    // Ten more frames show that this is a lasting wait and not a text passing by.
    frames(10);
    EXPECT_EQ(text(), kWifi);
    // Clearing the setting is enough: the waiting retriever notices it by itself, with no new
    // request.
    setSetting("pack.waitForWifi", Value(false));
    ASSERT_TRUE(untilLoaded());
    EXPECT_EQ(texts.back(), kLoading);
}

TEST_F(RetrieverTest, GetAssetHandsOutANewCopyOfAPackLevelOrNothing) {
    makeRetriever();
    EXPECT_EQ(retriever->GetAsset(27), nullptr) << "nothing before the pack is open";
    ASSERT_TRUE(untilLoaded());

    GameObject* a = retriever->GetAsset(27);
    GameObject* b = retriever->GetAsset(27);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Track27");
    EXPECT_NE(a->transform().find("Ramp"), nullptr);
    EXPECT_EQ(a->scene(), &SceneManager::activeScene());
    destroy(a);
    // Gives the destroy a frame to take effect before the next copy is asked for.
    frames(1);
    EXPECT_NE(retriever->GetAsset(27), nullptr) << "a destroyed copy leaves the pack's level intact";
    EXPECT_EQ(retriever->lastAssetError(), "");
    EXPECT_EQ(retriever->GetAsset(99), nullptr);
    EXPECT_NE(retriever->lastAssetError().find("has no \"99\""), std::string::npos) << retriever->lastAssetError();

    // Placeholders in a scene.
    GameObject* slot = GameObject::create("Slot");
    // Both slots stay inactive until AssetNumber is set, because the component would otherwise
    // awake with its default number.
    slot->setActive(false);
    slot->transform().setPosition({4, 1, -2});
    slot->transform().setEulerAngles({0, 90, 0});
    auto* placed = slot->addComponent<game::InstantiateSpecificBundle>();
    placed->AssetNumber = 27;
    GameObject* empty = GameObject::create("EmptySlot");
    empty->setActive(false);
    auto* missing = empty->addComponent<game::InstantiateSpecificBundle>();
    missing->AssetNumber = 99;
    slot->setActive(true);
    empty->setActive(true);
    frames(1);
    ASSERT_TRUE(placed->Env);
    // The copy becomes a child of the slot and takes on its place and turn: position (4, 1, -2)
    // and 90 degrees about y.
    EXPECT_EQ(placed->Env->transform().parent(), &slot->transform());
    const Vec3 p = placed->Env->transform().position();
    EXPECT_NEAR(p.x, 4, 1e-4f);
    EXPECT_NEAR(p.y, 1, 1e-4f);
    EXPECT_NEAR(p.z, -2, 1e-4f);
    EXPECT_NEAR(placed->Env->transform().eulerAngles().y, 90, 1e-3f);
    EXPECT_FALSE(missing->Env);
    EXPECT_EQ(empty->transform().childCount(), 0);
}

// A level the pack holds but that does not read is told apart from one it lacks.
TEST_F(RetrieverTest, AnUnreadablePackLevelIsNamedAsSuchNotAsMissing) {
    std::vector<PackInput> entries = levelPrefabs();
    // The JSON stops in the middle of an object, but the pack is built with the right key and so
    // passes its own check.
    entries.push_back({"33.json", R"({"objects": [{"name": )"});
    std::string err;
    ASSERT_TRUE(buildPackBytes(entries, "prefabs_bundle", keys.secretKey, packBytes, err)) << err;
    svctest::writeFile(sourceFile(), packBytes);
    makeRetriever();
    // One bad level does not stop the pack from loading; the error appears when that level is
    // asked for.
    ASSERT_TRUE(untilLoaded());
    EXPECT_EQ(retriever->GetAsset(33), nullptr);
    const std::string why = retriever->lastAssetError();
    EXPECT_EQ(why.find("has no"), std::string::npos) << why;
    EXPECT_NE(why.find("33"), std::string::npos) << why;
    EXPECT_NE(why.find("syntax error"), std::string::npos) << why;
}

TEST_F(RetrieverTest, OneRetrieverPerRun) {
    makeRetriever();
    // Holds the object through a Ref, which turns false once the object is destroyed; a plain
    // pointer would dangle.
    Ref<GameObject> second(&make<BundlesRetriever>("Duplicate")->gameObject());
    frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(BundlesRetriever::Instance(), retriever);
    ASSERT_TRUE(untilLoaded());
}

} // namespace

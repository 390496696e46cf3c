// Pack delivery from a file beside the game and from an HTTP address, through every status, offline
// and across runs.
#include <gtest/gtest.h>

#include "engine/services/pack_delivery.hpp"
#include "pack_test_support.hpp"
#include "services_test_support.hpp"
#include "test_http_server.hpp"

using namespace engine;
using svctest::TestHttpServer;

namespace {

// Drives pack delivery through a running engine. A pack is taken from a file beside the game or
// over HTTP, stored under the data folder, and then opened with the public key the game ships.
// retrieve() returns a request that moves on as frames are stepped. run() steps it to its end and
// collects the statuses seen, and a list without Retrieving means that the stored copy was used.
// The failure tests also check the error code, its text and whether the stored copy was kept or
// removed.
class PackDeliveryTest : public svctest::ServicesTest {
protected:
    // The base fixture comes first because the folders used below belong to it. The pack is signed
    // with this test's own key pair, whose public half is written as the game's key.
    void SetUp() override {
        ServicesTest::SetUp();
        packBytes = svctest::buildPack(keys.secretKey);
        // The game ships its public key; the pack lies beside the game (the default source).
        std::string err;
        ASSERT_TRUE(writePublicKeyFile(installDir() / "keys/pack.pub", keys.publicKey, err)) << err;
        svctest::writeFile(sourceFile(), packBytes);
    }

    // The source and the delivered copy have the same relative path under different roots: the
    // install folder here, the data folder below.
    std::filesystem::path sourceFile() const { return installDir() / "packs/prefabs_bundle.srpack"; }
    std::filesystem::path deliveredFile() const { return dataDir() / "packs/prefabs_bundle.srpack"; }
    // Looked up on each call, so that after a second startEngine() a test does not go on using the
    // earlier run's object.
    PackDelivery& delivery() { return PackDelivery::current(); }

    // Steps until the request is done, returning the statuses it went through (repeats folded).
    std::vector<PackStatus> run(const std::shared_ptr<PackRequest>& r) {
        // The list starts with the status before any step, which is how Pending gets in. The
        // result of stepUntil() is not checked: a request that never finishes gives a list without
        // its final status, and the caller's comparison fails.
        std::vector<PackStatus> seen{r->status()};
        stepUntil([&] {
            // The status is sampled whenever stepUntil() checks its condition. The expected lists
            // therefore rely on each status lasting until at least one check.
            if (seen.back() != r->status()) seen.push_back(r->status());
            return r->isDone();
        });
        if (seen.back() != r->status()) seen.push_back(r->status());
        return seen;
    }

    // A failed ASSERT leaves only this function, not the calling test. That is enough to keep a
    // missing archive from being read.
    void expectLoaded(const std::shared_ptr<PackRequest>& r) {
        ASSERT_EQ(r->status(), PackStatus::Loaded) << packErrorName(r->error()) << ": " << r->errorText();
        EXPECT_EQ(r->error(), PackError::None);
        ASSERT_TRUE(r->archive());
        EXPECT_EQ(r->archive()->read("27.json"), svctest::levelInputs()[0].bytes);
        EXPECT_DOUBLE_EQ(r->progress(), 1.0);
    }

    PackKeyPair keys = generatePackKeys();
    std::string packBytes;
};

using S = PackStatus;

TEST_F(PackDeliveryTest, AFileBesideTheGameGoesThroughEveryStatus) {
    auto r = delivery().retrieve("prefabs_bundle");
    EXPECT_EQ(run(r), (std::vector<S>{S::Pending, S::Retrieving, S::Available, S::Loading, S::Loaded}));
    expectLoaded(r);
    EXPECT_EQ(r->totalBytes(), int64_t(packBytes.size()));
    EXPECT_EQ(svctest::readFile(deliveredFile()), packBytes);
    EXPECT_TRUE(delivery().isDelivered("prefabs_bundle"));
    // A loaded request is handed out again as the same object. A failed one is not, as the test of
    // a new request after a failure shows.
    EXPECT_EQ(delivery().retrieve("prefabs_bundle"), r);   // one pack, one request
}

TEST_F(PackDeliveryTest, AnHttpDownloadReportsItsProgressExactly) {
    TestHttpServer server;
    // Multiplying first keeps the share in whole numbers: 2500 bytes would give 1140, while 456 /
    // 1000 on its own would be 0.
    const size_t held = packBytes.size() * 456 / 1000;
    // The server stops after this many bytes until release(), so the progress can be read while it
    // stands still.
    server.route("/packs/prefabs_bundle.srpack", {.body = packBytes, .holdAfter = held});
    // The pack's name takes the place of {name}, which gives the path routed above.
    setSetting("pack.source", Value(server.url("/packs/{name}.srpack")));

    auto r = delivery().retrieve("prefabs_bundle");
    ASSERT_TRUE(stepUntil([&] { return r->bytesRetrieved() == int64_t(held); }));
    EXPECT_EQ(r->status(), PackStatus::Retrieving);
    EXPECT_EQ(r->totalBytes(), int64_t(packBytes.size()));
    // Exact equality is fair here, because the progress should be the same division of the same
    // two numbers.
    EXPECT_EQ(r->progress(), double(held) / double(packBytes.size()));
    // A partial download must not be visible under the final name.
    EXPECT_FALSE(std::filesystem::exists(deliveredFile()));

    server.release();
    // The request was already under way when run() was called, so the list starts at Retrieving.
    EXPECT_EQ(run(r), (std::vector<S>{S::Retrieving, S::Available, S::Loading, S::Loaded}));
    expectLoaded(r);
    EXPECT_EQ(svctest::readFile(deliveredFile()), packBytes);
}

TEST_F(PackDeliveryTest, OfflineFirstRunWaitsUntilTheDeviceIsOnline) {
    setSetting("device.online", Value(false));
    auto r = delivery().retrieve("prefabs_bundle");
    // Many frames pass so that a retrieval started in spite of the setting would show, and so that
    // a message logged in each frame would be counted more than once.
    frames(120);
    EXPECT_EQ(r->status(), PackStatus::Pending);
    EXPECT_FALSE(r->isDone());
    EXPECT_FALSE(std::filesystem::exists(deliveredFile()));
    EXPECT_EQ(svctest::logCount("waiting for a connection"), 1);

    setSetting("device.online", Value(true));
    // The same request goes on by itself once the device is online; no second retrieve() is
    // needed.
    EXPECT_EQ(run(r), (std::vector<S>{S::Pending, S::Retrieving, S::Available, S::Loading, S::Loaded}));
    expectLoaded(r);
}

TEST_F(PackDeliveryTest, ASecondRunOpensTheDeliveredCopyEvenOffline) {
    // The lambda finishes the first run's request and returns it for checking, and drops its own
    // reference before the engine starts again.
    expectLoaded([&] {
        auto r = delivery().retrieve("prefabs_bundle");
        run(r);
        return r;
    }());
    startEngine();   // the next run: offline, and the source is gone
    setSetting("device.online", Value(false));
    // With the source gone and the device offline, only the copy from the first run can supply the
    // pack.
    std::filesystem::remove(sourceFile());

    auto r = delivery().retrieve("prefabs_bundle");
    EXPECT_EQ(run(r), (std::vector<S>{S::Pending, S::Available, S::Loading, S::Loaded}));
    expectLoaded(r);
}

TEST_F(PackDeliveryTest, AFailureThenANewRequestSucceeds) {
    std::filesystem::remove(sourceFile());
    auto failed = delivery().retrieve("prefabs_bundle");
    run(failed);
    EXPECT_EQ(failed->status(), PackStatus::Failed);
    EXPECT_EQ(failed->error(), PackError::PackUnavailable);
    EXPECT_STREQ(packErrorName(failed->error()), "PackUnavailable");
    EXPECT_NE(failed->errorText().find("prefabs_bundle.srpack"), std::string::npos) << failed->errorText();

    svctest::writeFile(sourceFile(), packBytes);
    // The source is back, but the failed request is finished for good. Trying again takes a new
    // call, which returns a new object.
    auto again = delivery().retrieve("prefabs_bundle");
    EXPECT_NE(again, failed);
    run(again);
    expectLoaded(again);
    EXPECT_EQ(failed->status(), PackStatus::Failed);   // the old request keeps its outcome
}

// One way to spoil a pack. apply() gets its own copy of the good pack and may change it or, as two
// of the rows do, build another one with the keys.
struct Damage {
    const char* name;
    std::function<std::string(std::string pack, const PackKeyPair& keys)> apply;
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedPacks : public PackDeliveryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPacks, AreRefusedAndTheDeliveredCopyIsRemoved) {
    svctest::writeFile(sourceFile(), GetParam().apply(packBytes, keys));
    auto r = delivery().retrieve("prefabs_bundle");
    // The damage is noticed only at Loading, after the file has been fetched and stored. That is
    // why there is a delivered copy to remove.
    EXPECT_EQ(run(r), (std::vector<S>{S::Pending, S::Retrieving, S::Available, S::Loading, S::Failed}));
    EXPECT_EQ(r->error(), PackError::IntegrityError);
    EXPECT_STREQ(packErrorName(r->error()), "IntegrityError");
    EXPECT_FALSE(r->archive());
    EXPECT_FALSE(std::filesystem::exists(deliveredFile()));
    EXPECT_TRUE(std::filesystem::exists(sourceFile()));   // the game's own file is not ours to delete
    EXPECT_TRUE(svctest::logHas("IntegrityError"));
}

// The wrong-key pack is otherwise well-formed, so only its signature can be refused. The pack with
// the parent path is signed correctly, so only its entry name can be.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPacks,
    ::testing::Values(Damage{"TamperedByte",
                             [](std::string p, const PackKeyPair&) {
                                 p[p.size() / 3] ^= 1;
                                 return p;
                             }},
                      Damage{"Truncated", [](std::string p, const PackKeyPair&) { return p.substr(0, p.size() / 2); }},
                      Damage{"WrongKey",
                             [](std::string, const PackKeyPair&) { return svctest::buildPack(generatePackKeys().secretKey); }},
                      Damage{"SignedButHoldingAParentPath",
                             [](std::string, const PackKeyPair& k) {
                                 // The manifest lists the same bad entry, so the two agree and the
                                 // name is the only fault.
                                 const std::vector<PackInput> evil = {{"../evil", "{}"}};
                                 return svctest::signedArchive(
                                     k.secretKey, {{kPackManifestName, packManifestJson(evil, "prefabs_bundle")}, evil[0]});
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder at the delivered pack's name once failed every run with InternalError and no hint.
TEST_F(PackDeliveryTest, AFolderInThePlaceOfTheDeliveredPackIsNamedAndLeftAlone) {
    // The folder has something in it, so a careless clean-up would lose data. The check further
    // down makes sure that the inner folder is still there.
    std::filesystem::create_directories(deliveredFile() / "inside");
    auto r = delivery().retrieve("prefabs_bundle");
    run(r);
    EXPECT_EQ(r->status(), PackStatus::Failed);
    EXPECT_EQ(r->error(), PackError::InsufficientStorage) << r->errorText();
    EXPECT_EQ(r->errorText(), deliveredFile().string() +
                                  " is a folder, so the pack cannot be stored there; remove it to let the pack be delivered");
    EXPECT_TRUE(std::filesystem::is_directory(deliveredFile() / "inside"));
    std::filesystem::remove_all(deliveredFile());
    // Once the folder is gone a new request succeeds in the same run, so the failure must not be
    // remembered for the pack.
    auto again = delivery().retrieve("prefabs_bundle");
    run(again);
    expectLoaded(again);
}

TEST_F(PackDeliveryTest, WithoutATrustedKeyNothingOpensAndTheCopyIsKept) {
    setSetting("pack.publicKeyFile", Value("keys/missing.pub"));
    auto r = delivery().retrieve("prefabs_bundle");
    run(r);
    // Without a key nothing is known against the pack, so this is not an IntegrityError and the
    // delivered copy stays.
    EXPECT_EQ(r->error(), PackError::InternalError);
    EXPECT_NE(r->errorText().find("missing.pub"), std::string::npos) << r->errorText();
    EXPECT_TRUE(std::filesystem::exists(deliveredFile()));

    // Once the key is there, the copy opens without another retrieval.
    setSetting("pack.publicKeyFile", Value("keys/pack.pub"));
    // With the source removed, the second request can succeed only from the copy kept by the
    // first.
    std::filesystem::remove(sourceFile());
    auto again = delivery().retrieve("prefabs_bundle");
    run(again);
    expectLoaded(again);
}

TEST_F(PackDeliveryTest, ADeliveredCopyDamagedBetweenRunsIsRemovedAndFetchedAgain) {
    run(delivery().retrieve("prefabs_bundle"));
    std::string copy = svctest::readFile(deliveredFile());
    copy[copy.size() / 2] ^= 0x40;
    svctest::writeFile(deliveredFile(), copy);

    // Without a new start, retrieve() would hand back the request that has already loaded, and the
    // damaged file would not be opened.
    startEngine();
    auto broken = delivery().retrieve("prefabs_bundle");
    // The damaged copy ends this request as failed; it does not fall back to the source by itself.
    EXPECT_EQ(run(broken), (std::vector<S>{S::Pending, S::Available, S::Loading, S::Failed}));
    EXPECT_EQ(broken->error(), PackError::IntegrityError);
    EXPECT_FALSE(std::filesystem::exists(deliveredFile()));

    // The bad copy has been removed, so this request goes through Retrieving again.
    auto fresh = delivery().retrieve("prefabs_bundle");
    EXPECT_EQ(run(fresh), (std::vector<S>{S::Pending, S::Retrieving, S::Available, S::Loading, S::Loaded}));
    expectLoaded(fresh);
}

TEST_F(PackDeliveryTest, WaitingForWifiHoldsTheDownloadUntilSwitchedOff) {
    setSetting("pack.waitForWifi", Value(true));
    auto r = delivery().retrieve("prefabs_bundle");
    // The source is the file beside the game, so the wait applies to that as well and not only to
    // HTTP.
    frames(30);
    EXPECT_EQ(r->status(), PackStatus::WaitingForWifi);
    EXPECT_STREQ(packStatusName(r->status()), "WaitingForWifi");
    EXPECT_FALSE(std::filesystem::exists(deliveredFile()));
    // The waiting request notices the change and goes on without a new retrieve().
    setSetting("pack.waitForWifi", Value(false));
    run(r);
    expectLoaded(r);
}

// One way for the source to fail. setUp() adds routes or changes settings, and "text" has to
// appear in the request's error text.
struct SourceFailure {
    const char* name;
    std::function<void(TestHttpServer&, const std::string& pack)> setUp;
    PackError error;
    const char* text;
};
void PrintTo(const SourceFailure& c, std::ostream* os) { *os << c.name; }

class SourceFailures : public PackDeliveryTest, public ::testing::WithParamInterface<SourceFailure> {};

TEST_P(SourceFailures, EndFailedWithTheirCode) {
    TestHttpServer server;
    // The row's settings have to be in place before retrieve() is called. Rows without a route
    // simply leave the server unused.
    GetParam().setUp(server, packBytes);
    auto r = delivery().retrieve("prefabs_bundle");
    run(r);
    EXPECT_EQ(r->status(), PackStatus::Failed);
    EXPECT_EQ(r->error(), GetParam().error) << packErrorName(r->error()) << ": " << r->errorText();
    EXPECT_NE(r->errorText().find(GetParam().text), std::string::npos) << r->errorText();
    EXPECT_FALSE(std::filesystem::exists(deliveredFile()));
    // The unfinished .part file must be gone too, not just the final name.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "packs/prefabs_bundle.srpack.part"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceFailures,
    ::testing::Values(
        SourceFailure{"FileOverTheLimit",
                      [](TestHttpServer&, const std::string& pack) {
                          // The limit is one byte below the pack's size, the smallest excess there
                          // can be.
                          svctest::setSetting("pack.maxBytes", Value(int(pack.size()) - 1));
                      },
                      PackError::DownloadTooLarge, "over the limit of"},
        SourceFailure{"DownloadOverTheLimit",
                      [](TestHttpServer& s, const std::string& pack) {
                          s.route("/p", {.body = pack});
                          svctest::setSetting("pack.source", Value(s.url("/p")));
                          svctest::setSetting("pack.maxBytes", Value(int(pack.size()) - 1));
                      },
                      PackError::DownloadTooLarge, "the limit of"},
        SourceFailure{"DownloadOverTheLimitOfUnknownSize",
                      [](TestHttpServer& s, const std::string& pack) {
                          // No length is sent, so the excess can be found only by counting the
                          // bytes as they arrive.
                          s.route("/p", {.body = pack, .sendLength = false});
                          svctest::setSetting("pack.source", Value(s.url("/p")));
                          svctest::setSetting("pack.maxBytes", Value(int(pack.size()) - 1));
                      },
                      PackError::DownloadTooLarge, "the limit of"},
        SourceFailure{"NotOnTheServer",
                      [](TestHttpServer& s, const std::string&) { svctest::setSetting("pack.source", Value(s.url("/none"))); },
                      PackError::PackUnavailable, "HTTP 404"},
        SourceFailure{"ServerDown",
                      [](TestHttpServer&, const std::string&) {
                          // The address is local and the port is meant to have no listener, so the
                          // connection fails without leaving the machine.
                          svctest::setSetting("pack.source",
                                              Value("http://127.0.0.1:" + std::to_string(svctest::closedPort()) + "/p"));
                      },
                      PackError::NetworkError, "127.0.0.1"},
        SourceFailure{"ServerBusy",
                      [](TestHttpServer& s, const std::string&) {
                          // A 503 counts as a NetworkError, while the 404 above means that the
                          // pack is unavailable.
                          s.route("/p", {.status = 503, .body = "later"});
                          svctest::setSetting("pack.source", Value(s.url("/p")));
                      },
                      PackError::NetworkError, "HTTP 503"},
        SourceFailure{"UnsupportedScheme",
                      [](TestHttpServer&, const std::string&) { svctest::setSetting("pack.source", Value("ftp://host/p")); },
                      PackError::PackUnavailable, "only http and https"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackDeliveryTest, ANameThatCannotBeAFileIsAnInvalidRequest) {
    // A bad name still gives a request to wait on. It ends with InvalidRequest, so callers handle
    // it like any other failure.
    for (const char* name : {"../prefabs_bundle", "", "a/b", "bad name"}) {
        auto r = delivery().retrieve(name);
        run(r);
        EXPECT_EQ(r->error(), PackError::InvalidRequest) << name;
    }
}

} // namespace

// Signed packs: building, opening, and refusing everything that is not exactly what was signed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "engine/services/pack_archive.hpp"
#include "engine/services/pack_keys.hpp"
#include "engine/services/pack_source.hpp"
#include "pack_test_support.hpp"
#include "services_test_support.hpp"
#include "tools/pack/pack_builder.hpp"

using namespace engine;
using svctest::buildPack;
using svctest::levelInputs;
using svctest::signedArchive;

namespace {

// Builds signed packs with a new key pair for each test and checks that opening accepts only what
// was signed. A good pack is first followed from its inputs through building and opening to
// reading. Then a table of broken packs is opened one by one, and each must fail with
// IntegrityError and a message giving the cause. Rows that break the contents are signed with the
// right key, so that the checks behind the signature are reached. The remaining tests cover entry
// names, the builder's refusals, collecting a folder and key files.
class PackArchiveTest : public ::testing::Test {
protected:
    PackKeyPair keys = generatePackKeys();
    svctest::TempDir tmp;
};

TEST_F(PackArchiveTest, ABuiltPackOpensAndReadsItsEntries) {
    const auto file = tmp / "p.srpack";
    std::string err;
    ASSERT_TRUE(buildPackFile(levelInputs(), "prefabs_bundle", keys.secretKey, file, err)) << err;

    const auto opened = PackArchive::open(file, keys.publicKey, "prefabs_bundle");
    ASSERT_TRUE(opened) << opened.message;
    // This reference borrows from opened.archive, so opened has to outlive it.
    const PackArchive& pack = *opened.archive;
    EXPECT_EQ(pack.name(), "prefabs_bundle");
    ASSERT_EQ(pack.entries().size(), 2u);
    EXPECT_EQ(pack.entries()[0].name, "27.json");
    EXPECT_EQ(pack.entries()[1].size, levelInputs()[1].bytes.size());
    EXPECT_EQ(pack.read("27.json"), levelInputs()[0].bytes);
    EXPECT_EQ(pack.read("31.json"), levelInputs()[1].bytes);
    // An unknown name is no error: read() returns a result that tests false.
    EXPECT_FALSE(pack.read("28.json"));
    EXPECT_FALSE(pack.read("manifest.json"));   // the manifest is the pack's own, not an entry

    // Resources ask by level number.
    PackSource source(opened.archive);
    // The source is asked for "27" and has to find the entry "27.json".
    EXPECT_EQ(source.read("27"), levelInputs()[0].bytes);
    EXPECT_TRUE(source.contains("31"));
    EXPECT_FALSE(source.contains("28"));
    EXPECT_EQ(source.describe(), "prefabs_bundle");
}

TEST_F(PackArchiveTest, BuildsAreReproducibleAndInputOrderDoesNotMatter) {
    auto reversed = levelInputs();
    std::reverse(reversed.begin(), reversed.end());
    // The packs are compared byte for byte, so neither the input order nor anything that differs
    // between two builds, such as a timestamp or a random signature, may show in them.
    EXPECT_EQ(buildPack(keys.secretKey), buildPack(keys.secretKey, reversed));
}

TEST_F(PackArchiveTest, AMissingFileIsUnavailableNotDamaged) {
    // A missing file has its own error code, apart from the IntegrityError of the broken packs
    // below, and the message has to name the file. The expected pack name is left out here, which
    // open() allows.
    const auto opened = PackArchive::open(tmp / "none.srpack", keys.publicKey);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, PackError::PackUnavailable);
    EXPECT_NE(opened.message.find("none.srpack"), std::string::npos);
}

// One row of the table. The row holds a function instead of finished bytes because the key pair
// belongs to the fixture and exists only once the test runs.
struct Hostile {
    const char* name;
    std::function<std::string(const PackKeyPair&)> make;
    const char* why;   // in the message
    // Rows that leave this out get the default limits. The last three rows lower one limit each,
    // for example maxPackBytes to 300, so that an ordinary pack breaks it and no huge one has to
    // be built.
    PackLimits limits = {};
};
// GoogleTest finds this by argument type and prints the row's name instead of the raw bytes of the
// struct.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

// Puts a manifest describing "listed" in front of "entries". The two may differ, which is how a
// pack that is properly signed but disagrees with its own manifest is made. "entries" is taken by
// value, so the caller's list is unchanged.
std::vector<PackInput> withManifest(std::vector<PackInput> entries, const std::vector<PackInput>& listed) {
    entries.insert(entries.begin(), {kPackManifestName, packManifestJson(listed, "prefabs_bundle")});
    return entries;
}

// The XOR turns over one bit, so the byte is sure to change: 'A' (0x41) becomes 'a' (0x61). "at"
// must be below the size of the string.
std::string flipByte(std::string s, size_t at) {
    s[at] = char(s[at] ^ 0x20);
    return s;
}

class HostilePacks : public PackArchiveTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePacks, AreRefusedWithIntegrityError) {
    const Hostile& c = GetParam();
    const std::string bytes = c.make(keys);
    // The bytes are opened straight from memory, so no row needs a file on disk.
    const auto opened = PackArchive::openBytes(bytes, keys.publicKey, "prefabs_bundle", c.limits);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, PackError::IntegrityError) << packErrorName(opened.error);
    // The code is the same for every row, so only this text shows that the intended check refused
    // the pack and not an earlier one.
    EXPECT_NE(opened.message.find(c.why), std::string::npos) << opened.message;
}

// A global, so that the lambdas in the table can use it without capturing anything.
const PackInput kEvil{"../evil", "{}"};

// The expected texts also fix the order of the checks. The 500 'z' bytes have no valid signature
// either, yet must be reported as a wrong header, so the header comes first. A pack cut to 40
// bytes still starts correctly and must be called too short, not badly signed.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePacks,
    ::testing::Values(
        Hostile{"TamperedByte", [](auto& k) { auto b = buildPack(k.secretKey); return flipByte(b, b.size() / 2); }, "signature"},
        Hostile{"TamperedHeader", [](auto& k) { return flipByte(buildPack(k.secretKey), 2); }, "wrong header"},
        Hostile{"TamperedSignature", [](auto& k) { auto b = buildPack(k.secretKey); return flipByte(b, b.size() - 3); },
                "signature"},
        Hostile{"Truncated", [](auto& k) { auto b = buildPack(k.secretKey); return b.substr(0, b.size() - 100); }, "signature"},
        Hostile{"TruncatedToAlmostNothing", [](auto& k) { return buildPack(k.secretKey).substr(0, 40); }, "too short"},
        Hostile{"AppendedBytes", [](auto& k) { return buildPack(k.secretKey) + "extra"; }, "signature"},
        Hostile{"SignedWithAnotherKey", [](auto&) { return buildPack(generatePackKeys().secretKey); }, "signature"},
        Hostile{"NotAPack", [](auto&) { return std::string(500, 'z'); }, "wrong header"},
        Hostile{"ParentPathEntry",
                [](auto& k) { return signedArchive(k.secretKey, withManifest({kEvil}, {kEvil})); }, "\"..\" component"},
        Hostile{"ParentPathInsideAFolder",
                [](auto& k) {
                    // This goes down one folder and up two, ending above the root. The ".." is not
                    // the first component, so each component has to be looked at.
                    const PackInput e{"levels/../../evil", "{}"};
                    return signedArchive(k.secretKey, withManifest({e}, {e}));
                },
                "\"..\" component"},
        Hostile{"AbsolutePathEntry",
                [](auto& k) {
                    // The manifest lists the same name, so the two agree and only the name itself
                    // can be refused.
                    const PackInput e{"/abs", "{}"};
                    return signedArchive(k.secretKey, withManifest({e}, {e}));
                },
                "absolute path"},
        Hostile{"BackslashEntry",
                [](auto& k) {
                    // The name holds a single backslash. Split at "/" it is one component that is
                    // not "..", so the backslash needs a rule of its own.
                    const PackInput e{"..\\evil", "{}"};
                    return signedArchive(k.secretKey, withManifest({e}, {e}));
                },
                "backslash"},
        Hostile{"EntryNotInTheManifest",
                [](auto& k) {
                    // The archive gets three entries while its manifest lists two.
                    auto all = levelInputs();
                    all.push_back({"99.json", "{}"});
                    return signedArchive(k.secretKey, withManifest(all, levelInputs()));
                },
                "\"99.json\" is not listed"},
        Hostile{"ManifestListsAMissingEntry",
                [](auto& k) {
                    // The reverse case: the manifest promises a third entry that the archive does
                    // not hold.
                    auto listed = levelInputs();
                    listed.push_back({"99.json", "{}"});
                    return signedArchive(k.secretKey, withManifest(levelInputs(), listed));
                },
                "lacks"},
        Hostile{"ManifestListsAParentPath",
                [](auto& k) {
                    // The bad name stands only in the manifest. The text expected is not the
                    // "lacks" of the row before, so listed names must be checked before they are
                    // matched with entries.
                    auto listed = levelInputs();
                    listed.push_back(kEvil);
                    return signedArchive(k.secretKey, withManifest(levelInputs(), listed));
                },
                "lists \"../evil\""},
        Hostile{"SizeDiffersFromTheManifest",
                [](auto& k) {
                    auto listed = levelInputs();
                    // The manifest is written from the longer copy, so it states one byte more
                    // than the archive holds.
                    listed[0].bytes += " ";
                    return signedArchive(k.secretKey, withManifest(levelInputs(), listed));
                },
                "the manifest says"},
        Hostile{"HashDiffersFromTheManifest",
                [](auto& k) {
                    auto listed = levelInputs();
                    // Replacing a byte keeps the length, so the size check passes and only the
                    // hash can tell the two apart.
                    listed[0].bytes[3] = 'Q';
                    return signedArchive(k.secretKey, withManifest(levelInputs(), listed));
                },
                "does not match its hash"},
        Hostile{"DuplicateEntryNames",
                [](auto& k) {
                    // Two entries of the same length, then one renamed to the other inside the archive.
                    const std::vector<PackInput> e = {{"aa.json", "{}"}, {"ab.json", "{}"}};
                    std::string zip, err;
                    EXPECT_TRUE(zipPackEntries(withManifest(e, e), zip, err));
                    // A zip file stores each name in the entry's local header and again in the
                    // central directory, so every occurrence is replaced. Both names have 7
                    // characters, which keeps all offsets valid. The loop ends because each pass
                    // removes one occurrence, and signing comes afterwards so that the signature
                    // fits the edited bytes.
                    for (size_t at; (at = zip.find("ab.json")) != std::string::npos;) zip.replace(at, 7, "aa.json");
                    return signPackArchive(zip, k.secretKey);
                },
                "two entries have the same name"},
        Hostile{"NoManifest", [](auto& k) { return signedArchive(k.secretKey, levelInputs()); }, "has no manifest.json"},
        Hostile{"ManifestNotJson",
                [](auto& k) {
                    // withManifest() would write a valid manifest, so the broken text is put in by
                    // hand under the manifest's name.
                    auto all = levelInputs();
                    all.insert(all.begin(), {kPackManifestName, "{not json"});
                    return signedArchive(k.secretKey, all);
                },
                "not valid JSON"},
        Hostile{"ManifestNestedTooDeep",
                [](auto& k) {
                    auto all = levelInputs();
                    // A parser that calls itself for each bracket would go 100000 levels deep
                    // here, so the depth has to be cut off during parsing.
                    all.insert(all.begin(), {kPackManifestName, std::string(100000, '[') + std::string(100000, ']')});
                    return signedArchive(k.secretKey, all);
                },
                "nested deeper than 512 levels"},
        Hostile{"ManifestOfAnotherFormat",
                [](auto& k) {
                    auto all = levelInputs();
                    // The name is right but the entry list is empty, so both level files are
                    // unlisted too. The format has to be what is reported.
                    all.insert(all.begin(), {kPackManifestName, R"({"format": 2, "name": "prefabs_bundle", "entries": []})"});
                    return signedArchive(k.secretKey, all);
                },
                "\"format\" must be 1"},
        Hostile{"AnotherPacksName", [](auto& k) { return buildPack(k.secretKey, levelInputs(), "other_bundle"); },
                "not \"prefabs_bundle\""},
        Hostile{"OverThePackLimit", [](auto& k) { return buildPack(k.secretKey); }, "over the limit", PackLimits{.maxPackBytes = 300}},
        Hostile{"EntryOverItsLimit", [](auto& k) { return buildPack(k.secretKey); }, "\"31.json\" is", PackLimits{.maxEntryBytes = 1000}},
        Hostile{"UnpacksTooLarge", [](auto& k) { return buildPack(k.secretKey); }, "unpack to more than",
                PackLimits{.maxTotalBytes = 2000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackEntryNames, AllowOnlyPlainRelativeNames) {
    for (const char* ok : {"27.json", "levels/27.json", "a_b-c.json", "27"}) EXPECT_TRUE(isSafePackEntryName(ok)) << ok;
    struct Bad {
        const char* name;
        const char* why;
    };
    // A character that is not allowed is reported by its byte value: ':' as 0x3a, a space as 0x20,
    // and an accented letter by its first UTF-8 byte, 0xc3. A trailing slash is called a folder,
    // not an empty component like the one in "a//b".
    for (const Bad& b : {Bad{"", "empty"}, Bad{"/etc/passwd", "absolute"}, Bad{"..", "\"..\""}, Bad{"a/../b", "\"..\""},
                         Bad{"./a", "\".\""}, Bad{"a//b", "empty path component"}, Bad{"dir/", "folder"},
                         Bad{"a\\b", "backslash"}, Bad{"C:evil", "0x3a"}, Bad{"a b", "0x20"}, Bad{"nul\x01", "0x01"},
                         Bad{"caf\xc3\xa9", "0xc3"}}) {
        std::string why;
        EXPECT_FALSE(isSafePackEntryName(b.name, &why)) << b.name;
        EXPECT_NE(why.find(b.why), std::string::npos) << b.name << ": " << why;
    }
    EXPECT_FALSE(isSafePackEntryName(std::string(201, 'a')));
}

TEST_F(PackArchiveTest, TheBuilderRefusesWhatAPackCannotHold) {
    std::string out, err;
    EXPECT_FALSE(buildPackBytes({{"../up.json", "{}"}}, "prefabs_bundle", keys.secretKey, out, err));
    EXPECT_NE(err.find("../up.json"), std::string::npos) << err;
    // The contents differ on purpose: the repeated name alone is enough to refuse.
    EXPECT_FALSE(buildPackBytes({{"a.json", "{}"}, {"a.json", "[]"}}, "prefabs_bundle", keys.secretKey, out, err));
    EXPECT_NE(err.find("twice"), std::string::npos) << err;
    // The builder adds a manifest.json of its own, so no input may take that name.
    EXPECT_FALSE(buildPackBytes({{"manifest.json", "{}"}}, "prefabs_bundle", keys.secretKey, out, err));
    // The entry is fine here; it is the pack's name that is refused, by its "../".
    EXPECT_FALSE(buildPackBytes({{"a.json", "{}"}}, "../bundle", keys.secretKey, out, err));
}

TEST_F(PackArchiveTest, CollectingAFolderTakesItsJsonFilesInOrder) {
    // 31 is written before 27, so the order checked below cannot come from the order of creation.
    svctest::writeFile(tmp / "in/31.json", "b");
    svctest::writeFile(tmp / "in/27.json", "a");
    svctest::writeFile(tmp / "in/notes.txt", "skip");
    // A folder whose name ends in .json shows that the extension alone does not make something an
    // input.
    std::filesystem::create_directories(tmp / "in/sub.json");
    std::vector<PackInput> inputs;
    std::string err;
    ASSERT_TRUE(collectPackInputs(tmp / "in", inputs, err)) << err;
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "27.json");
    EXPECT_EQ(inputs[0].bytes, "a");
    EXPECT_EQ(inputs[1].name, "31.json");

    // A manifest.json in the folder makes the whole collection fail; it is not skipped like
    // notes.txt.
    svctest::writeFile(tmp / "in/manifest.json", "{}");
    EXPECT_FALSE(collectPackInputs(tmp / "in", inputs, err));
    EXPECT_NE(err.find("manifest.json"), std::string::npos) << err;
    EXPECT_FALSE(collectPackInputs(tmp / "nowhere", inputs, err));
}

TEST_F(PackArchiveTest, KeyFilesRoundTripAndTheSecretStaysPrivate) {
    std::string err;
    // Nothing here creates the folder "k", so writing the key file has to make it.
    ASSERT_TRUE(writeSecretKeyFile(tmp / "k/dev.sec", keys.secretKey, err)) << err;
    ASSERT_TRUE(writePublicKeyFile(tmp / "k/dev.pub", keys.publicKey, err)) << err;
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "k/dev.sec").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 lets only the owner read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    PackSecretKey sec{};
    PackPublicKey pub{};
    ASSERT_TRUE(readSecretKeyFile(tmp / "k/dev.sec", sec, err)) << err;
    ASSERT_TRUE(readPublicKeyFile(tmp / "k/dev.pub", pub, err)) << err;
    EXPECT_EQ(sec, keys.secretKey);
    EXPECT_EQ(pub, keys.publicKey);
    // The public key can be worked out from the secret one, which is what lets a damaged secret be
    // noticed on reading.
    EXPECT_EQ(publicKeyOf(sec), keys.publicKey);

    // An existing secret is never replaced.
    EXPECT_FALSE(writeSecretKeyFile(tmp / "k/dev.sec", generatePackKeys().secretKey, err));
    ASSERT_TRUE(readSecretKeyFile(tmp / "k/dev.sec", sec, err));
    EXPECT_EQ(sec, keys.secretKey);

    // A damaged secret (its public half no longer matches) and a short public key are refused, and the
    // messages never quote the key.
    std::string text = svctest::readFile(tmp / "k/dev.sec");
    // The digit is swapped for another valid one, so the file is still well-formed and only the
    // comparison of the two halves can fail.
    text[10] = text[10] == '0' ? '1' : '0';
    svctest::writeFile(tmp / "k/bad.sec", text);
    EXPECT_FALSE(readSecretKeyFile(tmp / "k/bad.sec", sec, err));
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(err.find(text.substr(0, 16)), std::string::npos);
    svctest::writeFile(tmp / "k/short.pub", "abcd\n");
    EXPECT_FALSE(readPublicKeyFile(tmp / "k/short.pub", pub, err));
    EXPECT_NE(err.find("64 hexadecimal"), std::string::npos) << err;
}

} // namespace

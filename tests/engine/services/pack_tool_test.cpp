// The pack tool as the build uses it: the pack made by sr_build_pack at build time, and the tool's
// commands and refusals.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include "engine/services/pack_archive.hpp"
#include "services_test_support.hpp"

using namespace engine;

extern char** environ;

namespace {

// An exitCode of -1 means the tool could not be started or was ended by a signal, so it cannot be
// mistaken for the 0, 1 or 2 the tests expect.
struct ToolRun {
    int exitCode = -1;
    std::string output;   // stdout and stderr together
};

// Runs the tool and waits for it to end. Output goes to a file rather than a pipe, so the child
// cannot stall on a full pipe while the parent sits in waitpid; the file is read only once the
// child has ended.
ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& outFile) {
    std::vector<std::string> all = {SKYRAMP_PACK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings held by `all`, so `all` must not grow or change until
    // the spawn is done. The null pushed next marks the end of the list.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order they were added, so 1 is already the file when it is copied to 2.
    // Both then share one file offset, and neither overwrites the other's text.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    ToolRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.output = svctest::readFile(outFile);
    return r;
}

class PackToolTest : public ::testing::Test {
protected:
    ToolRun tool(const std::vector<std::string>& args) { return runTool(args, tmp / "out.txt"); }
    std::string path(const std::string& p) { return (tmp / p).string(); }
    svctest::TempDir tmp;
};

TEST_F(PackToolTest, TheBuildMadePackOpensWithTheShippedKey) {
    PackPublicKey key;
    std::string err;
    ASSERT_TRUE(readPublicKeyFile(SKYRAMP_TEST_PACK_KEY, key, err)) << err;
    const auto opened = PackArchive::open(SKYRAMP_TEST_PACK, key, "prefabs_bundle");
    ASSERT_TRUE(opened) << opened.message;
    // The exact count makes a stray extra entry fail; the reads below compare contents byte for
    // byte.
    ASSERT_EQ(opened.archive->entries().size(), 2u);
    const std::filesystem::path sources = SKYRAMP_TEST_PACK_SOURCES;
    EXPECT_EQ(opened.archive->read("27.json"), svctest::readFile(sources / "27.json"));
    EXPECT_EQ(opened.archive->read("33.json"), svctest::readFile(sources / "33.json"));
}

TEST_F(PackToolTest, KeygenBuildAndVerifyRoundTrip) {
    svctest::writeFile(tmp / "levels/40.json", "{\"name\": \"Track 40\"}");
    ASSERT_EQ(tool({"keygen", "--public", path("k.pub"), "--secret", path("k.sec")}).exitCode, 0);
    const auto built = tool({"build", "--out", path("p.srpack"), "--key", path("k.sec"), "--manifest-name", "prefabs_bundle",
                             path("levels")});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const auto verified = tool({"verify", "--key", path("k.pub"), "--manifest-name", "prefabs_bundle", path("p.srpack")});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    // The source text written above is 20 bytes long, the number expected after the tab.
    EXPECT_NE(verified.output.find("40.json\t20"), std::string::npos) << verified.output;
    // The derived public key is the one keygen wrote.
    ASSERT_EQ(tool({"pubkey", "--secret", path("k.sec"), "--public", path("again.pub")}).exitCode, 0);
    EXPECT_EQ(svctest::readFile(tmp / "again.pub"), svctest::readFile(tmp / "k.pub"));

    std::string bytes = svctest::readFile(tmp / "p.srpack");
    // Flipping one bit in the middle leaves the size unchanged, so only the content can give the
    // damage away.
    bytes[bytes.size() / 2] ^= 1;
    svctest::writeFile(tmp / "bad.srpack", bytes);
    const auto refused = tool({"verify", "--key", path("k.pub"), path("bad.srpack")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("IntegrityError"), std::string::npos) << refused.output;
}

struct Misuse {
    const char* name;
    std::vector<std::string> args;   // "@" is replaced by the test's folder
    // The table expects 2 when the command line itself is wrong, and 1 when a well-formed command
    // cannot be carried out.
    int exitCode;
    const char* message;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Misuse;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Misuse& c, std::ostream* os) { *os << c.name; }

class ToolMisuse : public PackToolTest, public ::testing::WithParamInterface<Misuse> {};

TEST_P(ToolMisuse, IsRefusedWithAMessage) {
    // k.sec must exist before the case runs: KeygenOverAnExistingSecret needs the second keygen to
    // meet it, and UnsafeFileName builds with it.
    ASSERT_EQ(tool({"keygen", "--public", path("k.pub"), "--secret", path("k.sec")}).exitCode, 0);
    svctest::writeFile(tmp / "bad/a b.json", "{}");
    svctest::writeFile(tmp / "empty/readme.txt", "nothing to pack");
    std::vector<std::string> args = GetParam().args;
    // Works on a copy because the parameter is const. "@k.sec" becomes the path of k.sec in the
    // test's folder, while "--key" stays as it is.
    for (auto& a : args)
        if (a.starts_with("@")) a = path(a.substr(1));
    const auto r = tool(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

// UnsafeFileName looks for 0x20, the code of the space in "a b.json". The closing lambda turns
// each case name into a test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolMisuse,
    ::testing::Values(Misuse{"NoCommand", {}, 2, "usage"}, Misuse{"UnknownCommand", {"sign"}, 2, "unknown command"},
                      Misuse{"UnknownOption", {"build", "--output", "@x", "@bad"}, 2, "unknown option --output"},
                      Misuse{"MissingKey", {"build", "--out", "@x", "@bad"}, 2, "missing --key"},
                      Misuse{"KeygenOverAnExistingSecret", {"keygen", "--public", "@k2.pub", "--secret", "@k.sec"}, 1,
                             "cannot create the secret key file"},
                      Misuse{"UnsafeFileName", {"build", "--out", "@x", "--key", "@k.sec", "@bad"}, 1, "0x20"},
                      Misuse{"NothingToPack", {"build", "--out", "@x", "--key", "@k.sec", "@empty"}, 1, "no *.json"},
                      Misuse{"PublicKeyGivenAsSecret", {"build", "--out", "@x", "--key", "@k.pub", "@empty"}, 1, "no *.json"},
                      Misuse{"SecretKeyFileMissing", {"pubkey", "--secret", "@none.sec", "--public", "@p.pub"}, 1,
                             "cannot read the secret key file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

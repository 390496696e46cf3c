// Device services of the desktop: memory figures, opening web addresses without a shell, crash reports.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/platform/desktop/crash_report.hpp"
#include "engine/platform/desktop/meminfo.hpp"
#include "engine/platform/desktop/url_launcher.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/settings.hpp"
#include "tests/window/window_test_support.hpp"

using namespace engine;
using namespace engine::desktop;
using window_test::TempDir;

// Each row overwrites the same temporary file in the layout of /proc/meminfo and reads it back.
// The file counts in kB and the result in MB of 1024 kB: 16384000 / 1024 = 16000 and 8192000 /
// 1024 = 8000. Without MemAvailable the second row expects (512000 + 512000) / 1024 = 1000.
TEST(MemInfo, ReadsTotalAndAvailable) {
    struct Case {
        const char* text;
        bool ok;
        int total, available;
    };
    const Case cases[] = {
        {"MemTotal:       16384000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n", true, 16000, 8000},
        // Old kernels: free plus page cache.
        {"MemTotal: 2048000 kB\nMemFree: 512000 kB\nCached: 512000 kB\n", true, 2000, 1000},
        {"MemFree: 512000 kB\n", false, 0, 0},
        {"MemTotal: lots\n", false, 0, 0},
        {"", false, 0, 0},
    };
    TempDir dir("meminfo");
    for (const Case& c : cases) {
        window_test::writeFile(dir.file("meminfo"), c.text);
        MemInfo m;
        EXPECT_EQ(readMemInfo(dir.file("meminfo"), m), c.ok) << c.text;
        // The zeros in a refused row are fillers, so the figures are compared only after a
        // successful read.
        if (!c.ok) continue;
        EXPECT_EQ(m.totalMB, c.total);
        EXPECT_EQ(m.availableMB, c.available);
    }
    MemInfo none;
    EXPECT_FALSE(readMemInfo(dir.file("missing"), none));
    EXPECT_GT(peakResidentKB(), 1000);
}

// The first row surrounds the wanted keys with similar ones: Pss_Anon and AnonHugePages must not
// be taken for Pss or Anonymous. What files() returns is the remainder, here 153600 - 61440 =
// 92160 kB.
TEST(MemInfo, SplitsTheResidentSetIntoOwnMemoryAndMappedFiles) {
    struct Case {
        const char* text;
        bool ok;
        long rss, pss, anon;
    };
    const Case cases[] = {
        {"563299ccc000-7fffe509d000 ---p 00000000 00:00 0   [rollup]\nRss:  153600 kB\nPss:   86000 kB\n"
         "Pss_Anon:  60000 kB\nShared_Clean: 70000 kB\nAnonymous:  61440 kB\nAnonHugePages: 0 kB\n",
         true, 153600, 86000, 61440},
        {"Rss: 100 kB\nPss: 50 kB\n", false, 0, 0, 0},              // no Anonymous line
        {"Rss: 100 kB\nPss: 50 kB\nAnonymous: 200 kB\n", false, 0, 0, 0},   // more own than resident
        {"Rss: many\nPss: 50 kB\nAnonymous: 20 kB\n", false, 0, 0, 0},
    };
    TempDir dir("rollup");
    for (const Case& c : cases) {
        window_test::writeFile(dir.file("smaps_rollup"), c.text);
        ResidentSplit r;
        EXPECT_EQ(readResidentSplit(dir.file("smaps_rollup"), r), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(r.resident, c.rss);
        EXPECT_EQ(r.proportional, c.pss);
        EXPECT_EQ(r.anonymous, c.anon);
        EXPECT_EQ(r.files(), c.rss - c.anon);
    }
    ResidentSplit self;
    // The live figures differ from run to run, so only their relations are checked. The
    // proportional size divides shared pages among the processes using them and so cannot exceed
    // the resident size.
    ASSERT_TRUE(readResidentSplit("/proc/self/smaps_rollup", self));
    EXPECT_GT(self.anonymous, 0);
    EXPECT_LE(self.proportional, self.resident);
}

namespace {

// A stand-in for xdg-open that writes each argument it got on its own line.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopUrlLauncher::defineSettings();
        script = dir.file("opener");
        log = dir.file("args");
        // The quoted "$@" keeps each argument whole, so an address split in two would show up as
        // two lines. Appending keeps the arguments of every launch within one test.
        window_test::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n");
        // The script is started as a program, so it needs the execute bit.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::string err;
        ASSERT_TRUE(Settings::current().set("platform.urlLauncher", Value(script), err)) << err;
    }
    // The settings outlive the fixture; without the reset a later test would inherit the path of a
    // script whose folder is gone.
    void TearDown() override { Settings::current().resetToDefaults(); }
    // The opener runs as a separate process, so the log is complete only once the children have
    // ended. If nothing was launched, there is no log and the result is expected to be empty.
    std::string args() {
        launcher.waitForChildren();
        return window_test::readFile(log);
    }
    TempDir dir{"opener"};
    std::string script, log;
    DesktopUrlLauncher launcher;
};

} // namespace

TEST_F(FakeOpener, HandsTheAddressOverAsOneArgument) {
    EXPECT_TRUE(launcher.open("https://example.com/a?b=1&c=2"));
    EXPECT_EQ(args(), "https://example.com/a?b=1&c=2\n");
}

// ${IFS} takes the place of a space, because an address with a real space is refused before any
// launch. A shell evaluating either substitution would create the marker file, and the logged text
// would differ from the address.
TEST_F(FakeOpener, ShellCharactersMeanNothing) {
    const std::string marker = dir.file("pwned");
    const std::string url = "https://example.com/$(touch${IFS}" + marker + ");`touch${IFS}" + marker + "`|&>x";
    EXPECT_TRUE(launcher.open(url));
    EXPECT_EQ(args(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(FakeOpener, RefusesWhatIsNotAWebAddress) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "https://a b", "ftp://example.com",
                            "http:/nohost"})
        EXPECT_FALSE(launcher.open(url)) << url;
    // A false result alone would not show that the opener stayed unstarted; the empty log does.
    EXPECT_EQ(args(), "");
}

TEST_F(FakeOpener, TheDeviceGoesThroughTheLauncher) {
    Engine engine;
    auto shared = std::make_shared<DesktopUrlLauncher>();
    Device::setUrlLauncher(shared);
    EXPECT_TRUE(Device::openUrl("http://example.org/x"));
    EXPECT_FALSE(Device::openUrl("file:///tmp/x"));
    // This test launches through its own launcher, so args() would wait on the wrong one: the
    // fixture's, which started nothing here.
    shared->waitForChildren();
    EXPECT_EQ(window_test::readFile(log), "http://example.org/x\n");
    ASSERT_EQ(PlatformRecord::current().refusedUrls.size(), 1u);
    EXPECT_EQ(PlatformRecord::current().refusedUrls[0], "file:///tmp/x");
}

TEST_F(FakeOpener, AMissingProgramIsReported) {
    std::string err;
    ASSERT_TRUE(Settings::current().set("platform.urlLauncher", Value(dir.file("no-such-opener")), err));
    EXPECT_FALSE(launcher.open("https://example.com"));
}

namespace {

// Runs `crash` in a child that has the reporter installed; returns how the child ended.
int crashChild(const std::string& dataDir, void (*crash)()) {
    // The fork confines the crash to the child. The child leaves with _exit so that it doesn't run
    // the test program's exit handlers or flush output buffers copied from the parent. Codes 3 and
    // 4 are ordinary exits, which the caller's WIFSIGNALED check rejects.
    const pid_t pid = fork();
    if (pid == 0) {
        std::string err;
        if (!CrashReporter::install(dataDir, err)) _exit(3);
        crash();
        _exit(4);   // not reached
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A real invalid write; the undefined-behaviour checker would stop the child before the signal.
__attribute__((no_sanitize("undefined"))) void segfault() {
    // Volatile keeps the compiler from dropping the write.
    volatile int* p = nullptr;
    *p = 1;
}

void abortNow() { abort(); }

} // namespace

TEST(CrashReport, AFatalSignalLeavesAReportAndStillKills) {
    struct Case {
        void (*crash)();
        int signal;
        const char* name;
    };
    for (const Case c : {Case{segfault, SIGSEGV, "SIGSEGV"}, Case{abortNow, SIGABRT, "SIGABRT"}}) {
        // A new folder for each case keeps the first crash's report from being found in the
        // second.
        TempDir dir("crash");
        const int status = crashChild(dir.path(), c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        // The next start is told where the report is, once.
        const std::string report = CrashReporter::takeLastCrash(dir.path());
        ASSERT_FALSE(report.empty()) << c.name;
        EXPECT_EQ(std::filesystem::path(report).parent_path(), std::filesystem::path(CrashReporter::crashDir(dir.path())));
        // The first call used up the notice but not the report, which is still read from disk
        // below.
        EXPECT_EQ(CrashReporter::takeLastCrash(dir.path()), "");
        const std::string text = window_test::readFile(report);
        EXPECT_NE(text.find(std::string("signal: ") + std::to_string(c.signal) + " " + c.name), std::string::npos) << text;
        EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
        // backtrace_symbols_fd writes one line per frame, naming the binary.
        EXPECT_NE(text.find("window_unit_test"), std::string::npos) << text;
    }
}

// The reporter is installed in the test process itself here, not in a child, so it is uninstalled
// before the check. The crash folder remains, with no report to announce.
TEST(CrashReport, NothingToTellAfterACleanRun) {
    TempDir dir("crash");
    std::string err;
    ASSERT_TRUE(CrashReporter::install(dir.path(), err));
    CrashReporter::uninstall();
    EXPECT_EQ(CrashReporter::takeLastCrash(dir.path()), "");
    EXPECT_TRUE(std::filesystem::is_directory(CrashReporter::crashDir(dir.path())));
}

TEST(CrashReport, AnUnusableFolderIsRefused) {
    TempDir dir("crash");
    // A regular file stands where the data folder should be, so no crash folder can be created
    // beneath it.
    window_test::writeFile(dir.file("file"), "x");
    std::string err;
    EXPECT_FALSE(CrashReporter::install(dir.file("file"), err));
    EXPECT_FALSE(err.empty());
}

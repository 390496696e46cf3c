/*
 * Writes a report file when a fatal signal arrives and lets the next run find it. install()
 * prepares the paths, the alternate stack and the handlers; onFatalSignal() then builds its text
 * in fixed buffers and writes it with plain system calls. Besides the report it leaves a note
 * holding the report's path, which takeLastCrash() reads and deletes. The paths must be filled in
 * before the handlers are set, since the handler reads them.
 */
#include "engine/platform/desktop/crash_report.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace engine::desktop {

namespace {

// gPrevious holds one saved action for each entry, at the same index, so its size must grow with
// this list.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kPathMax = 4096;

// Everything the handler touches is static: it cannot allocate.
char gDir[kPathMax];          // ".../crashes"
char gNote[kPathMax];         // ".../crashes/last-crash"
bool gInstalled = false;
struct sigaction gPrevious[5];
alignas(16) char gAltStack[64 * 1024];   // a stack overflow still gets its report

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    default: return "fatal signal";
    }
}

// ---- async-signal-safe text ----
size_t appendText(char* buf, size_t at, size_t cap, const char* s) {
    while (*s && at + 1 < cap) buf[at++] = *s++;
    // The loop stops one short of cap, so there is room for the terminator even when the text is
    // cut. The returned length is where the next append starts.
    buf[at] = 0;
    return at;
}

// Digits come out lowest first and are then copied in reverse: 255 in base 16 gives \"ff\". The do
// loop runs at least once, so 0 is written as \"0\".
size_t appendNumber(char* buf, size_t at, size_t cap, unsigned long long v, unsigned base = 10) {
    char digits[32];
    int n = 0;
    do {
        const unsigned d = unsigned(v % base);
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        v /= base;
    } while (v && n < 32);
    while (n > 0 && at + 1 < cap) buf[at++] = digits[--n];
    buf[at] = 0;
    return at;
}

// write() may take just part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped. Other errors end it quietly, as the handler has nobody to tell.
void writeAll(int fd, const char* s, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

void writeText(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

extern "C" void onFatalSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    char path[kPathMax];
    size_t n = appendText(path, 0, sizeof path, gDir);
    n = appendText(path, n, sizeof path, "/crash-");
    n = appendNumber(path, n, sizeof path, (unsigned long long)::time(nullptr));
    n = appendText(path, n, sizeof path, "-");
    n = appendNumber(path, n, sizeof path, (unsigned long long)::getpid());
    appendText(path, n, sizeof path, ".txt");

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char line[256];
        writeText(fd, "Skyramp crash report\n");
        size_t k = appendText(line, 0, sizeof line, "signal: ");
        k = appendNumber(line, k, sizeof line, unsigned(sig));
        k = appendText(line, k, sizeof line, " ");
        k = appendText(line, k, sizeof line, signalName(sig));
        k = appendText(line, k, sizeof line, "\naddress: 0x");
        k = appendNumber(line, k, sizeof line, (unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 16);
        k = appendText(line, k, sizeof line, "\npid: ");
        k = appendNumber(line, k, sizeof line, (unsigned long long)::getpid());
        appendText(line, k, sizeof line, "\nbacktrace:\n");
        writeText(fd, line);
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
        // The note the next start reads: where the report is.
        const int note = ::open(gNote, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (note >= 0) {
            writeText(note, path);
            writeText(note, "\n");
            ::close(note);
        }
    }
    // Let the signal end the process as it would have: the default action, raised again.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // On Linux the signal is blocked while its handler runs, so the one raised next stays pending
    // and takes the default action when the handler returns.
    errno = savedErrno;
    ::raise(sig);
}

} // namespace

std::string CrashReporter::crashDir(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "crashes").string();
}

bool CrashReporter::install(const std::string& dataDir, std::string& err) {
    const std::string dir = crashDir(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        err = "cannot make " + dir + (ec ? ": " + ec.message() : "");
        return false;
    }
    const std::string note = dir + "/last-crash";
    // The 64 spare bytes cover what the handler adds to the folder: \"/crash-\", up to 20 digits
    // of time, a dash, the process id, \".txt\" and the terminator. Without them the report's name
    // could be cut.
    if (dir.size() + 64 >= kPathMax) {
        err = "the data folder's path is too long for crash reports";
        return false;
    }
    std::snprintf(gDir, sizeof gDir, "%s", dir.c_str());
    std::snprintf(gNote, sizeof gNote, "%s", note.c_str());
    // A repeated call has by now changed the folder, which is all it needs. Going on would save
    // our own handler in gPrevious, and uninstall() could no longer restore the earlier ones.
    if (gInstalled) return true;
    // backtrace() loads its unwinder on first use; do that now, not inside the handler.
    void* warm[2];
    ::backtrace(warm, 2);
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof gAltStack;
    ::sigaltstack(&ss, nullptr);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        // SA_ONSTACK runs the handler on gAltStack, since after an overflow the normal stack has
        // no room. SA_RESETHAND restores the default action on entry, so a repeat of the same
        // signal does not start the handler again.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        ::sigaction(kSignals[i], &sa, &gPrevious[i]);
    }
    gInstalled = true;
    return true;
}

void CrashReporter::uninstall() {
    if (!gInstalled) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

std::string CrashReporter::takeLastCrash(const std::string& dataDir) {
    const std::string note = crashDir(dataDir) + "/last-crash";
    std::ifstream in(note);
    if (!in) return {};
    std::string report;
    std::getline(in, report);
    in.close();
    std::error_code ec;
    // The error_code form does not throw, so a note that cannot be deleted does not stop the
    // start.
    std::filesystem::remove(note, ec);
    return report;
}

} // namespace engine::desktop

#pragma once
// Crash reports: on a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) a report with the signal,
// the faulting address and a backtrace goes to <dataDir>/crashes/crash-<time>-<pid>.txt, and the
// signal then takes its usual course (the process ends with it). The handler only makes
// async-signal-safe calls on memory prepared at install time. At the next start, lastCrash() tells
// that the previous run crashed and where its report is.
#include <string>

namespace engine::desktop {

class CrashReporter {
public:
    // Creates the crashes folder and installs the handlers (again with another folder). False with the
    // reason when the folder cannot be made.
    static bool install(const std::string& dataDir, std::string& err);
    static void uninstall();
    static std::string crashDir(const std::string& dataDir);

    // The report left by a run that crashed since the last call, or "" (then nothing crashed). The note
    // is consumed: the next start says nothing more about that crash.
    static std::string takeLastCrash(const std::string& dataDir);
};

} // namespace engine::desktop

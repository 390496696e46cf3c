/*
 * Turns each message into a prefixed line in a bounded ring, then hands the message to the
 * installed sink, or to stderr when there is none. The ring, the sink and the switches share one
 * state object, and the Log functions here touch it only while holding its mutex. Output itself
 * happens after the mutex is released.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;   // the crash reporter and the audio thread may log too
    std::deque<std::string> ring;
    Log::Sink sink;
    bool debugOn = true;
    LogLevel printLevel = LogLevel::Info;
};
// Built on first use, so code that logs during static initialisation finds it ready.
LogState& state() {
    static LogState s;
    return s;
}
const char* prefix(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "D: ";
    case LogLevel::Info: return "I: ";
    case LogLevel::Warning: return "W: ";
    case LogLevel::Error: return "E: ";
    }
    return "";
}
} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view msg) {
    auto& s = state();
    Sink sink;
    {
        std::lock_guard lock(s.mutex);
        if (level == LogLevel::Debug && !s.debugOn) return;
        std::string line = prefix(level);
        line += msg;
        s.ring.push_back(std::move(line));
        while (s.ring.size() > recentCapacity) s.ring.pop_front();
        // The sink is copied under the lock and called outside it, so a sink may log or replace
        // itself without deadlocking on the mutex.
        sink = s.sink;
        // The print level limits stderr only; the line is already in the ring, and a sink gets
        // lower levels too.
        if (!sink && level < s.printLevel) return;
    }
    if (sink) {
        sink(level, msg);
    } else {
        // A string_view need not end in a zero, so the length is passed explicitly.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), int(msg.size()), msg.data());
    }
}

std::vector<std::string> Log::recent() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.ring.begin(), s.ring.end()};
}

void Log::clearRecent() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.ring.clear();
}

Log::Sink Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::swap(s.sink, sink);
    return sink;
}

void Log::setDebugEnabled(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.debugOn = on;
}

bool Log::debugEnabled() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.debugOn;
}

void Log::setPrintLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.printLevel = level;
}

} // namespace engine

#pragma once
// The analytics log: each event is one JSON line {"t": seconds, "session": id, "name": event} appended to
// <data.dir>/analytics.jsonl by a background writer, so logging never waits for the disk. The log is
// rotated when it reaches analytics.rotateBytes (the previous file is kept as analytics.1.jsonl). This
// run's events are also kept in memory, oldest first, for the automation `analytics` command.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {

class Analytics {
public:
    struct Record {
        std::string name;
        double t = 0;   // unscaled seconds since the engine started
    };

    Analytics();
    ~Analytics();   // writes what is queued
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    static Analytics& current();

    // An empty name, or one over 200 characters, is refused with a warning.
    void logEvent(std::string_view name);

    // This run's events, oldest first (the newest kMaxRecords of them).
    static constexpr size_t kMaxRecords = 10000;
    const std::deque<Record>& records() const { return records_; }
    // [{"name": ..., "t": ...}, ...]
    Value::List automationRecords() const;

    // Random per run; written with every line so runs can be told apart in one log.
    const std::string& sessionId() const { return session_; }
    std::filesystem::path logPath() const;
    // Blocks until every event logged so far is written (tests, quitting).
    void flush();

private:
    struct Writer;
    std::unique_ptr<Writer> writer_;
    std::deque<Record> records_;
    std::string session_;
    int hook_ = 0;
};

} // namespace engine

/*
 * Keeps an in-memory list of named events and appends each one as a JSON line to a log file from a
 * background thread. logEvent() stamps the event, stores it, then queues the text, file path and
 * rotation size for the writer, so settings are read on the calling thread alone. The writer swaps
 * out the whole queue under its mutex and does the disk work unlocked. flush() waits on a pair of
 * counters, and the destructor removes the quit hook before it stops and joins the thread.
 */
#include "engine/services/analytics.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/pack_keys.hpp"
#include "engine/services/service_config.hpp"

namespace engine {

// Appends lines on its own thread. Each line carries the file and rotation size it was logged with,
// because Settings belongs to the main thread.
struct Analytics::Writer {
    struct Line {
        std::filesystem::path file;
        uint64_t rotateBytes;
        std::string text;
    };

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::vector<Line> queue;
    // Totals since the start, both guarded by mutex; their difference is the number of lines not
    // yet handled.
    uint64_t queued = 0, written = 0;
    bool stop = false;
    bool failing = false;   // one warning per run of failures
    // Declared last because members are initialised in this order: run() starts at once and uses
    // the ones above.
    std::thread thread;

    Writer() : thread([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }

    void push(Line line) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(line));
            ++queued;
        }
        wake.notify_one();
    }

    // Waits only for lines queued before the call, so later pushes cannot prolong it. Lines whose
    // append failed count as written too, or a full disk would block here for good.
    void waitIdle() {
        std::unique_lock lock(mutex);
        const uint64_t target = queued;
        idle.wait(lock, [&] { return written >= target; });
    }

    // Neighbouring lines for the same file go out in one append: files A, A, B mean two opens.
    void write(const std::vector<Line>& batch) {
        size_t i = 0;
        while (i < batch.size()) {
            const auto& file = batch[i].file;
            std::string text;
            size_t j = i;
            for (; j < batch.size() && batch[j].file == file; ++j) text += batch[j].text;
            rotateIfNeeded(file, batch[i].rotateBytes, text.size());
            std::error_code ec;
            if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
            FILE* f = std::fopen(file.c_str(), "ab");
            const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
            const bool closed = f && std::fclose(f) == 0;
            if (!(ok && closed)) {
                if (!failing) Log::warning("analytics: cannot append to " + file.string() + "; events stay in memory only");
                failing = true;
            } else if (failing) {
                Log::info("analytics: writing to " + file.string() + " again");
                failing = false;
            }
            i = j;
        }
    }

    // With a limit of 1000, a 900-byte file takes 100 more bytes but is moved aside before 200.
    // The text is never split, so one larger than the limit goes whole into a fresh file. A
    // missing file sets ec and ends here.
    static void rotateIfNeeded(const std::filesystem::path& file, uint64_t limit, size_t adding) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        if (ec || size == 0 || limit == 0 || size + adding <= limit) return;
        auto previous = file;
        previous.replace_extension(".1" + file.extension().string());
        std::filesystem::rename(file, previous, ec);   // replaces the older previous file
        if (ec) Log::warning("analytics: cannot rotate " + file.string() + ": " + ec.message());
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            // Stop alone does not end the loop; lines still queued are written first.
            if (queue.empty() && stop) return;
            std::vector<Line> batch;
            batch.swap(queue);
            lock.unlock();
            write(batch);
            lock.lock();
            written += batch.size();
            idle.notify_all();
        }
    }
};

Analytics::Analytics() : writer_(std::make_unique<Writer>()) {
    ServiceConfig::defineSettings();
    std::random_device rd;
    uint8_t id[8];
    for (auto& b : id) b = uint8_t(rd());
    session_ = toHex(id, sizeof id);
    if (Engine* e = Engine::tryCurrent()) hook_ = e->addHook(Phase::Quit, [this] { flush(); });
}

Analytics::~Analytics() {
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
    writer_.reset();   // drains the queue
}

Analytics& Analytics::current() { return Engine::current().service<Analytics>(); }

std::filesystem::path Analytics::logPath() const { return ServiceConfig::dataDir() / "analytics.jsonl"; }

void Analytics::logEvent(std::string_view name) {
    if (name.empty() || name.size() > 200) {
        Log::warning("analytics: refused an event name of " + std::to_string(name.size()) + " characters");
        return;
    }
    const double t = Time::unscaledTimeExact();
    records_.push_back({std::string(name), t});
    if (records_.size() > kMaxRecords) records_.pop_front();
    // The ordered variant keeps the keys in insertion order.
    nlohmann::ordered_json j;
    j["t"] = t;
    j["session"] = session_;
    j["name"] = std::string(name);
    // A name that is not UTF-8 is written with replacement characters rather than dropped.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Zero, negative or NaN settings become 0, which turns rotation off.
    const double rotate = Settings::current().getNumber("analytics.rotateBytes", 1024.0 * 1024);
    writer_->push({logPath(), uint64_t(rotate > 0 ? rotate : 0), std::move(line)});
}

Value::List Analytics::automationRecords() const {
    Value::List out;
    out.reserve(records_.size());
    for (const auto& r : records_) out.emplace_back(Value::Map{{"name", Value(r.name)}, {"t", Value(r.t)}});
    return out;
}

void Analytics::flush() { writer_->waitIdle(); }

} // namespace engine

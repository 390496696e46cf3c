/*
 * Holds timed notifications, keeps them in the preference store as a JSON list and shows each by
 * starting a desktop command when its time comes. Calls that use pending_ first run load(), which
 * fills it from the current store, and run save() if they changed it. deliverDue() runs from an
 * Animate hook: it collects ended child processes, moves due entries out of pending_, saves, then
 * shows them. New entries are sorted in by due time.
 */
#include "engine/services/notifications.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/services/service_config.hpp"

extern char** environ;

namespace engine {
namespace {

constexpr size_t kMaxText = 1000;
constexpr double kMaxDelayMinutes = 366.0 * 24 * 60;
constexpr const char* kNextIdKey = "notifications.nextId";

// Cuts off fractions of a second, so an entry read back may fall due up to a second earlier than
// it did in memory.
int64_t toSeconds(Clock::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

} // namespace

Notifications::Notifications() {
    ServiceConfig::defineSettings();
    Clock::defineSettings();
    hook_ = Engine::current().addHook(Phase::Animate, [this] { deliverDue(); });
}

// The hook captures this and must go first. reap(true) then sleeps at most about 100 ms, 50 rounds
// of 2 ms.
Notifications::~Notifications() {
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
    reap(true);
}

Notifications& Notifications::current() { return Engine::current().service<Notifications>(); }

// Does nothing while the store stays the same; when it changes, the list in memory gives way to
// the new store's. Without a store the list starts empty and later calls keep it, as loaded_ is
// then set and both pointers are null.
void Notifications::load() {
    PreferenceStore* store = PreferenceStore::current();
    if (loaded_ && store == store_) return;
    loaded_ = true;
    store_ = store;
    pending_.clear();
    if (!store) return;
    const std::string text = store->getString(kStoreKey);
    if (text.empty()) return;
    try {
        const auto j = nlohmann::json::parse(text);
        if (!j.is_array()) throw std::runtime_error("expected a list");
        for (const auto& e : j) {
            Notification n;
            // at() and get() throw on a missing key or wrong type, so one bad entry sets aside the
            // whole list.
            n.id = e.at("id").get<int>();
            n.channel = e.at("channel").get<std::string>();
            n.title = e.at("title").get<std::string>();
            n.body = e.at("body").get<std::string>();
            n.due = Clock::TimePoint(std::chrono::seconds(e.at("due").get<int64_t>()));
            pending_.push_back(std::move(n));
        }
    } catch (const std::exception& e) {
        // Kept aside, not thrown away: the list is rebuilt from what is scheduled from now on.
        const std::string aside = std::string(kStoreKey) + ".corrupt";
        Log::warning(std::string("notifications: the stored list is unreadable (") + e.what() + "); kept as " + aside);
        store->setString(aside, text);
        store->deleteKey(kStoreKey);
        pending_.clear();
    }
}

// An empty list is stored as no key at all, which load() reads as nothing scheduled. Bytes that
// are not UTF-8 are replaced, because dump() would otherwise throw.
void Notifications::save() {
    if (!store_) {
        Log::warning("notifications: no preference store; scheduled notifications last for this run only");
        return;
    }
    nlohmann::json j = nlohmann::json::array();
    for (const auto& n : pending_)
        j.push_back({{"id", n.id}, {"channel", n.channel}, {"title", n.title}, {"body", n.body}, {"due", toSeconds(n.due)}});
    if (pending_.empty()) store_->deleteKey(kStoreKey);
    else store_->setString(kStoreKey, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int Notifications::schedule(const std::string& channel, const std::string& title, const std::string& body, double delayMinutes) {
    if (channel.empty() || title.size() > kMaxText || body.size() > kMaxText || !std::isfinite(delayMinutes) ||
        delayMinutes < 0 || delayMinutes > kMaxDelayMinutes) {
        Log::warning("notifications: refused \"" + title.substr(0, 60) + "\" on channel \"" + channel +
                     "\" (needs a channel, texts up to 1000 characters and a delay from 0 to a year)");
        return 0;
    }
    load();
    Notification n;
    int next = store_ ? store_->getInt(kNextIdKey, 1) : 1;
    // A new id passes both the stored counter and the pending ones: counter 5 with ids 3 and 7
    // pending gives 8, and 9 is stored. The counter keeps ids of delivered notifications from
    // being used again.
    for (const auto& p : pending_) next = std::max(next, p.id + 1);
    n.id = next;
    if (store_) store_->setInt(kNextIdKey, next + 1);
    n.channel = channel;
    n.title = title;
    n.body = body;
    // Rounded to whole seconds: 0.5 minutes is 30 s, while 0.001 minutes becomes 0 and is due at
    // the next check.
    n.due = Clock::now() + std::chrono::seconds(int64_t(std::llround(delayMinutes * 60)));
    pending_.push_back(n);
    // Stable, so entries due at the same moment keep the order they were scheduled in.
    std::stable_sort(pending_.begin(), pending_.end(), [](auto& a, auto& b) { return a.due < b.due; });
    save();
    PlatformRecord::current().notifications.push_back({n.id, n.title, n.body, n.due});
    Log::info("notification " + std::to_string(n.id) + " on channel " + channel + " in " + std::to_string(delayMinutes) +
              " minutes: " + title);
    return n.id;
}

int Notifications::cancel(std::string_view channel) {
    load();
    const size_t before = pending_.size();
    std::erase_if(pending_, [&](auto& n) { return n.channel == channel; });
    const int removed = int(before - pending_.size());
    if (removed) save();
    return removed;
}

void Notifications::cancelAll() {
    load();
    if (pending_.empty()) return;
    pending_.clear();
    save();
}

std::vector<Notification> Notifications::scheduled() {
    load();
    return pending_;
}

Value::List Notifications::automationRecords() {
    load();
    const auto now = Clock::now();
    Value::List out;
    for (const auto& n : pending_) {
        const double minutes = std::chrono::duration<double>(n.due - now).count() / 60.0;
        out.emplace_back(Value::Map{{"channel", Value(n.channel)},
                                    {"title", Value(n.title)},
                                    {"body", Value(n.body)},
                                    {"dueMinutes", Value(int64_t(std::llround(minutes)))}});
    }
    return out;
}

void Notifications::deliverDue() {
    reap(false);
    load();
    if (pending_.empty()) return;
    const auto now = Clock::now();
    std::vector<Notification> due;
    std::erase_if(pending_, [&](Notification& n) {
        if (n.due > now) return false;
        due.push_back(n);
        return true;
    });
    if (due.empty()) return;
    save();   // gone from the store before it is shown, so a restart cannot show it again
    for (const auto& n : due) {
        Log::info("notification on channel " + n.channel + ": " + n.title + " - " + n.body);
        delivered_.push_back(n);
        show(n);
    }
}

void Notifications::show(const Notification& n) {
    const std::string command = Settings::current().getString("notifications.command", "notify-send");
    if (command.empty()) return;
    // No shell is involved, so quotes in a title arrive as they are, and "--" stops a title
    // starting with a dash from being read as an option. argv points into these strings, so args
    // must not change after it is built.
    std::vector<std::string> args = {command, "--app-name=Skyramp", "--", n.title, n.body};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns the error number instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, command.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (!commandMissingLogged_)
            Log::info("notifications: desktop notifications are off (" + command + ": " + std::strerror(rc) + ")");
        commandMissingLogged_ = true;
        return;
    }
    children_.push_back(pid);
}

// waitpid() with WNOHANG gives 0 for a child still running, which stays listed. ECHILD means there
// is no such child to wait for, so it is dropped too. Without this, ended children would remain as
// zombies while the program runs.
void Notifications::reap(bool wait) {
    // At shutdown a child gets a short grace period; one that hangs is left to init.
    for (int round = 0; !children_.empty() && round < (wait ? 50 : 1); ++round) {
        std::erase_if(children_, [](pid_t pid) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            return r == pid || (r < 0 && errno == ECHILD);
        });
        if (wait && !children_.empty()) usleep(2000);
    }
}

} // namespace engine

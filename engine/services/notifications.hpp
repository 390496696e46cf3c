#pragma once
// Local notifications. Scheduled ones are kept in the preference store (key "notifications.scheduled",
// one JSON list), so they survive restarts. When one falls due on the game's wall clock (Clock: the
// system clock moved by clock.offsetMinutes) it is delivered once: logged, recorded, and shown on the
// desktop by running setting notifications.command (notify-send by default) with the title and body as
// separate arguments; no shell is involved.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "engine/core/value.hpp"
#include "engine/platform/clock.hpp"

namespace engine {

class PreferenceStore;

struct Notification {
    int id = 0;
    std::string channel, title, body;
    Clock::TimePoint due{};
};

class Notifications {
public:
    Notifications();
    ~Notifications();
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    static Notifications& current();

    static constexpr const char* kStoreKey = "notifications.scheduled";

    // Returns the new notification's id, or 0 when refused (empty channel, negative or absurd delay,
    // title or body over 1000 characters) with a warning.
    int schedule(const std::string& channel, const std::string& title, const std::string& body, double delayMinutes);
    // Returns how many were cancelled.
    int cancel(std::string_view channel);
    void cancelAll();

    // Not yet delivered, soonest first.
    std::vector<Notification> scheduled();
    // Delivered during this run, in order.
    const std::vector<Notification>& delivered() const { return delivered_; }
    // The scheduled ones as [{"channel","title","body","dueMinutes"}] (minutes from now, rounded).
    Value::List automationRecords();

    // Delivers what is due (the engine calls it every frame).
    void deliverDue();

private:
    void load();
    void save();
    void show(const Notification& n);
    void reap(bool wait);

    PreferenceStore* store_ = nullptr;
    bool loaded_ = false;
    std::vector<Notification> pending_;
    std::vector<Notification> delivered_;
    std::vector<pid_t> children_;
    bool commandMissingLogged_ = false;
    int hook_ = 0;
};

} // namespace engine

#pragma once
// What the game asked of the device during this run: vibrations, web addresses, resolution changes,
// notifications and sounds started. The automation `platform` command and tests read it; nothing in the
// game reads it back, so it only ever grows (sounds keep the newest ones).
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace engine {

struct SoundStart {
    std::string clip;     // the clip's name (its path when it has none)
    std::string source;   // path of the object that played it
    double time = 0;      // game time (Time::time) of the start
    int64_t frame = 0;
};

struct ResolutionChange {
    int width = 0, height = 0;
    bool fullScreen = false;
    double time = 0;
};

// Filled by the notification service; kept here so one command reports everything.
struct NotificationRecord {
    int id = 0;
    std::string title, text;
    std::chrono::system_clock::time_point due{};
};

class PlatformRecord {
public:
    // The record of the running engine (made on first use).
    static PlatformRecord& current();

    int vibrations = 0;
    std::vector<std::string> openedUrls;    // accepted and handed to the launcher
    std::vector<std::string> refusedUrls;   // refused (bad scheme, empty, control characters)
    std::vector<ResolutionChange> resolutions;
    std::vector<NotificationRecord> notifications;
    int lowMemoryWarnings = 0;

    // Every clip start counts in soundCount; `sounds` holds the newest kSoundCapacity of them, so a
    // long headless run with effects on every frame stays bounded.
    static constexpr size_t kSoundCapacity = 1000;
    std::deque<SoundStart> sounds;
    int64_t soundCount = 0;
    void addSound(SoundStart s);
};

} // namespace engine

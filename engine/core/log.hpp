#pragma once
// The engine's log: one line per message, kept in a ring of recent lines (automation reads them)
// and passed to a sink (stderr by default). Debug lines can be switched off by the platform switch.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void debug(std::string_view msg) { write(LogLevel::Debug, msg); }
    static void info(std::string_view msg) { write(LogLevel::Info, msg); }
    static void warning(std::string_view msg) { write(LogLevel::Warning, msg); }
    static void error(std::string_view msg) { write(LogLevel::Error, msg); }
    static void write(LogLevel level, std::string_view msg);

    // The last `recentCapacity` lines, oldest first, each prefixed with its level ("W: ...").
    static std::vector<std::string> recent();
    static constexpr size_t recentCapacity = 200;
    static void clearRecent();

    // Replaces the output sink; an empty function restores stderr. Returns the previous sink.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static Sink setSink(Sink sink);

    // Debug lines are dropped unless enabled (the game's debug-log switch). Default: on.
    static void setDebugEnabled(bool on);
    static bool debugEnabled();
    // Lines below this level are not printed by the default sink (still kept in the ring).
    static void setPrintLevel(LogLevel level);
};

const char* logLevelName(LogLevel level);

} // namespace engine

#pragma once
// The automation protocol (docs/automation.md): one JSON object per input line, one JSON object per
// answer line, in order. Every answer has "ok"; a failure has "ok": false and a readable "error", and
// changes nothing. Commands live in a table, so the window app and later services add their own.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace engine {
class GameObject;
class Component;
} // namespace engine

namespace app {

class GameHost;

// `s` in double quotes, for messages that name an argument or an object.
std::string inQuotes(std::string_view s);

// Reads one command line into `command` (a map; its "cmd" is not looked at); false with the answer's
// error when the line is not a JSON object or nests too deep.
bool parseCommandLine(std::string_view line, engine::Value& command, std::string& error);

// Thrown by a command handler to answer "ok": false with this message.
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command's arguments, with typed reads that throw AutomationError naming the argument.
class CommandArgs {
public:
    explicit CommandArgs(const engine::Value& command) : command_(command) {}

    const engine::Value* find(std::string_view key) const { return command_.find(key); }
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const engine::Value& value(std::string_view key) const;   // required, any type but null
    std::string string(std::string_view key) const;
    std::string string(std::string_view key, const std::string& def) const;
    double number(std::string_view key) const;
    double number(std::string_view key, double def) const;
    int64_t integer(std::string_view key) const;
    int64_t integer(std::string_view key, int64_t def) const;
    bool boolean(std::string_view key) const;
    bool boolean(std::string_view key, bool def) const;

private:
    const engine::Value& command_;
};

class Automation {
public:
    // Fields added to the answer after "ok": true.
    using Answer = engine::Value::Map;
    using Handler = std::function<Answer(const CommandArgs&)>;

    explicit Automation(GameHost& host);

    // Adds or replaces a command.
    void addCommand(std::string name, Handler handler);
    bool hasCommand(std::string_view name) const;

    // Answers one command line (the answer has no line break).
    std::string handleLine(std::string_view line);
    // Answers a command already read by parseCommandLine.
    std::string handleCommand(const engine::Value& command);
    // The quit command ran; the caller stops reading.
    bool finished() const { return finished_; }

    GameHost& host() { return host_; }

    // ---- helpers for handlers ----
    // Runs frames until `done` holds (checked before each frame) or `seconds` of unscaled time have
    // passed. Returns whether it held; `frames` counts the frames run. Stops early when the run ends.
    bool runUntil(const std::function<bool()>& done, double seconds, int64_t& frames);
    // An object by path ("Canvas/Panel/Button", or "//Name" for the first so named anywhere).
    static engine::GameObject* resolvePath(std::string_view path, std::string& why);
    engine::GameObject& objectAt(const CommandArgs& args, std::string_view key = "path") const;
    // A component of a registered class on the object at "path", or on the first object that has one.
    engine::Component& componentFor(const CommandArgs& args) const;
    // What `get` answers for an object.
    static Answer describe(const engine::GameObject& obj);

private:
    void addBuiltins();
    void addInputCommands();
    GameHost& host_;
    std::map<std::string, Handler, std::less<>> commands_;
    bool finished_ = false;
};

// Reads commands from `source` (a file, or "-" for standard input) and writes each answer to standard
// output, until quit, the end of the input, or a termination signal; then shuts the host down.
// Returns the exit code.
int runAutomation(GameHost& host, Automation& automation, const std::string& source);

} // namespace app

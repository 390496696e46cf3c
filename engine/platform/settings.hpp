#pragma once
// Settings: built-in defaults, then a JSON settings file, then command-line overrides
// (`--set key=value`), then changes while running (automation). Keys are dotted
// ("device.memoryMB"); a nested JSON object in the file is flattened the same way.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

class Settings {
public:
    static Settings& current();

    // Declares a key with its built-in default; values given later must have the same kind
    // (bool, number or string), so a typo in a file is reported instead of silently used.
    void define(std::string key, Value defaultValue, std::string help = {});
    // Reads a JSON object. On error nothing of the file is applied and `err` names the problem.
    bool loadFile(const std::string& path, std::string& err);
    bool loadText(std::string_view json, const std::string& sourceName, std::string& err);
    // "key=value": the value is read as JSON (true, 3, 0.5, "text") and else taken as a string.
    bool applyOverride(std::string_view keyEqualsValue, std::string& err);
    // Changes a value while running and tells the listeners.
    bool set(const std::string& key, const Value& v, std::string& err);

    bool has(std::string_view key) const;
    Value value(std::string_view key) const;   // none when absent
    std::string getString(std::string_view key, std::string def = {}) const;
    double getNumber(std::string_view key, double def = 0) const;
    int getInt(std::string_view key, int def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;

    struct Entry {
        std::string key;
        Value value;
        Value defaultValue;
        std::string help;
    };
    std::vector<Entry> all() const;   // sorted by key

    int addListener(std::function<void(const std::string& key)> fn);
    void removeListener(int id);

    // Back to built-in defaults only (tests).
    void resetToDefaults();

private:
    bool assign(const std::string& key, const Value& v, std::string& err, bool notify);
    struct Item {
        Value value, def;
        std::string help;
        bool defined = false;
    };
    std::vector<std::pair<std::string, Item>> items_;   // sorted by key
    std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners_;
    int nextId_ = 1;
    Item* find(std::string_view key);
    const Item* find(std::string_view key) const;
};

} // namespace engine

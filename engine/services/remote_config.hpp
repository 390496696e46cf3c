#pragma once
// Remote configuration: values from <data.dir>/remote_config.json (setting remoteConfig.file), else the
// defaults callers registered. The file is read once, on the first fetch(); a file that is not a JSON
// object of integers, booleans and strings (or gives a registered key a value of another kind) is
// reported through Log, naming the file and the problem, and none of it is used.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

class RemoteConfig {
public:
    // Built-in keys and their defaults: the featured mode (2) and the cross-promotion switch (off).
    static constexpr const char* kModeSelection = "ModeSelection";
    static constexpr const char* kCrossPromotion = "CrossPromotion";

    RemoteConfig();
    static RemoteConfig& current();

    // `value` must be a bool, an integer or a string; anything else is refused with a warning.
    void setDefault(const std::string& key, const Value& value);

    // Reads the file the first time; returns whether fetched values are in use.
    bool fetch();
    bool fetched() const { return fetched_; }

    // The fetched value, else the default, else `def`; a value of another kind reads as `def`.
    int getInt(std::string_view key, int def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;
    std::string getString(std::string_view key, std::string def = {}) const;
    Value value(std::string_view key) const;   // none when neither exists

private:
    std::vector<std::pair<std::string, Value>> defaults_, values_;
    bool fetched_ = false, applied_ = false;
};

} // namespace engine

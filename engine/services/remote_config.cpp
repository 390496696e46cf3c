/*
 * Serves configuration values from two lists: defaults registered in code and values read from a
 * JSON file. fetch() checks the file against the defaults and fills the second list only when each
 * entry passes. The getters look in the fetched list first, then in the defaults. Defaults should
 * therefore be registered before fetch(), because one added later is not compared with the values
 * already read.
 */
#include "engine/services/remote_config.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/json_nesting.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/service_config.hpp"

namespace engine {
namespace {

constexpr size_t kMaxFileBytes = 1 << 20;

// The pointer refers into the list, so it holds only until the list changes; null means the key is
// absent.
const Value* findIn(const std::vector<std::pair<std::string, Value>>& list, std::string_view key) {
    for (const auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}

// Replacing in place keeps keys unique, so the first match in findIn is the only one.
void put(std::vector<std::pair<std::string, Value>>& list, const std::string& key, Value v) {
    for (auto& [k, old] : list)
        if (k == key) {
            old = std::move(v);
            return;
        }
    list.emplace_back(key, std::move(v));
}

bool sameKind(const Value& a, const Value& b) { return a.type() == b.type(); }

} // namespace

RemoteConfig::RemoteConfig() {
    // Declares remoteConfig.file before fetch() reads it.
    ServiceConfig::defineSettings();
    setDefault(kModeSelection, Value(2));
    setDefault(kCrossPromotion, Value(false));
}

RemoteConfig& RemoteConfig::current() { return Engine::current().service<RemoteConfig>(); }

void RemoteConfig::setDefault(const std::string& key, const Value& value) {
    const auto t = value.type();
    // A refused value leaves an earlier default for the key in place.
    if (key.empty() || (t != Value::Type::Bool && t != Value::Type::Int && t != Value::Type::String)) {
        Log::warning("remote config: default for \"" + key + "\" refused (" + value.typeName() +
                     "; expected a bool, an integer or a string)");
        return;
    }
    put(defaults_, key, value);
}

bool RemoteConfig::fetch() {
    if (fetched_) return applied_;
    // Set before any work, so a missing or refused file also counts as the one fetch; later calls
    // return false without touching the disk.
    fetched_ = true;
    const auto file = ServiceConfig::resolve(Settings::current().getString("remoteConfig.file", "remote_config.json"),
                                             ServiceConfig::dataDir());
    const std::string name = file.string();
    std::error_code ec;
    // Having no file is a normal state, hence a debug line here and a warning for the refusals
    // below.
    if (!std::filesystem::exists(file, ec)) {
        Log::debug("remote config: no " + name + "; using the defaults");
        return false;
    }
    auto refuse = [&](const std::string& problem) {
        Log::warning("remote config: " + name + ": " + problem + "; using the defaults");
        return false;
    };
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return refuse("cannot be read (" + ec.message() + ")");
    // Checked before reading, so an oversized file is not loaded into memory; exactly 1048576
    // bytes still passes.
    if (size > kMaxFileBytes) return refuse(std::to_string(size) + " bytes, over the limit of 1 MiB");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in && !in.eof()) return refuse("cannot be read");

    // Runs ahead of the parser, so text it objects to never reaches parse().
    if (std::string deep = jsonNestingError(ss.str()); !deep.empty()) return refuse("not valid JSON: " + deep);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::exception& e) {   // a syntax error, or a number past a double's range
        return refuse(std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object()) return refuse("expected a JSON object of values");
    // Entries gather here, apart from values_, so a bad third entry does not leave the first two
    // applied.
    std::vector<std::pair<std::string, Value>> parsed;
    for (auto it = j.begin(); it != j.end(); ++it) {
        Value v;
        // Kinds are taken strictly as written: 2.0 is a floating-point number in JSON, so it falls
        // through to the refusal even though it equals an integer.
        if (it->is_boolean()) v = Value(it->get<bool>());
        else if (it->is_number_integer()) {
            const auto n = it->get<int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) return refuse("\"" + it.key() + "\" is out of the 32-bit range");
            v = Value(int(n));
        } else if (it->is_string()) v = Value(it->get<std::string>());
        else return refuse("\"" + it.key() + "\" must be an integer, a boolean or a string, not " + it->type_name());
        // Only keys with a default have a fixed kind: CrossPromotion given as 1 refuses the file,
        // while an unregistered key may hold any of the three kinds.
        if (const Value* d = findIn(defaults_, it.key()); d && !sameKind(*d, v))
            return refuse("\"" + it.key() + "\" must be " + (d->type() == Value::Type::Int ? "an integer" : d->type() == Value::Type::Bool ? "a boolean" : "a string") +
                          ", not " + it->type_name());
        // Plain appending is enough, as a parsed JSON object holds each key once.
        parsed.emplace_back(it.key(), std::move(v));
    }
    values_ = std::move(parsed);
    applied_ = true;
    Log::info("remote config: " + std::to_string(values_.size()) + " values from " + name);
    return true;
}

Value RemoteConfig::value(std::string_view key) const {
    if (const Value* v = findIn(values_, key)) return *v;
    if (const Value* v = findIn(defaults_, key)) return *v;
    return Value();
}

int RemoteConfig::getInt(std::string_view key, int def) const {
    // The kind is tested on whichever value was found. A fetched string under an unregistered key
    // gives def, and no text is converted to a number.
    const Value v = value(key);
    return v.type() == Value::Type::Int ? int(v.asInt()) : def;
}

bool RemoteConfig::getBool(std::string_view key, bool def) const {
    const Value v = value(key);
    // An integer does not count as a switch here: 1 reads as def, not as true.
    return v.type() == Value::Type::Bool ? v.asBool() : def;
}

std::string RemoteConfig::getString(std::string_view key, std::string def) const {
    const Value v = value(key);
    return v.type() == Value::Type::String ? v.asString() : def;
}

} // namespace engine

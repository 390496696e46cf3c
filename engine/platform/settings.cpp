/*
 * Keeps one process-wide table of settings, sorted by dotted key, each with a current value, a
 * default and a help text. Files, overrides and direct sets all end in assign(), which checks the
 * kind of value against the declared default, stores it and then calls the listeners. A key may be
 * given before it is declared: it is held as undefined until define() supplies its default. The
 * typed getters do not convert strings, and return the caller's fallback when the kind does not
 * fit.
 */
#include "engine/platform/settings.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_nesting.hpp"
#include "engine/core/log.hpp"

namespace engine {

Settings& Settings::current() {
    static Settings s;
    return s;
}

namespace {

// The kinds that assignments are checked by. Int and Float share one shape, so a setting whose
// default is 1280 also accepts 1280.5.
enum class Shape { None, Bool, Number, String, Other };

Shape shapeOf(const Value& v) {
    switch (v.type()) {
    case Value::Type::None: return Shape::None;
    case Value::Type::Bool: return Shape::Bool;
    case Value::Type::Int:
    case Value::Type::Float: return Shape::Number;
    case Value::Type::String: return Shape::String;
    default: return Shape::Other;
    }
}

const char* shapeName(Shape s) {
    switch (s) {
    case Shape::Bool: return "true or false";
    case Shape::Number: return "a number";
    case Shape::String: return "a string";
    default: return "a value";
    }
}

// Objects are refused, also inside arrays, and null becomes a None value. On false, `out` is left
// as it was.
bool fromJson(const nlohmann::json& j, Value& out) {
    if (j.is_boolean()) out = Value(j.get<bool>());
    else if (j.is_number_integer()) out = Value(j.get<int64_t>());
    else if (j.is_number()) out = Value(j.get<double>());
    else if (j.is_string()) out = Value(j.get<std::string>());
    else if (j.is_null()) out = Value();
    else if (j.is_array()) {
        Value::List l;
        for (auto& e : j) {
            Value v;
            if (!fromJson(e, v)) return false;
            l.push_back(std::move(v));
        }
        out = Value(std::move(l));
    } else {
        return false;
    }
    return true;
}

// Joins nested names with dots: {"screen": {"width": 800}} yields "screen.width" with 800. Arrays
// stay whole as one value, and an empty object adds nothing.
void flatten(const nlohmann::json& j, const std::string& prefix, std::vector<std::pair<std::string, nlohmann::json>>& out) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object()) flatten(*it, key, out);
        else out.emplace_back(key, *it);
    }
}

} // namespace

Settings::Item* Settings::find(std::string_view key) {
    // The binary search relies on items_ being sorted by key, so insertions must go through the
    // lower_bound position, as in define().
    auto it = std::lower_bound(items_.begin(), items_.end(), key, [](auto& p, std::string_view k) { return p.first < k; });
    return it != items_.end() && it->first == key ? &it->second : nullptr;
}

const Settings::Item* Settings::find(std::string_view key) const { return const_cast<Settings*>(this)->find(key); }

void Settings::define(std::string key, Value def, std::string help) {
    // For a key that is already declared this changes nothing: the first default and help text
    // stand.
    if (Item* existing = find(key)) {
        if (!existing->defined) {   // given before anyone declared it: keep the given value
            existing->def = def;
            existing->help = std::move(help);
            existing->defined = true;
        }
        return;
    }
    Item item{def, def, std::move(help), true};
    auto it = std::lower_bound(items_.begin(), items_.end(), key, [](auto& p, const std::string& k) { return p.first < k; });
    items_.insert(it, {std::move(key), std::move(item)});
}

bool Settings::assign(const std::string& key, const Value& v, std::string& err, bool notify) {
    Item* item = find(key);
    if (item && item->defined) {
        const Shape want = shapeOf(item->def), got = shapeOf(v);
        // A default of None or a list accepts any kind. For the other defaults even None is
        // refused, so a JSON null cannot blank a declared number.
        if (want != Shape::None && want != Shape::Other && got != want) {
            err = "setting " + key + ": expected " + shapeName(want) + ", got " + v.toString();
            return false;
        }
    }
    if (!item) {
        // define() puts the entry at its sorted place. Clearing `defined` then marks it as
        // undeclared, so a later define() can still supply the real default and resetToDefaults()
        // removes it.
        define(key, Value());
        item = find(key);
        item->defined = false;
    }
    item->value = v;
    if (notify) {
        // Copied because a listener may add or remove listeners while it runs. The value is
        // already stored, so listeners that read the key see the new one; they are called even if
        // it did not change.
        auto ls = listeners_;
        for (auto& [id, fn] : ls) fn(key);
    }
    return true;
}

bool Settings::loadText(std::string_view text, const std::string& source, std::string& err) {
    // Comes before parsing because flatten() and fromJson() recurse once per nesting level.
    if (std::string deep = jsonNestingError(text); !deep.empty()) {
        err = source + ": " + deep;
        return false;
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {   // a syntax error, or a number past a double's range
        err = source + ": " + e.what();
        return false;
    }
    if (!j.is_object()) {
        err = source + ": expected a JSON object of settings";
        return false;
    }
    std::vector<std::pair<std::string, nlohmann::json>> flat;
    flatten(j, "", flat);
    // Check everything before applying anything.
    std::vector<std::pair<std::string, Value>> values;
    for (auto& [k, jv] : flat) {
        Value v;
        if (!fromJson(jv, v)) {
            err = source + ": setting " + k + " has an unsupported value";
            return false;
        }
        // The same check as in assign(), made for the whole text first, so one bad entry leaves
        // every setting untouched.
        if (const Item* item = find(k); item && item->defined) {
            const Shape want = shapeOf(item->def), got = shapeOf(v);
            if (want != Shape::None && want != Shape::Other && got != want) {
                err = source + ": setting " + k + ": expected " + shapeName(want) + ", got " + v.toString();
                return false;
            }
        }
        values.emplace_back(k, std::move(v));
    }
    // Listeners run after each assignment, so one that reads a later key of the same text may
    // still see its old value.
    for (auto& [k, v] : values) {
        std::string ignored;
        assign(k, v, ignored, true);
    }
    return true;
}

bool Settings::loadFile(const std::string& path, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), path, err);
}

bool Settings::applyOverride(std::string_view kv, std::string& err) {
    // Only the first '=' splits, so "a=b=c" sets "a" to "b=c". An empty key is refused, but an
    // empty value is allowed.
    const size_t eq = kv.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        err = "expected key=value, got \"" + std::string(kv) + "\"";
        return false;
    }
    const std::string key(kv.substr(0, eq));
    const std::string text(kv.substr(eq + 1));
    // The raw text stands unless it parses as a supported JSON value: "screen.width=800" gives a
    // number, "platform.urlLauncher=firefox" a string. A string setting that looks like a number
    // needs JSON quotes, or the kind check in assign() refuses it.
    Value v(text);
    if (std::string deep = jsonNestingError(text); !deep.empty()) {
        err = "setting " + key + ": " + deep;
        return false;
    }
    try {
        auto j = nlohmann::json::parse(text);
        Value parsed;
        if (fromJson(j, parsed)) v = parsed;
    } catch (const nlohmann::json::exception&) {
        // not JSON: a plain string
    }
    return assign(key, v, err, true);
}

bool Settings::set(const std::string& key, const Value& v, std::string& err) { return assign(key, v, err, true); }

// A key that exists with a None value counts as absent.
bool Settings::has(std::string_view key) const {
    const Item* i = find(key);
    return i && !i->value.isNone();
}

Value Settings::value(std::string_view key) const {
    const Item* i = find(key);
    return i ? i->value : Value();
}

std::string Settings::getString(std::string_view key, std::string def) const {
    const Item* i = find(key);
    return i && i->value.type() == Value::Type::String ? i->value.asString() : def;
}

double Settings::getNumber(std::string_view key, double def) const {
    const Item* i = find(key);
    return i && i->value.isNumber() ? i->value.asFloat() : def;
}

// Any number will do, a float included; only a missing key or another kind gives `def`.
int Settings::getInt(std::string_view key, int def) const {
    const Item* i = find(key);
    return i && i->value.isNumber() ? int(i->value.asInt()) : def;
}

bool Settings::getBool(std::string_view key, bool def) const {
    const Item* i = find(key);
    return i && i->value.type() == Value::Type::Bool ? i->value.asBool() : def;
}

// The entries are copies in key order, so later changes to the settings do not affect them.
std::vector<Settings::Entry> Settings::all() const {
    std::vector<Entry> out;
    for (auto& [k, i] : items_) out.push_back({k, i.value, i.def, i.help});
    return out;
}

int Settings::addListener(std::function<void(const std::string&)> fn) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void Settings::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

// Undeclared keys have no real default and are dropped; declared ones return to theirs. Listeners
// stay registered but are not called.
void Settings::resetToDefaults() {
    std::erase_if(items_, [](auto& p) { return !p.second.defined; });
    for (auto& [k, i] : items_) i.value = i.def;
}

} // namespace engine

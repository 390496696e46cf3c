#pragma once
// This run's records of the outside services (analytics events, ads shown, notifications), for the
// automation commands that report them. A service without a source reports an empty list.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace app {

class RunRecords {
public:
    // The records of one kind, oldest first.
    using Source = std::function<engine::Value::List()>;

    // Replaces the source of `kind` ("analytics", "ads", "notifications", ...).
    void add(std::string kind, Source source) { sources_[std::move(kind)] = std::move(source); }
    bool has(std::string_view kind) const { return sources_.find(kind) != sources_.end(); }
    engine::Value::List get(std::string_view kind) const {
        auto it = sources_.find(kind);
        return it == sources_.end() || !it->second ? engine::Value::List{} : it->second();
    }

private:
    std::map<std::string, Source, std::less<>> sources_;
};

} // namespace app

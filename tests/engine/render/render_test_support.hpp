#pragma once
// Shared bits of the render tests: stepping frames and looking for log lines.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace render_test {

inline void steps(engine::Engine& eng, int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) eng.step(dt);
}

// A line of the log ring since the last clearRecent() with this level prefix ("W: ", "E: ") holding `part`.
inline bool logged(const std::string& prefix, const std::string& part) {
    for (const auto& line : engine::Log::recent())
        if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) return true;
    return false;
}

} // namespace render_test

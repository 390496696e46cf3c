#pragma once
// Shared by the fuzz targets: the log kept quiet (every refused input would print a line) and the
// input as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.hpp"

namespace fuzz {

inline void quietLog() {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz

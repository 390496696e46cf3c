#pragma once
// Private to engine/io: whole-file reads with a size limit, and replacing a file safely.
#include <cstddef>
#include <string>

namespace engine::io {

// Reads the file at `path` into `out`; false with a reason (no path in it) when it cannot.
bool readTextFile(const std::string& path, size_t maxBytes, std::string& out, std::string& err);
// Writes `text` beside `path`, then moves it over `path`, so a failure leaves the old file whole.
bool writeTextFileAtomic(const std::string& path, const std::string& text, std::string& err);

} // namespace engine::io

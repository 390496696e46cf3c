#pragma once
// A bound on how deeply JSON text may nest, checked before the text is parsed. Readers that walk a
// parsed document recursively (and the parsed document's own printing) use the stack once per level,
// so without a bound one long line of "[" ends the process instead of being refused.
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kMaxJsonNesting = 512;

// The error for text nested deeper than `limit` arrays and objects, or empty when it is within it.
// Brackets inside strings do not count. Linear in the text and allocation-free while it finds nothing.
inline std::string jsonNestingError(std::string_view text, int limit = kMaxJsonNesting) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return "nested deeper than " + std::to_string(limit) + " levels (at byte " + std::to_string(i) + ")";
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return {};
}

} // namespace engine

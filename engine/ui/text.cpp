/*
 * Maps a label's alignment to a point in its rectangle and registers its fields.
 */
#include "engine/ui/text.hpp"

namespace engine {

// Relies on TextAnchor listing rows from the top, three to a row: MiddleRight is 5, giving x = 1
// and y = 0.5.
Vec2 Text::alignmentPoint() const {
    const int a = int(alignment);
    return {float(a % 3) * 0.5f, 1.0f - float(a / 3) * 0.5f};
}

void Text::reflect(TypeInfo<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor)
        .field("outlineWidth", &Text::outlineWidth)
        .field("wrap", &Text::wrap);
}

} // namespace engine

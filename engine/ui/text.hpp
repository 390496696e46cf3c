#pragma once
// A text label drawn inside its rectangle; the render module lays out the glyphs.
#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text final : public Graphic {
public:
    std::string text;
    int fontSize = 28;   // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool outline = false;
    Color outlineColor = Color::black();
    float outlineWidth = 2.0f;   // canvas units
    bool wrap = true;            // false: one line (breaks only at line breaks), even past the rectangle

    // Where in the rectangle the text block is placed, as fractions (0,0 lower-left .. 1,1 upper-right).
    Vec2 alignmentPoint() const;

    static void reflect(TypeInfo<Text>& t);
};

} // namespace engine

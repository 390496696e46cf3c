/*
 * Draws icons as child images, and turns a text button into an icon with an optional caption.
 */
#include "tools/levelgen/hud_icons.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace levelgen {

Image* hudIcon(GameObject* parent, const std::string& icon, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour) {
    GameObject* g = rect("Icon", parent, a, pos, size);
    Image* im = image(g, colour, 1, false);
    im->sprite = asset<Sprite>("Sprites/Icons/" + icon);
    im->preserveAspect = true;
    return im;
}

void iconButton(GameObject* button, const std::string& icon, const std::string& caption) {
    // Removed first, because the new caption takes the same name.
    if (Transform* old = button->transform().find("Label")) destroyImmediate(&old->gameObject());
    const Vec2 size = button->getComponent<RectTransform>()->sizeDelta;
    // Sized by the shorter side. A 200 by 100 button gets an icon of 58, raised by 10 to clear the
    // caption, or a centred one of 70 without a caption.
    const float s = std::min(size.x, size.y) * (caption.empty() ? 0.7f : 0.58f);
    hudIcon(button, icon, kCentre, Vec2(0, caption.empty() ? 0.0f : size.y * 0.1f), Vec2(s));
    if (!caption.empty())
        label(button, "Label", caption, int(std::min(size.y * 0.17f, 24.0f)), kBottom, Vec2(0, size.y * 0.14f), Vec2(size.x - 8, size.y * 0.24f))
            ->wrap = false;
}

} // namespace levelgen

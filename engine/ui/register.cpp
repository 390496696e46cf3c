/*
 * Makes the module's enums and classes known to the reflection system by name. Enums come first,
 * then the classes, with each base defined in this module registered ahead of the classes derived
 * from it.
 */
#include "engine/ui/register.hpp"

#include "engine/core/reflection.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/key_presses.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_trigger.hpp"

namespace engine {

void registerUiTypes() {
    reflectEnum<CanvasRenderMode>({{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});
    // These numbers repeat the order of the enumerators in image.hpp; adding or moving one there
    // means updating this table too.
    reflectEnum<ImageType>({{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
    reflectEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    reflectEnum<TextAnchor>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                             {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                             {"LowerRight", 8}});
    reflectEnum<SelectableTransition>({{"None", 0}, {"ColorTint", 1}});
    reflectEnum<SliderDirection>({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    reflectEnum<ScrollMovement>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});

    // The second template argument names the base class.
    Reflection::registerClass<RectTransform, Component>("RectTransform");
    Reflection::registerClass<Canvas, Behaviour>("Canvas");
    Reflection::registerClass<CanvasGroup, Behaviour>("CanvasGroup");
    Reflection::registerClass<RectMask, Behaviour>("RectMask");
    Reflection::registerClass<Graphic, Behaviour>("Graphic");
    // Image::reflect lists only its own members; the colour and raycast flag are listed by
    // Graphic, its base here.
    Reflection::registerClass<Image, Graphic>("Image");
    Reflection::registerClass<Text, Graphic>("Text");
    Reflection::registerClass<Selectable, Behaviour>("Selectable");
    // Selectable has to stay the named base of both Button and Slider.
    Reflection::registerClass<Button, Selectable>("Button");
    Reflection::registerClass<Slider, Selectable>("Slider");
    Reflection::registerClass<ScrollRect, Behaviour>("ScrollRect");
    Reflection::registerClass<UiTrigger, Behaviour>("UiTrigger");
    // Given no base, since it is a plain class of static functions rather than a component.
    Reflection::registerClass<KeyPresses>("KeyPresses");
}

} // namespace engine

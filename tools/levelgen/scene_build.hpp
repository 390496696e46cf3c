#pragma once
// Building blocks of the generated scenes' user interface and props: rectangles in reference pixels
// (1280 × 720) from an anchor, images, outlined labels, chunky buttons bound to an operation,
// dimming panels, sound sources, plain nodes and solid shapes.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/value.hpp"
#include "engine/io/assets.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/text.hpp"

namespace engine {
class AudioSource;
class GameObject;
class Image;
class ParticleSystem;
} // namespace engine

namespace levelgen {

using namespace engine;

template <class T>
std::shared_ptr<T> asset(const std::string& path) {
    std::string err;
    auto a = std::dynamic_pointer_cast<T>(Assets::resolve(path, T::kAssetType, err));
    if (!a) throw std::runtime_error(err);
    return a;
}

Color rgb(unsigned hex, float a = 1);

struct Anchor {
    Vec2 min, max;
};
extern const Anchor kTopLeft, kTop, kTopRight, kCentre, kBottomLeft, kBottom, kBottomRight, kStretch;

inline constexpr unsigned kAccent = 0xff8a1a;   // the gameplay screen's accent
inline constexpr unsigned kPanel = 0x141c2c;

GameObject* rect(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, bool active = true);
Image* image(GameObject* g, unsigned colour, float alpha = 1, bool raycast = false);
Text* label(GameObject* parent, const std::string& name, const std::string& text, int size, const Anchor& a = kStretch,
            Vec2 pos = Vec2(0), Vec2 box = Vec2(0), TextAnchor align = TextAnchor::MiddleCenter, unsigned colour = 0xffffff);
// A chunky button of at least 96 × 96 reference pixels (48 dp on a phone). With a target, a click
// calls `method` (with `arg`) on the target's component `component`.
GameObject* button(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour,
                   const std::string& text, GameObject* target = nullptr, const char* component = nullptr,
                   const char* method = nullptr, Value arg = Value());
// Adds a click call to an existing button.
void onClick(GameObject* button, GameObject* target, const char* component, const char* method, Value arg = Value());
GameObject* panel(const std::string& name, GameObject* parent, const std::string& title, Vec2 size = Vec2(760, 520));
AudioSource* sound(GameObject* parent, const std::string& name, const std::string& clip, bool loop = false);
GameObject* node(const std::string& name, GameObject* parent, Vec3 pos = Vec3(0), bool active = true);
GameObject* solid(const std::string& name, GameObject* parent, Vec3 pos, Vec3 euler, Vec3 size, const std::string& mat,
                  const std::string& shape = "box", bool collider = true);
ParticleSystem* particles(GameObject* g, unsigned colour, float rate, bool playOnAwake = false);

} // namespace levelgen

/*
 * Makes the small pieces the scene builders are put together from, both interface elements and 3D
 * props. Interface pieces go through rect, which sets anchors, size and place; image, label and
 * button then add what is drawn or clicked, and panel combines them. Props go through node, with
 * solid adding mesh, material and collider. Nothing is kept between calls: new objects hang under
 * the parent passed in, and a path that asset cannot resolve ends the call with an exception.
 */
#include "tools/levelgen/scene_build.hpp"

#include <algorithm>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace levelgen {

// Takes 0xRRGGBB and scales the three bytes to 0..1, so 0xff8a1a gives about (1, 0.54, 0.10). Bits
// above the low 24 are ignored; alpha comes from its own argument.
Color rgb(unsigned hex, float a) {
    return Color(float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f, a);
}

// Anchors are fractions of the parent with y upward, so 1 is the top edge. Equal corners pin to a
// point; kStretch spans the whole parent.
const Anchor kTopLeft{{0, 1}, {0, 1}}, kTop{{0.5f, 1}, {0.5f, 1}}, kTopRight{{1, 1}, {1, 1}}, kCentre{{0.5f, 0.5f}, {0.5f, 0.5f}},
    kBottomLeft{{0, 0}, {0, 0}}, kBottom{{0.5f, 0}, {0.5f, 0}}, kBottomRight{{1, 0}, {1, 0}}, kStretch{{0, 0}, {1, 1}};

GameObject* rect(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, bool active) {
    GameObject* g = GameObject::create(name, &parent->transform());
    auto& rt = RectTransform::of(*g);
    rt.anchorMin = a.min;
    rt.anchorMax = a.max;
    // Size is added to the span between the anchors: it is the full size at a point anchor, while
    // zero under kStretch fills the parent.
    rt.sizeDelta = size;
    g->transform().setLocalPosition(Vec3(pos, 0));
    g->setActive(active);
    return g;
}

Image* image(GameObject* g, unsigned colour, float alpha, bool raycast) {
    auto* im = g->addComponent<Image>();
    im->color = rgb(colour, alpha);
    im->raycastTarget = raycast;
    return im;
}

Text* label(GameObject* parent, const std::string& name, const std::string& text, int size, const Anchor& a, Vec2 pos, Vec2 box,
            TextAnchor align, unsigned colour) {
    GameObject* g = rect(name, parent, a, pos, box);
    auto* t = g->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = true;
    t->outline = true;   // readable over any sky
    t->outlineWidth = 3;
    t->alignment = align;
    t->color = rgb(colour);
    // Text stays out of hit testing, so a tap on a caption goes to the button below it.
    t->raycastTarget = false;
    return t;
}

// Appends a call, so earlier ones stay and come first in the list. `b` must already carry a
// Button; a null component name is stored as an empty string.
void onClick(GameObject* b, GameObject* target, const char* component, const char* method, Value arg) {
    PersistentCall call;
    call.target = target;
    call.component = component ? component : "";
    call.method = method;
    call.arg = arg;
    b->getComponent<Button>()->onClick.calls.push_back(call);
}

GameObject* button(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour,
                   const std::string& text, GameObject* target, const char* component, const char* method, Value arg) {
    // Smaller requests grow to 96 on either axis, so lay neighbours out by the enlarged size.
    size = glm::max(size, Vec2(96));
    GameObject* g = rect(name, parent, a, pos, size);
    image(g, colour, 1, true);
    auto* b = g->addComponent<Button>();
    b->pressedColor = Color(0.7f, 0.7f, 0.7f, 1);
    if (target && method) onClick(g, target, component, method, arg);
    if (!text.empty()) {
        // One line that fits the button (bold capitals are about 0.8 of the size wide); a word is
        // never broken across lines.
        const float fit = (size.x - 20.0f) / (0.8f * float(text.size()));
        // For "GREAT!" on 300 × 100 the limits are 38 by height, 40 fixed and about 58 by width,
        // so 38 is used. The length counts bytes, so symbols outside ASCII shrink the text
        // further.
        label(g, "Label", text, int(std::min({size.y * 0.38f, 40.0f, fit})))->wrap = false;
    }
    return g;
}

// Returns the full-screen dimmer, switched off; content belongs in its "Box" child.
GameObject* panel(const std::string& name, GameObject* parent, const std::string& title, Vec2 size) {
    GameObject* p = rect(name, parent, kStretch, Vec2(0), Vec2(0), false);
    image(p, 0x000000, 0.55f, true);   // dims and blocks the game behind
    GameObject* box = rect("Box", p, kCentre, Vec2(0), size);
    image(box, kPanel, 0.96f);
    // Stretched across the top edge; centred 44 below it and 88 high, the band ends flush with the
    // box's top.
    GameObject* band = rect("Title", box, {{0, 1}, {1, 1}}, Vec2(0, -44), Vec2(0, 88));
    image(band, kAccent);
    label(band, "Text", title, 48);
    return p;
}

AudioSource* sound(GameObject* parent, const std::string& name, const std::string& clip, bool loop) {
    GameObject* g = GameObject::create(name, &parent->transform());
    auto* s = g->addComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = loop;
    s->setClip(asset<AudioClip>(clip));
    return s;
}

GameObject* node(const std::string& name, GameObject* parent, Vec3 pos, bool active) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->transform().setLocalPosition(pos);
    g->setActive(active);
    return g;
}

// `size` becomes the local scale, so children added later are scaled too. The collider is a box
// whatever the mesh shape.
GameObject* solid(const std::string& name, GameObject* parent, Vec3 pos, Vec3 euler, Vec3 size, const std::string& mat,
                  const std::string& shape, bool collider) {
    GameObject* g = node(name, parent, pos);
    g->transform().setLocalEulerAngles(euler);
    g->transform().setLocalScale(size);
    g->addComponent<MeshFilter>()->mesh = asset<Mesh>("Meshes/" + shape);
    g->addComponent<MeshRenderer>()->setSharedMaterial(asset<Material>(mat));
    if (collider) g->addComponent<BoxCollider>();
    return g;
}

ParticleSystem* particles(GameObject* g, unsigned colour, float rate, bool playOnAwake) {
    auto* ps = g->addComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->startColor = rgb(colour);
    ps->emissionRate = rate;
    ps->startLifetime = 0.8f;
    ps->startSpeed = 6;
    ps->startSize = 0.4f;
    // With a 0.8 s lifetime, a steady rate reaches this cap at about 375 particles a second.
    ps->maxParticles = 300;
    return ps;
}

} // namespace levelgen

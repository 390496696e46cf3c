/*
 * Builds a hero from coloured boxes and one sphere hung on a tree of joints, then gives the root a
 * looping idle clip. The joints are bare pivots and the visible parts are their children, so
 * turning a joint carries everything below it. The clip addresses joints by their path from the
 * root, such as "Hips/Chest/ArmL", so renaming or moving a joint means changing its track as well.
 */
#include "tools/levelgen/hero_builder.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace levelgen {

using namespace engine;

namespace {

// Colours are bare hex digits; the code that makes a part puts "Colors/" in front to form the
// material's name.
struct Look {
    const char* suit;    // Colors/RRGGBB of the suit
    const char* trim;    // belt, boots, gloves, emblem
    const char* skin;
    const char* cape;
};
// The same colours as the hero skins (game/content/garage_assets.cpp).
constexpr Look kLooks[kHeroCount] = {
    {"d81e2a", "ffc21a", "e8b08a", "ffc21a"},
    {"1a5ad8", "f4f4f4", "c88a64", "f4f4f4"},
    {"1e9a3a", "111111", "f0c8a0", "111111"},
    {"2a1a4a", "a87aff", "8a5a3c", "a87aff"},
    {"ff7a1a", "ffe04a", "d89a70", "d81e2a"},
};

GameObject* box(const std::string& name, GameObject* parent, Vec3 pos, Vec3 size, const char* colour) {
    return solid(name, parent, pos, Vec3(0), size, std::string("Colors/") + colour, "box", false);
}

GameObject* joint(const std::string& name, GameObject* parent, Vec3 pos) { return node(name, parent, pos); }

// Makes a track that moves one axis: 0 is x, 1 is y and anything else z. The other two curves are
// left without keys. Each pair is a time and a value.
AnimTrack swing(const std::string& path, AnimProperty p, int axis, std::vector<std::pair<float, float>> keys) {
    AnimTrack t;
    t.path = path;
    t.property = p;
    AnimationCurve c;
    for (auto [time, value] : keys) c.keys.push_back({time, value});
    (axis == 0 ? t.x : axis == 1 ? t.y : t.z) = c;
    return t;
}

} // namespace

GameObject* buildHeroFigure(int hero, GameObject* parent) {
    // Numbers past the table wrap round, so hero 7 wears look 2 though its object is still named
    // "Hero 7". The number must not be negative, as % would keep the sign.
    const Look& look = kLooks[hero % kHeroCount];
    GameObject* root = node("Hero " + std::to_string(hero), parent);
    // The Hips track starts and ends at this same height of 0.95, so change them together.
    GameObject* hips = joint("Hips", root, Vec3(0, 0.95f, 0));
    box("Pelvis", hips, Vec3(0, 0, 0), Vec3(0.42f, 0.2f, 0.24f), look.suit);
    box("Belt", hips, Vec3(0, 0.1f, 0), Vec3(0.44f, 0.07f, 0.26f), look.trim);
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "L" : "R";
        GameObject* leg = joint("Leg" + s, hips, Vec3(side * 0.12f, -0.06f, 0));
        // Parts overlap slightly so that no seam shows: the thigh runs from 0 down to -0.44 and
        // the shin from -0.42 to -0.82.
        box("Thigh", leg, Vec3(0, -0.22f, 0), Vec3(0.16f, 0.44f, 0.18f), look.suit);
        box("Shin", leg, Vec3(0, -0.62f, 0), Vec3(0.14f, 0.4f, 0.16f), look.suit);
        box("Boot", leg, Vec3(0, -0.86f, 0.04f), Vec3(0.16f, 0.14f, 0.26f), look.trim);
    }
    GameObject* chest = joint("Chest", hips, Vec3(0, 0.13f, 0));
    box("Torso", chest, Vec3(0, 0.28f, 0), Vec3(0.5f, 0.52f, 0.28f), look.suit);
    // The torso's front lies at z 0.14 and the emblem's at 0.155, so it stands out instead of
    // flickering in the same plane.
    box("Emblem", chest, Vec3(0, 0.34f, 0.145f), Vec3(0.2f, 0.16f, 0.02f), look.trim);
    GameObject* head = joint("Head", chest, Vec3(0, 0.6f, 0));
    box("Neck", head, Vec3(0, 0.02f, 0), Vec3(0.1f, 0.08f, 0.1f), look.skin);
    solid("Face", head, Vec3(0, 0.16f, 0), Vec3(0), Vec3(0.24f, 0.27f, 0.25f), std::string("Colors/") + look.skin, "sphere", false);
    box("Visor", head, Vec3(0, 0.19f, 0.1f), Vec3(0.22f, 0.06f, 0.06f), look.trim);
    box("Hood", head, Vec3(0, 0.26f, -0.02f), Vec3(0.25f, 0.08f, 0.24f), look.suit);
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "L" : "R";
        GameObject* arm = joint("Arm" + s, chest, Vec3(side * 0.31f, 0.48f, 0));
        // Tilts the arms away from the body: +8 degrees moves the right glove towards +x, -8 the
        // left one towards -x.
        arm->transform().setLocalEulerAngles(Vec3(0, 0, side * 8));
        box("UpperArm", arm, Vec3(0, -0.17f, 0), Vec3(0.13f, 0.34f, 0.14f), look.suit);
        box("ForeArm", arm, Vec3(0, -0.47f, 0.02f), Vec3(0.12f, 0.3f, 0.13f), look.suit);
        box("Glove", arm, Vec3(0, -0.66f, 0.03f), Vec3(0.13f, 0.1f, 0.14f), look.trim);
    }
    GameObject* cape = joint("Cape", chest, Vec3(0, 0.52f, -0.16f));
    // The cloth is 0.84 long and centred 0.42 below the joint, so its top edge sits on the pivot
    // and the hem swings.
    box("Cloth", cape, Vec3(0, -0.42f, 0), Vec3(0.52f, 0.84f, 0.03f), look.cape);

    // Idle: a slow breath, arms that sway with it, a glance to each side and a cape in the breeze.
    auto* anim = root->addComponent<Animator>();
    anim->ignoreTimeScale = true;
    AnimState idle;
    idle.name = "Idle";
    idle.clip.name = "Idle";
    idle.clip.loop = true;
    idle.clip.length = 4;
    // Each track ends at 4 on the value it had at 0, so the loop has no jump. The arms use the
    // same two angles in opposite phase, and the head holds each glance for one unit of time
    // between turns.
    idle.clip.tracks = {
        swing("Hips", AnimProperty::LocalPosition, 1, {{0, 0.95f}, {1, 0.975f}, {2, 0.95f}, {3, 0.975f}, {4, 0.95f}}),
        swing("Hips/Chest", AnimProperty::LocalRotation, 0, {{0, 0}, {1, -2.5f}, {2, 0}, {3, -2.5f}, {4, 0}}),
        swing("Hips/Chest/ArmL", AnimProperty::LocalRotation, 0, {{0, 4}, {1, -5}, {2, 4}, {3, -5}, {4, 4}}),
        swing("Hips/Chest/ArmR", AnimProperty::LocalRotation, 0, {{0, -5}, {1, 4}, {2, -5}, {3, 4}, {4, -5}}),
        swing("Hips/Chest/Head", AnimProperty::LocalRotation, 1, {{0, 0}, {0.8f, 18}, {1.8f, 18}, {2.4f, -14}, {3.4f, -14}, {4, 0}}),
        swing("Hips/Chest/Cape", AnimProperty::LocalRotation, 0, {{0, -8}, {0.7f, -16}, {1.6f, -6}, {2.5f, -18}, {3.3f, -9}, {4, -8}}),
    };
    anim->states.push_back(idle);
    return root;
}

} // namespace levelgen

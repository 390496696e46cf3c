// Every standing prop of every generated level stands on something: under the middle of its base,
// within a few centimetres, lies a solid part of the level (the road, a deck, another prop of a
// stack) or the ground. A crate, a post or a tower over the air beside an elevated road fails.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <nlohmann/json.hpp>

#include "content_test_support.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// How far below a base the surface it stands on may lie.
constexpr float kGap = 0.04f;

// The props that stand: by name (a trailing number ignored) or by the name of the group they belong to.
const std::set<std::string> kStanding = {"Pole", "Post", "Mast", "Leg", "Tower", "Stand", "Trunk", "Flag", "SignPost", "ParkingWall"};

std::string stem(const std::string& name) {
    size_t n = name.size();
    while (n > 0 && (std::isdigit(static_cast<unsigned char>(name[n - 1])) || name[n - 1] == ' ')) --n;
    return name.substr(0, n);
}

struct Solid {
    glm::mat4 toLocal;
    Bounds box;
};

Bounds boundsOf(const GameObject& g) {
    auto* mf = g.getComponent<MeshFilter>();
    return mf && mf->mesh ? mf->mesh->bounds() : Bounds{};
}

bool isStanding(const GameObject& g) {
    if (g.compareTag("Board")) return true;   // a stack of boards: each on the one below
    const std::string s = stem(g.name());
    if (s == "Whole") {   // the whole crate, while it is not broken
        const Transform* p = g.transform().parent();
        return p && stem(p->gameObject().name()) == "woodBox";
    }
    return kStanding.count(s) > 0;
}

// What every standing prop of the level `root` stands on; "" when each finds something.
std::string floatingProps(GameObject& root) {
    std::vector<Solid> solids;
    std::vector<GameObject*> props;
    root.visit([&](GameObject& g) {
        if (!g.getComponent<MeshRenderer>() || !g.getComponent<MeshFilter>()) return false;
        Bounds b = boundsOf(g);
        // A flat piece (the ground plane) is solid a metre down.
        if (b.max.y - b.min.y < 1e-3f) b.min.y -= 1.0f / std::max(g.transform().lossyScale().y, 1e-3f);
        solids.push_back({glm::inverse(g.transform().localToWorldMatrix()), b});
        if (isStanding(g)) props.push_back(&g);
        return false;
    });
    std::string out;
    int floating = 0;
    for (GameObject* g : props) {
        const Bounds b = boundsOf(*g);
        const glm::mat4 m = g->transform().localToWorldMatrix();
        Vec3 lo(1e9f), hi(-1e9f);
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner(c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z);
            const Vec3 w = Vec3(m * glm::vec4(corner, 1));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        const Vec3 below((lo.x + hi.x) * 0.5f, lo.y - kGap, (lo.z + hi.z) * 0.5f);
        const bool held = std::any_of(solids.begin(), solids.end(), [&](const Solid& s) {
            const Vec3 p = Vec3(s.toLocal * glm::vec4(below, 1));
            const float e = 1e-4f;
            return p.x >= s.box.min.x - e && p.x <= s.box.max.x + e && p.y >= s.box.min.y - e && p.y <= s.box.max.y + e &&
                   p.z >= s.box.min.z - e && p.z <= s.box.max.z + e;
        });
        if (held) continue;
        if (++floating <= 5) out += "\n  " + g->path() + " (base at " + std::to_string(lo.y) + ")";
    }
    if (floating > 5) out += "\n  ... " + std::to_string(floating - 5) + " more";
    return out;
}

class PropFooting : public contenttest::ContentTest {};

TEST_F(PropFooting, EveryStandingPropOfEveryLevelStandsOnSomething) {
    Resources::setRoot(SKYRAMP_CONTENT_OUT);
    int levels = 0;
    for (int mode = 0; mode < 5; ++mode) {
        std::ifstream in(std::string(SKYRAMP_CONTENT_OUT) + "/levels-" + std::to_string(mode) + ".json");
        ASSERT_TRUE(in) << mode;
        const nlohmann::json manifest = nlohmann::json::parse(in);
        for (const auto& l : manifest["levels"]) {
            fs::path file = l["file"].get<std::string>();
            if (file.is_relative()) file = fs::path(SKYRAMP_CONTENT_OUT) / file;
            SCOPED_TRACE(file.string());
            const SceneParseResult parsed = parseSceneFile(file.string());
            ASSERT_TRUE(parsed.data) << parsed.error;
            std::string err;
            GameObject* root = buildPrefab(*parsed.data, staging, err);
            ASSERT_NE(root, nullptr) << err;
            EXPECT_EQ(floatingProps(*root), "") << "level " << l["number"].get<int>() << ": props over nothing";
            destroyImmediate(root);
            ++levels;
        }
    }
    EXPECT_EQ(levels, 50);
}

// The check itself: a crate on a deck passes, the same crate a metre up or beside the deck fails.
TEST_F(PropFooting, TheCheckSeesACrateOverNothing) {
    struct Case {
        const char* name;
        Vec3 crate;
        bool floats;
    };
    const Case cases[] = {{"on the deck", {0, 0.8f, 0}, false},
                          {"a metre up", {0, 1.8f, 0}, true},
                          {"beside the deck", {8, 0.8f, 0}, true},
                          {"sunk a little into the deck", {0, 0.75f, 0}, false}};
    std::string err;
    auto box = std::dynamic_pointer_cast<Mesh>(Assets::resolve("Meshes/box", Mesh::kAssetType, err));
    ASSERT_TRUE(box) << err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* level = GameObject::create("Level", staging);
        auto piece = [&](const char* name, GameObject* parent, Vec3 at, Vec3 size) {
            GameObject* g = GameObject::create(name, &parent->transform());
            g->transform().setPosition(at);
            g->transform().setLocalScale(size);
            g->addComponent<MeshFilter>()->mesh = box;
            g->addComponent<MeshRenderer>();
            return g;
        };
        piece("Deck", level, Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
        GameObject* crate = GameObject::create("woodBox", &level->transform());
        piece("Whole", crate, c.crate, Vec3(1.6f));
        EXPECT_EQ(!floatingProps(*level).empty(), c.floats);
        destroyImmediate(level);
    }
}

} // namespace

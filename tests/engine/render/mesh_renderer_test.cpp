// The material sharing rule of mesh renderers, and what the render world lists.
#include "engine/render/mesh_renderer.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_world.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::steps;

namespace {

// Builds an object with a box mesh and one material in slot 0. The material is taken by value and
// moved into the slot, so the caller keeps its own reference, and two renderers given the same
// pointer share one Material.
MeshRenderer* renderer(const char* name, std::shared_ptr<Material> m) {
    auto* go = GameObject::create(name);
    go->addComponent<MeshFilter>()->mesh = Mesh::box();
    auto* r = go->addComponent<MeshRenderer>();
    r->sharedMaterials = {std::move(m)};
    return r;
}

TEST(MeshRendererMaterials, MaterialGivesThisRendererItsOwnCopyOnce) {
    Engine eng;
    auto paint = std::make_shared<Material>("Lit", "paint");
    // Set so that the empty path checked on the copy below shows it was cleared, not just never
    // filled in.
    paint->path = "Materials/paint";
    MeshRenderer* a = renderer("LightA", paint);
    MeshRenderer* b = renderer("LightB", paint);
    EXPECT_FALSE(a->ownsMaterial(0));

    // This is not a plain read. The first call clones the material in slot 0 and stores the clone
    // there, so calling it only to look at the material already ends the sharing.
    auto mine = a->material();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, paint);
    EXPECT_EQ(mine->name, "paint (Instance)");
    EXPECT_TRUE(mine->path.empty());
    EXPECT_EQ(a->sharedMaterial(), mine);   // what it draws with now
    EXPECT_EQ(a->material(), mine);         // later calls: the same copy
    EXPECT_TRUE(a->ownsMaterial(0));
    // The write must reach only the copy: paint keeps its black emission, and b still points at
    // paint.
    mine->setColor("_EmissionColor", Color(1, 0, 0));
    EXPECT_EQ(paint->getColor("_EmissionColor"), Color::black());
    EXPECT_EQ(b->sharedMaterial(), paint);

    // Through the shared material, every holder changes together.
    paint->setColor(Color(0, 1, 0));
    EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 1, 0));
    EXPECT_EQ(mine->color(), Color::white());   // the copy was taken before

    // Assigning puts the given material back, shared; the next write copies anew.
    a->setSharedMaterial(paint);
    EXPECT_FALSE(a->ownsMaterial(0));
    // Because the slot is shared again, this call clones paint afresh. The result is green,
    // paint's present colour, whereas the first copy stayed white.
    auto again = a->material();
    EXPECT_NE(again, mine);
    EXPECT_NE(again, paint);
    EXPECT_EQ(again->color(), Color(0, 1, 0));
}

// Ownership is tracked per slot, so one slot can go back to being shared while its neighbour keeps
// its private copy.
TEST(MeshRendererMaterials, MaterialsCopiesEverySlotAndAnEmptyRendererGetsADefault) {
    Engine eng;
    auto body = std::make_shared<Material>("Lit", "body"), glass = std::make_shared<Material>("Unlit", "glass");
    MeshRenderer* r = renderer("Car", body);
    r->sharedMaterials.push_back(glass);
    auto own = r->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0]->name, "body (Instance)");
    EXPECT_EQ(own[1]->name, "glass (Instance)");
    EXPECT_EQ(own[1]->shader(), "Unlit");
    // materials() has already copied slot 0, so material() returns that copy and does not make
    // another.
    EXPECT_EQ(r->material(), own[0]);
    EXPECT_TRUE(r->ownsMaterial(1));

    // Writing the list directly (a scene file, a content tool) also counts as assigning.
    r->sharedMaterials[1] = glass;
    // The assignment above went through no renderer method, so ownsMaterial() has to judge by what
    // the slot holds now, not by the fact that a copy was once made.
    EXPECT_FALSE(r->ownsMaterial(1));
    EXPECT_TRUE(r->ownsMaterial(0));

    auto* bare = GameObject::create("Bare")->addComponent<MeshRenderer>();
    auto def = bare->material();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->shader(), "Lit");
    // The default "Lit" material was stored in the list, turning an empty list into one slot.
    EXPECT_EQ(bare->sharedMaterials.size(), 1u);
}

TEST(MeshRendererMaterials, ACopiedObjectMakesItsOwnCopyToo) {
    Engine eng;
    registerRenderTypes();
    auto paint = std::make_shared<Material>("Lit", "paint");
    MeshRenderer* original = renderer("Sign", paint);
    auto originalCopy = original->material();
    originalCopy->setColor(Color(1, 0, 0));
    GameObject* clone = instantiate(original->gameObject());
    auto* cr = clone->getComponent<MeshRenderer>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(clone->getComponent<MeshFilter>()->mesh, original->getComponent<MeshFilter>()->mesh);
    // Instantiating copies the pointer in the slot but not the ownership. If the new renderer
    // counted as owner, its material() would return the original's copy, and painting it blue
    // would recolour the original too.
    EXPECT_EQ(cr->sharedMaterial(), originalCopy);   // drawn alike at first
    EXPECT_FALSE(cr->ownsMaterial(0));
    cr->material()->setColor(Color(0, 0, 1));
    EXPECT_EQ(originalCopy->color(), Color(1, 0, 0));
    // The original still owns its copy, so the clone's write has not made it copy again.
    EXPECT_EQ(original->material(), originalCopy);
}

TEST(RenderWorld, ListsWhatIsEnabledInEnableOrder) {
    Engine eng;
    auto mat = std::make_shared<Material>();
    MeshRenderer* a = renderer("A", mat);
    MeshRenderer* b = renderer("B", mat);
    auto& w = RenderWorld::current();
    EXPECT_EQ(w.renderers(), (std::vector<MeshRenderer*>{a, b}));
    a->gameObject().setActive(false);
    EXPECT_EQ(w.renderers(), (std::vector<MeshRenderer*>{b}));
    a->gameObject().setActive(true);
    // Being enabled again counts as new: a leaves the list {a, b} and returns at the end, giving
    // {b, a}.
    EXPECT_EQ(w.renderers(), (std::vector<MeshRenderer*>{b, a}));
    b->setEnabled(false);
    EXPECT_EQ(w.renderers(), (std::vector<MeshRenderer*>{a}));
    // b is already disabled, so once a is gone the list must be empty.
    destroy(&a->gameObject());
    steps(eng, 1);
    EXPECT_TRUE(w.renderers().empty());
}

} // namespace

// The vocabulary attaches registered behaviours with their fields and leaves out the ones not
// registered yet, noting them.
#include <algorithm>

#include "content_test_support.hpp"
#include "engine/core/behaviour.hpp"
#include "tools/levelgen/vocabulary.hpp"

using namespace levelgen;
using namespace engine;

namespace {

// Stands in for the spinning-scenery behaviour when the game has not registered its own.
struct SpinStandIn : Behaviour {
    float var = 1;
    static void reflect(TypeInfo<SpinStandIn>& t) { t.field("var", &SpinStandIn::var); }
};

using Vocabulary = contenttest::ContentTest;

TEST_F(Vocabulary, AttachesRegisteredBehavioursWithTheirFields) {
    if (!Reflection::find("Rotation2")) Reflection::registerClass<SpinStandIn, Behaviour>("Rotation2");
    GameObject* fan = GameObject::create("Fan", staging);
    attachItem(*fan, "spin", {{"Rotation2", "var", Value(0.3)}});
    Component* c = fan->getComponent("Rotation2");
    ASSERT_NE(c, nullptr);
    Value v;
    std::string err;
    ASSERT_TRUE(getFieldPath(*Reflection::find("Rotation2"), static_cast<Object*>(c), "var", v, err)) << err;
    EXPECT_FLOAT_EQ(float(v.asFloat()), 0.3f);

    GameObject* other = GameObject::create("Other", staging);
    EXPECT_THROW(attachItem(*other, "spin", {{"Rotation2", "nosuchfield", Value(1)}}), std::runtime_error);
    EXPECT_THROW(attachItem(*other, "teleporter"), std::logic_error);
}

TEST_F(Vocabulary, LeavesOutWhatIsNotRegisteredAndSaysSo) {
    // A class name nothing registers: the item is made without it.
    const char* missing = nullptr;
    for (const VocabularyEntry& e : vocabulary())
        if (!Reflection::find(e.component)) {
            missing = e.item;
            break;
        }
    if (!missing) GTEST_SKIP() << "every behaviour of the vocabulary is registered";
    GameObject* g = GameObject::create("Thing", staging);
    const size_t before = g->components().size();
    EXPECT_NO_THROW(attachItem(*g, missing, {{"SomeComponent", "someField", Value(1)}}));
    EXPECT_EQ(g->components().size(), before) << missing;
    const auto& skipped = skippedComponents();
    bool noted = false;
    for (const VocabularyEntry& e : vocabulary())
        if (std::string(e.item) == missing && !Reflection::find(e.component))
            noted |= std::find(skipped.begin(), skipped.end(), e.component) != skipped.end();
    EXPECT_TRUE(noted);
}

} // namespace

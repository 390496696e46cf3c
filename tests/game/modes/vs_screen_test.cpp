// The versus screen as generated: twenty draws a tenth of a second apart, ending on one of the three
// drawn names with the matching opponent index, and the next button only after the last draw.
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/common/scene_names.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::PVPModeLoading;

TEST_F(GameplayTest, TheVersusDrawEndsOnOneOfThreeNamesAndOnlyThenOffersTheNextButton) {
    for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        resetRunFlags();
        Random::seed(seed);
        SceneManager::loadScene(game::Scenes::kVsScreen);
        frames(2);
        auto* pvp = GameObject::findObjectOfType<PVPModeLoading>();
        ASSERT_NE(pvp, nullptr);
        EXPECT_TRUE(DataStorage::MultiPlayerMode);
        EXPECT_EQ(DataStorage::Current_Mode(), 5);
        int last = pvp->Counter, guard = 0;
        while (pvp->Counter < PVPModeLoading::kDraws) {
            EXPECT_FALSE(pvp->NextButton->activeSelf()) << "after " << pvp->Counter << " draws";
            EXPECT_FALSE(pvp->VsImage->activeSelf());
            frames(1);
            ASSERT_LE(pvp->Counter - last, 1) << "one draw at a time";
            last = pvp->Counter;
            ASSERT_LT(++guard, 300) << "the draws stalled";
        }
        frames(7);   // the step after the twentieth draw shows the button
        EXPECT_TRUE(pvp->NextButton->activeSelf());
        EXPECT_TRUE(pvp->VsImage->activeSelf());
        frames(30);
        EXPECT_EQ(pvp->Counter, PVPModeLoading::kDraws) << "the draw stops at twenty";
        const std::string name = pvp->OpponentName->text;
        EXPECT_TRUE(name == "Sophia" || name == "William" || name == "Mia") << name;
        ASSERT_GE(PVPModeLoading::OpponentIndex, 0);
        ASSERT_LT(PVPModeLoading::OpponentIndex, 3);
        EXPECT_EQ(pvp->OpponentsNames[size_t(PVPModeLoading::OpponentIndex)], name);
        EXPECT_EQ(DataStorage::OpponentName, name);
        EXPECT_EQ(pvp->OpponentAvatarImage->sprite, pvp->AvatarSprites[size_t(PVPModeLoading::OpponentIndex)]);
    }
}

} // namespace gptest

#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

// The generated scene carries one controller, reachable before and after the run starts.
TEST_F(GameplayTest, GamePlaySceneHasOneController) {
    startRun(2, 20, 0);
    ASSERT_EQ(SceneManager::activeSceneName(), "GamePlay");
    ASSERT_NE(ms(), nullptr);
    EXPECT_EQ(GameObject::findObjectsOfType<MainScript>(true).size(), 1u);
}

} // namespace gptest

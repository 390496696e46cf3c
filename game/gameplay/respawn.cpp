// (being written) respawn
#include "game/gameplay/main_script.hpp"

namespace game {

void MainScript::ReSpawnByVideo() {}
Routine MainScript::carCrashFun() { co_return; }
void MainScript::ReSpawnAfterVideo() {}
void MainScript::RespawnWatchVideoClose() {}
void MainScript::ReSpawnAfterRewardVideo() {}
void MainScript::GpRespawnBtn() {}
void MainScript::placeAtRespawnPoint() {}
void MainScript::TimeRewardedPanel() {}
void MainScript::GetMoreTime() {}
void MainScript::WatchVideoClose() {}
void MainScript::ReHealthByVideo() {}
void MainScript::ReHealthAfterVideo() {}
void MainScript::ReHealthWatchVideoClose() {}
Routine MainScript::waitForSound(bool value, float t) { co_return; }
void MainScript::hideWatchVideoScreen() {}
void MainScript::hideHealthVideo() {}
void MainScript::hideRateUsScreen() {}
void MainScript::reflectRespawn(TypeInfo<MainScript>& t) {}

} // namespace game

#pragma once
// The secret mode's countdown: fifteen minutes of play open the stunt mode. One timer lives for the
// whole run (made by the bootstrap, kept across scene loads); it counts game time while a screen has
// turned it on, writes "mm:ss" into the labels of the mode, world and level selection screens and
// the gameplay scene, and opens the mode when it runs out on one of those four. What is left is
// stored under "SecretTime" when the game quits or goes to the background.
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Text;
}

namespace game {

using namespace engine;

class SecretTimer : public Behaviour {
public:
    static constexpr float kCountdownSeconds = 900;
    static constexpr const char* kRewardModeKey = "RewardMode";   // 1 once the secret mode is open
    static constexpr const char* kSecretTimeKey = "SecretTime";   // seconds left, float

    static Ref<SecretTimer> Instance;
    // Shows the opened secret mode on the screen that is up (the mode selection installs it).
    static void (*showUnlock)();

    float TotalTime = kCountdownSeconds;
    float GameTime = 0;
    float RemainingTime = kCountdownSeconds;
    bool Timer = false;
    std::string timeFormat;
    std::vector<Ref<Text>> UpdateTimeText;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onApplicationQuit() override;
    void onApplicationPause(bool paused) override;

    // Each adds the countdown labels of the screen that is up; the mode selection's also turns
    // counting on.
    void EnableSecretTimer();
    void EnableSecretTimerLevel();
    void EnableSecretTimerEnv();
    void EnableSecretTimerGameplay();
    void UnlockNow();

    void addLabel(Text* label);
    // The countdown as the labels show it: whole minutes and seconds, each two digits ("14:05");
    // nothing left reads 00:00.
    static std::string format(float remaining);
    // The scenes where the countdown is shown and may open the mode.
    static bool shownIn(const std::string& scene);
    // Opens the stunt mode (availability 1, its counter at its first level) unless it is open;
    // true when it was opened now.
    static bool openSecretMode();
    // What is left in this run's count, as it would be stored.
    float left() const { return TotalTime - GameTime; }

    static void reflect(TypeInfo<SecretTimer>& t);

private:
    void addScreenLabels();
    void writeLabels();
    void store();
};

// A countdown display on a screen: binds its text to the run's timer when shown, so the text is
// right from the first frame. The display object itself is the screen's to show or hide.
class SecretTimerLabel : public Behaviour {
public:
    Ref<Text> label;
    bool hideWhenOpen = false;   // for a display the screen does not hide itself once the mode is open

    // Hides the displays of the active scene that hide once the mode is open.
    static void hideOpened();

    void onEnable() override;
    static void reflect(TypeInfo<SecretTimerLabel>& t);
};

} // namespace game

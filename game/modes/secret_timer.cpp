#include "game/modes/secret_timer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/prefs/preference_store.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/modes/time_system.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {

float storedSecondsLeft() {
    PreferenceStore* s = PreferenceStore::current();
    return s ? s->getFloat(SecretTimer::kSecretTimeKey, SecretTimer::kCountdownSeconds) : SecretTimer::kCountdownSeconds;
}

void storeSecondsLeft(float seconds) {
    if (PreferenceStore* s = PreferenceStore::current()) s->setFloat(SecretTimer::kSecretTimeKey, seconds);
}

bool secretModeOpen() { return DataStorage::getInt(SecretTimer::kRewardModeKey) == 1; }

} // namespace

Ref<SecretTimer> SecretTimer::Instance;
void (*SecretTimer::showUnlock)() = nullptr;

void SecretTimer::awake() {
    if (Instance && Instance.get() != this) {
        destroy(&gameObject());
        return;
    }
    Instance = this;
    dontDestroyOnLoad(&gameObject());
    if (!DataStorage::hasKey(kRewardModeKey)) DataStorage::setInt(kRewardModeKey, 0);
    if (DataStorage::hasKey(kSecretTimeKey)) {
        const float stored = storedSecondsLeft();
        // A value no countdown can have (hand-edited or damaged data) would never run out or would
        // show nonsense: count the whole length again, and say so.
        if (!std::isfinite(stored) || stored > kCountdownSeconds) {
            Log::error("SecretTimer: the stored \"SecretTime\" " + std::to_string(stored) + " is not 0.." +
                       std::to_string(int(kCountdownSeconds)) + " seconds; counting from " +
                       std::to_string(int(kCountdownSeconds)));
            TotalTime = kCountdownSeconds;
        } else {
            TotalTime = stored;
        }
    } else {
        storeSecondsLeft(kCountdownSeconds);
        TotalTime = kCountdownSeconds;
    }
    RemainingTime = TotalTime;
    timeFormat = format(RemainingTime);
}

void SecretTimer::start() {
    // Nothing left to count once the mode is open.
    if (Instance.get() == this && secretModeOpen()) destroy(&gameObject());
}

void SecretTimer::onDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void SecretTimer::update() {
    if (!Timer || secretModeOpen()) return;
    GameTime += Time::deltaTime();
    if (!shownIn(SceneManager::activeSceneName())) return;
    RemainingTime = TotalTime - GameTime;
    if (RemainingTime <= 0) {
        DataStorage::setInt(kRewardModeKey, 1);
        Timer = false;
        invoke("UnlockNow", 0.1f);
        writeLabels();
        return;
    }
    timeFormat = format(RemainingTime);
    writeLabels();
}

void SecretTimer::store() {
    // What this run counted, wherever it was counted: the time spent in the garages is play time too.
    storeSecondsLeft(std::max(left(), 0.0f));
}

void SecretTimer::onApplicationQuit() {
    if (!Timer) return;
    store();
    Timer = false;
}

void SecretTimer::onApplicationPause(bool paused) {
    // A phone may end a game in the background without telling it: keep what was counted so far.
    if (paused && Timer) store();
}

bool SecretTimer::shownIn(const std::string& scene) {
    return scene == Scenes::kModeSelection || scene == Scenes::kEnvSelection || scene == Scenes::kLevelSelection ||
           scene == Scenes::kGamePlay;
}

std::string SecretTimer::format(float remaining) {
    // The same "mm:ss" as every other clock of the game: unpadded seconds read as a cut-off time
    // ("15:0", "14:5" for 14:05). An overrun never shows as a negative count.
    return TimeSystem::format(remaining > 0 ? remaining : 0);
}

bool SecretTimer::openSecretMode() {
    if (DataStorage::Mode4Availability() == 1) return false;
    DataStorage::Mode4Availability(1);
    DataStorage::SetHowMuchLevelsUnlocked_Stunt(Levels::firstOf(Mode::Stunt));
    return true;
}

void SecretTimer::addLabel(Text* label) {
    if (!label) return;
    UpdateTimeText.erase(std::remove_if(UpdateTimeText.begin(), UpdateTimeText.end(), [](const Ref<Text>& t) { return !t; }),
                         UpdateTimeText.end());
    for (const Ref<Text>& t : UpdateTimeText)
        if (t.get() == label) return;
    UpdateTimeText.push_back(label);
}

void SecretTimer::addScreenLabels() {
    for (SecretTimerLabel* l : GameObject::findObjectsOfType<SecretTimerLabel>(true))
        if (l->gameObject().scene() == &SceneManager::activeScene()) addLabel(l->label.get());
}

void SecretTimer::writeLabels() {
    for (const Ref<Text>& t : UpdateTimeText)
        if (t && t->gameObject().activeInHierarchy()) t->text = timeFormat;
}

void SecretTimer::EnableSecretTimer() {
    addScreenLabels();
    Timer = true;
}

void SecretTimer::EnableSecretTimerLevel() { addScreenLabels(); }
void SecretTimer::EnableSecretTimerEnv() { addScreenLabels(); }
void SecretTimer::EnableSecretTimerGameplay() { addScreenLabels(); }

void SecretTimer::UnlockNow() {
    // The screen that shows the opened mode does the opening too; elsewhere the mode opens here and
    // the mode selection shows it on the next visit.
    if (showUnlock) showUnlock();
    else openSecretMode();
    SecretTimerLabel::hideOpened();
}

void SecretTimer::reflect(TypeInfo<SecretTimer>& t) {
    using S = SecretTimer;
    t.staticField("Instance", &S::Instance);
    t.field("TotalTime", &S::TotalTime)
        .field("GameTime", &S::GameTime)
        .field("RemainingTime", &S::RemainingTime)
        .field("Timer", &S::Timer)
        .field("timeFormat", &S::timeFormat)
        .field("UpdateTimeText", &S::UpdateTimeText)
        .method("EnableSecretTimer", &S::EnableSecretTimer)
        .method("EnableSecretTimerLevel", &S::EnableSecretTimerLevel)
        .method("EnableSecretTimerEnv", &S::EnableSecretTimerEnv)
        .method("EnableSecretTimerGameplay", &S::EnableSecretTimerGameplay)
        .method("UnlockNow", &S::UnlockNow);
}

// ---- SecretTimerLabel ----

void SecretTimerLabel::onEnable() {
    if (hideWhenOpen && secretModeOpen()) {
        gameObject().setActive(false);
        return;
    }
    if (!label) label = getComponentInChildren<Text>(true);
    if (!label) return;
    if (SecretTimer* timer = SecretTimer::Instance.get()) {
        timer->addLabel(label.get());
        label->text = timer->Timer ? timer->timeFormat : SecretTimer::format(timer->left());
    } else {
        label->text = SecretTimer::format(storedSecondsLeft());
    }
}

void SecretTimerLabel::hideOpened() {
    for (SecretTimerLabel* l : GameObject::findObjectsOfType<SecretTimerLabel>())
        if (l->hideWhenOpen) l->gameObject().setActive(false);
}

void SecretTimerLabel::reflect(TypeInfo<SecretTimerLabel>& t) {
    t.field("label", &SecretTimerLabel::label).field("hideWhenOpen", &SecretTimerLabel::hideWhenOpen);
}

} // namespace game

/*
 * Builds the row of levels for the stored mode and handles the taps on it. At start the mode's
 * saved counter becomes level_range, the highest open level, and the row's scroll position, locks,
 * glows and stars are all set from that one number. A tap stores the level and then goes on to a
 * garage scene, asks for a rewarded video, or shows the locked dialog, depending on how far past
 * level_range it lies. A finished video raises level_range by one and updates only the entries
 * around it. Levels are absolute numbers throughout, so they index the scene lists directly.
 */
#include "game/menus/level_selection/level_selection.hpp"

#include "engine/anim/tween.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/plugins_initialization.hpp"

namespace game {

namespace {

constexpr float kPopScale = 1.1f;
constexpr float kPopTime = 1.0f;

// Looks up a scene entry with a bounds check. An index outside the list gives null, which the
// callers treat as nothing to do, so a list that is too short costs a visual and not a crash. The
// sign is tested before the cast because -1 as size_t would be a huge index.
template <class T>
T* entry(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)].get() : nullptr;
}

void showEntry(const std::vector<Ref<GameObject>>& list, int i, bool on) {
    if (GameObject* g = entry(list, i)) g->setActive(on);
}

// Changes x and y only; the z scale is read first and passed back unchanged. Null is accepted, so
// results of entry can be handed in directly.
void pop(GameObject* g, float to) {
    if (!g) return;
    const float z = g->transform().localScale().z;
    Tween::scale(g, Vec3(to, to, z), kPopTime).setEase(Ease::OutElastic);
}

// The world a level of modes 2 … 4 is played in; -1 for the others (they keep the stored world).
int worldOfLevel(int level) {
    switch (Levels::modeOf(level)) {
    case Mode::Jungle: return World::Jungle;
    case Mode::Stunt: return World::Stunt;
    case Mode::SciFi: return World::SciFi;
    default: return -1;
    }
}

// Used wherever a level needs the track pack and it is not loaded. With no pack service present,
// the only trace is the log line.
void packError() {
    if (BundlesRetriever* b = BundlesRetriever::Instance()) b->ShowError();
    else Log::warning("LevelSelection: the track pack is not loaded and there is no pack service to fetch it");
}

} // namespace

Ref<LevelSelection> LevelSelection::instance;

// On this screen only 20 … 23 count as installed: 24 waits for the pack here.
bool LevelSelection::builtIn(int level) { return level >= ConstantValues::LowerBoundary && level < ConstantValues::UpperBoundary; }

void LevelSelection::awake() { instance = this; }

void LevelSelection::onDestroy() {
    // Clears the shared reference only if it still points here, so a screen that has registered
    // itself since then is not wiped by the old one going away.
    if (instance.get() == this) instance.reset();
}

void LevelSelection::onEnable() {
    Log::info("Current level " + std::to_string(DataStorage::current_level()));
    // Exactly one driver button shows at a time, picked by the SuperHeroMode flag that also
    // decides the garage scene in goToGarage.
    show(StuntDriverBtn, DataStorage::SuperHeroMode);
    show(SuperDriverBtn, !DataStorage::SuperHeroMode);
    // A stored level past the last derby level is pulled back to that level. The two members set
    // here are overwritten by buildRow when it runs, which takes them from the mode's counter.
    if (DataStorage::current_level() >= Levels::kDerbyLast + 1) {
        DataStorage::current_level(Levels::kDerbyLast);
        level_range = current_level = Levels::kDerbyLast;
    }
}

void LevelSelection::start() {
    Device::setKeepScreenOn(true);
    const int mode = DataStorage::Current_Mode();
    for (const Ref<GameObject>& v : LevelsView) show(v, false);
    // Track modes use their own number as the view index; the derby has a fixed index instead.
    const int view = mode == Mode::Derby ? kDerbyView : mode;
    if (GameObject* v = entry(LevelsView, view)) {
        v->setActive(true);
        Transform* t = &v->transform();
        // Steps down through first children three times to reach the scrolled row. If the chain
        // ends early, t becomes null and scrollContent stays empty, in which case buildRow skips
        // the scrolling but still sets the entries.
        for (int depth = 0; depth < 3 && t; ++depth) t = t->childCount() > 0 ? t->child(0) : nullptr;
        scrollContent = t ? t->gameObject().getComponent<RectTransform>() : nullptr;
    }
    if (Mode::isTrack(mode) || mode == Mode::Derby) buildRow(mode);
    showSecretEntry();
}

void LevelSelection::buildRow(int mode) {
    const int base = Levels::firstOf(mode), last = Levels::lastOf(mode);
    // Runs once for the derby: the flag records that its counter has been given a starting value.
    // Without the flag, each visit would put the derby's progress back to its first level.
    if (mode == Mode::Derby && DataStorage::Mode7Availability() != 1) {
        DataStorage::Mode7Availability(1);
        DataStorage::setLevelCounter(Mode::Derby, Levels::kDerbyFirst);
    }
    const int counter = DataStorage::levelCounter(mode);
    // A counter one past the row means every level is done, so the last one is highlighted. In a
    // row of levels 0 to 9, a counter of 10 gives 9; a counter of 11 gives 10, which the range
    // check below rejects.
    level_range = counter > last ? counter - 1 : counter;
    if (level_range < base || level_range > last) {
        // A counter outside its own mode's levels (a damaged store): the row starts at its first level
        // rather than offering a level of another mode.
        Log::warning("LevelSelection: the level counter of mode " + std::to_string(mode) + " is " + std::to_string(counter) +
                     ", outside its levels " + std::to_string(base) + " to " + std::to_string(last) + "; showing level " +
                     std::to_string(base) + " as the highest open one");
        level_range = base;
    }
    current_level = level_range;

    if (RectTransform* content = scrollContent.get()) {
        // The ramp mode scrolls toward the furthest level reached; the other rows bring the highest
        // open level into view.
        const int steps = mode == Mode::Ramp ? DataStorage::Level() : level_range - base;
        if (mode == Mode::Ramp) {
            previousObj = entry(levelBtns, level_range);
            content->transform().setLocalPosition(Vec3(kRowOrigin, 0, 0));
        }
        // The row moves left as the level rises. Three steps give 576.5889 - 3 * 290 = -293.4111.
        content->setAnchoredPosition(Vec2(kRowOrigin - kRowStep * float(steps), 0));
    }

    // Sorts the row around level_range. With level_range 3 in levels 0 to 9, levels 0 to 2 get
    // stars, 3 glows, 4 is unlocked with its reward marker, and 5 to 9 are locked. When
    // level_range is the last level, no entry matches the marker case and no video is offered.
    for (int i = base; i <= last; ++i) {
        if (i == level_range + 1) {
            showEntry(levelsLock, i, false);
            showEntry(SelectionGlow, i, false);
            showEntry(rewardObj, i, true);
        } else if (i > level_range) {
            showEntry(levelsLock, i, true);
            showEntry(SelectionGlow, i, false);
            showEntry(rewardObj, i, false);
        } else if (i < level_range) {
            showEntry(levelsLock, i, false);
            showEntry(SelectionGlow, i, false);
            showEntry(rewardObj, i, false);
            // Touches at most the first three children, and only those with an Image. The earned
            // star is sprite 1, hence the need for at least two sprites.
            if (GameObject* holder = entry(stars, i))
                for (int k = 0; k < 3 && k < holder->transform().childCount(); ++k)
                    if (auto* img = holder->transform().child(k)->gameObject().getComponent<Image>())
                        if (stars_sprites.size() > 1) img->sprite = stars_sprites[1];
        } else {
            showEntry(SelectionGlow, i, true);
            showEntry(levelsLock, i, false);
        }
    }
    pop(entry(levelBtns, level_range), kPopScale);
}

void LevelSelection::LevelSelect(int value) {
    currentObj = entry(levelBtns, value);
    DataStorage::current_level(value);
    const int world = worldOfLevel(value);
    // A negative world means the stored one is kept. A level that needs the pack changes the world
    // only once the pack is loaded.
    if (world >= 0) {
        if (builtIn(value) || ConstantValues::AssetBundleLoaded) DataStorage::Current_Env(world);
        else packError();
    }
    // Shrinks the button tapped before and grows the new one. After the swap previousObj is the
    // button just tapped, ready to be shrunk by the next tap.
    if (previousObj) pop(previousObj.get(), 1.0f);
    pop(currentObj.get(), kPopScale);
    std::swap(previousObj, currentObj);

    // With level_range 3, a tap on 4 asks for the video and a tap on 5 or above opens the locked
    // dialog. Both return before the glow and current_level change, so the highlighted level stays
    // an open one.
    if (value > level_range) {
        if (value == level_range + 1) {
            ControlsHandling("WatchVideo");
        } else {
            showEntry(dialogues, 0, true);
            show(levels, false);
        }
        return;
    }
    // The old glow goes off before the new one comes on, so tapping the highlighted level again
    // leaves it lit. current_level must be set before "Next", which reads it.
    showEntry(SelectionGlow, current_level, false);
    showEntry(SelectionGlow, value, true);
    current_level = value;
    ControlsHandling("Next");
}

// Takes the same path as a tap on the highest open level, including the pack check.
void LevelSelection::StartBtn() { LevelSelect(level_range); }

void LevelSelection::goToGarage() {
    MainScript::goToScene(DataStorage::SuperHeroMode ? Scenes::kSuperSelection : Scenes::kSelection);
}

// Dispatches by button name. An unknown name does nothing, not even the click sound.
void LevelSelection::ControlsHandling(const std::string& name) {
    if (name == "Back") {
        menu::click();
        MainScript::goToScene(Scenes::kModeSelection);
    } else if (name == "Next") {
        menu::click();
        DataStorage::current_level(current_level);
        // Built-in levels go straight to the garage. The others need the loaded pack, except in
        // the derby mode, which is let through without it.
        if (builtIn(current_level)) {
            goToGarage();
        } else if (!ConstantValues::AssetBundleLoaded && DataStorage::Current_Mode() != Mode::Derby) {
            packError();
        } else {
            goToGarage();
        }
    } else if (name == "Cancel") {
        // Closes both dialogs whichever is open, and brings back the levels that the locked dialog
        // hid.
        menu::click();
        showEntry(dialogues, 0, false);
        showEntry(dialogues, 1, false);
        show(levels, true);
    } else if (name == "WatchVideo") {
        menu::click();
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) {
            // The video may end after this screen is gone, so the callback keeps a Ref and tests
            // it before use.
            Ref<LevelSelection> self(this);
            ads->ShowRewardedVideo([self] {
                if (self) self->VideoComplete();
            });
        }
        // Clearing the flag lets onRewardedVideoCompleted act again, since it ignores calls while
        // the flag is set.
        if (PluginsInitialization::isRewarded) PluginsInitialization::isRewarded = false;
    }
}

// Opens the level after level_range and passes the video offer on. From level_range 3, level 4 is
// stored and highlighted, and level 5 loses its lock and gets the reward marker. The old glow has
// to be cleared first, while current_level still names it.
void LevelSelection::VideoComplete() {
    Log::info("Video Complete Level selection");
    showEntry(SelectionGlow, current_level, false);
    ++level_range;
    DataStorage::Level(level_range);
    showEntry(rewardObj, level_range, false);
    const int mode = DataStorage::Current_Mode();
    // Keeps the offer inside the mode's own row. The lists run on across modes, so the entry after
    // the last level would belong to another mode.
    if (Mode::isTrack(mode) || mode == Mode::Derby)
        if (level_range + 1 <= Levels::lastOf(mode)) {
            showEntry(rewardObj, level_range + 1, true);
            showEntry(levelsLock, level_range + 1, false);
        }
    current_level = level_range;
    showEntry(SelectionGlow, current_level, true);
    showEntry(dialogues, 1, false);
    show(levels, true);
    if (Button* p = play.get()) p->setInteractable(true);
}

void LevelSelection::onRewardedVideoCompleted() {
    // The flag makes repeated completion calls open one level only, until a new video request
    // clears it.
    if (PluginsInitialization::isRewarded) return;
    VideoComplete();
    PluginsInitialization::isRewarded = true;
}

// The secret mode's entry while its countdown runs; its countdown displays bind themselves when shown.
void LevelSelection::showSecretEntry() {
    const bool counting = DataStorage::getInt("RewardMode") == 0;
    showEntry(SecretThings, 0, counting);
    // Once the countdown is over the secret dialog is closed too, along with the entry.
    if (!counting) showEntry(SecretThings, 1, false);
    if (SecretTimer* timer = SecretTimer::Instance.get()) timer->EnableSecretTimerLevel();
}

void LevelSelection::OpenDialogueSecret() { showEntry(SecretThings, 1, true); }
void LevelSelection::CloseDialogueSecret() { showEntry(SecretThings, 1, false); }

// invoke takes the method's name as text, so renaming ShowInterstitial means changing this string
// as well.
void LevelSelection::ShowAd() { invoke("ShowInterstitial", 1.0f); }

void LevelSelection::ShowInterstitial() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void LevelSelection::reflect(TypeInfo<LevelSelection>& t) {
    using L = LevelSelection;
    t.staticField("instance", &L::instance);
    // The strings are the names by which members are reached at run time. A member may be renamed
    // in C++ as long as its string stays the same.
    t.field("LevelsView", &L::LevelsView)
        .field("levelBtns", &L::levelBtns)
        .field("levelsLock", &L::levelsLock)
        .field("SelectionGlow", &L::SelectionGlow)
        .field("rewardObj", &L::rewardObj)
        .field("stars", &L::stars)
        .field("stars_sprites", &L::stars_sprites)
        .field("dialogues", &L::dialogues)
        .field("levels", &L::levels)
        .field("play", &L::play)
        .field("SuperDriverBtn", &L::SuperDriverBtn)
        .field("StuntDriverBtn", &L::StuntDriverBtn)
        .field("SecretThings", &L::SecretThings)
        .field("level_range", &L::level_range)
        .field("current_level", &L::current_level)
        .field("scrollContent", &L::scrollContent)
        .field("previousObj", &L::previousObj)
        .field("currentObj", &L::currentObj)
        .method("LevelSelect", &L::LevelSelect)
        .method("StartBtn", &L::StartBtn)
        .method("ControlsHandling", &L::ControlsHandling)
        .method("VideoComplete", &L::VideoComplete)
        .method("onRewardedVideoCompleted", &L::onRewardedVideoCompleted)
        .method("OpenDialogueSecret", &L::OpenDialogueSecret)
        .method("CloseDialogueSecret", &L::CloseDialogueSecret)
        .method("ShowAd", &L::ShowAd)
        .method("ShowInterstitial", &L::ShowInterstitial)
        .method("EmptyFunc", &L::EmptyFunc);
}

} // namespace game

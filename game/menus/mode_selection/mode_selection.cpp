/*
 * Drives the mode menu: which tiles are open, which is featured, and where each button leads.
 * awake() caches the remote featured mode, opens it and prepares the strip, the count texts and
 * the progress bars; start() then runs startStep(), which makes that mode the current one and lets
 * lockStep() match locks and buttons to the stored availability. Choices travel to the next scene
 * through DataStorage, so the mode is written before the scene change and put back for the garage
 * and derby routes if the change fails. startStep() runs again when the secret mode's reward panel
 * closes.
 */
#include "game/menus/mode_selection/mode_selection.hpp"

#include "engine/anim/tween.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/gameplay/unlock_rules.hpp"
#include "game/menus/mode_selection/super_mode_bool.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

namespace {

// The availability of track mode m (0..4), "Mode{m+1}Availability".
int availability(int m) {
    // A number that is not a track mode gives 0, so open() treats it as closed.
    switch (m) {
    case Mode::Ramp: return DataStorage::Mode1Availability();
    case Mode::Dragon: return DataStorage::Mode2Availability();
    case Mode::Jungle: return DataStorage::Mode3Availability();
    case Mode::Stunt: return DataStorage::Mode4Availability();
    case Mode::SciFi: return DataStorage::Mode5Availability();
    default: return 0;
    }
}
bool open(int m) { return availability(m) == 1; }

void showText(const Ref<Text>& t, bool on) {
    if (t) t->gameObject().setActive(on);
}

void setInteractable(const std::vector<Ref<Button>>& buttons, int i, bool on) {
    if (i >= 0 && size_t(i) < buttons.size() && buttons[size_t(i)]) buttons[size_t(i)]->setInteractable(on);
}

// Gives an empty Ref for an index out of range or a missing button, so pop() and the highlight in
// lockStep() need no checks of their own on the list.
Ref<GameObject> objectOf(const std::vector<Ref<Button>>& buttons, int i) {
    if (i < 0 || size_t(i) >= buttons.size() || !buttons[size_t(i)]) return {};
    return Ref<GameObject>(&buttons[size_t(i)]->gameObject());
}

bool packMissing() { return !ConstantValues::AssetBundleLoaded; }

void packError() {
    if (BundlesRetriever* br = BundlesRetriever::Instance()) br->ShowError();
    else Log::warning("ModeSelection: the extra tracks are not open and there is no pack service to fetch them");
}

// Brings a counter at or below base to exactly base and leaves a higher one alone, so featuring a
// mode never costs the player progress.
void raiseCounterTo(int mode, int base) {
    if (DataStorage::levelCounter(mode) <= base) DataStorage::setLevelCounter(mode, base);
}

} // namespace

Ref<ModeSelection> ModeSelection::Instance;

// Counters of the later modes start at the mode's first level, so the base is taken off before
// showing: a counter 4 above it gives "4/ 10" and a fill of 4 / Levels::kPerMode. A counter that
// has not passed the start shows an empty bar.
std::string ModeSelection::progressText(int mode, int counter, float& fill) {
    const int base = Levels::firstOf(mode);
    if (mode == Mode::Ramp ? counter <= 0 : counter <= base) {
        fill = 0;
        return "0/10";
    }
    const int done = counter - base;
    fill = float(done) / float(Levels::kPerMode);
    return std::to_string(done) + "/ 10";
}

// ---- creation ----

void ModeSelection::awake() {
    Instance = this;
    // Captures nothing and looks Instance up when called, so the hook still works after this menu
    // is gone: the secret mode is then opened without its panels.
    SecretTimer::showUnlock = [] {
        if (ModeSelection* ms = Instance.get()) ms->UnlockSecretModeNow();
        else SecretTimer::openSecretMode();
    };
    // Kept in a member because startStep() uses it in start() and again after the reward panel
    // closes.
    RemoteMode = OstavoInitialization::RemoteModeSelection();
    const int r = RemoteMode;

    // A mode just opened by progress: its panel, once.
    const struct { int value; size_t panel; } pending[] = {{Unlocks::kFirstMode, 0}, {Unlocks::kSecondMode, 1}, {Unlocks::kThirdMode, 2}};
    for (const auto& p : pending)
        if (DataStorage::getInt("ModeReward") == p.value) {
            show(reward(p.panel), true);
            show(reward(3), true);
            // Clearing the value is what makes the panel appear once; otherwise each visit to this
            // menu would show it again.
            DataStorage::setInt("ModeReward", 0);
        }

    // MultiplayerBtn() leaves the mode at Pvp when it goes to the garage. That is no tile on this
    // screen, so coming back selects the featured mode.
    if (DataStorage::Current_Mode() == Mode::Pvp) DataStorage::Current_Mode(r);
    featuredStrip(r);
    placeUnlockTexts(r);
    showProgress();
}

void ModeSelection::featuredStrip(int r) {
    if (!Mode::isTrack(r)) return;   // features nothing: the strip stays as laid out
    // Written to storage, so the mode stays open after another one is featured. It also has to
    // come before lockStep(), which reads it.
    DataStorage::modeAvailability(r, 1);
    if (r == Mode::Ramp) show(StairsLock, false);
    // The featured mode goes first and the rest keep their order: for r = 2 the strip shows 2, 0,
    // 1, 3, 4.
    std::vector<int> order = {r};
    for (int m = 0; m < Mode::kTrackModes; ++m)
        if (m != r) order.push_back(m);
    for (size_t pos = 0; pos < order.size() && pos < LineBarModesImage.size(); ++pos) {
        Image* img = LineBarModesImage[pos].get();
        const size_t m = size_t(order[pos]);
        if (!img) continue;
        // The sprite is picked by mode, the image by position. The first place is in colour, the
        // others only if their mode is open.
        const bool coloured = pos == 0 || open(int(m));
        const auto& sprites = coloured ? ModeSprite : ModeSpriteGray;
        if (m < sprites.size() && sprites[m]) img->sprite = sprites[m];
    }
}

void ModeSelection::placeUnlockTexts(int r) {
    // Each count sits on the lock of the mode it opens, which depends on the featured mode.
    if (!Mode::isTrack(r)) return;
    // In the same order as Unlocks::kModeOpenings, because one index k reads both. Reordering
    // either one puts a count on the wrong lock.
    const Ref<Text>* texts[] = {&DrangonModeUnlockTxt, &JungleModeUnlockTxt, &ScifiModeUnlockTxt};
    for (size_t k = 0; k < 3; ++k) {
        const Unlocks::ModeOpening& o = Unlocks::kModeOpenings[k];
        Text* t = texts[k]->get();
        if (!t || r > o.featuredMax) continue;
        // The opening names two possible modes: one while the featured mode lies within
        // pickLow..pickHigh, the other outside it. A lock without an UnlockSlot child leaves the
        // text where it was.
        const int mode = r >= o.pickLow && r <= o.pickHigh ? o.picked : o.otherwise;
        GameObject* lock = lockOf(mode).get();
        Transform* slot = lock ? lock->transform().find("UnlockSlot") : nullptr;
        if (slot) t->transform().setParent(slot, false);
    }
}

// The bar and text lists may be shorter than the number of modes or have gaps; such entries are
// skipped.
void ModeSelection::showProgress() {
    for (int m = 0; m < Mode::kTrackModes; ++m) {
        float fill = 0;
        const std::string text = progressText(m, DataStorage::levelCounter(m), fill);
        if (size_t(m) < ModeLvlsFillBar.size() && ModeLvlsFillBar[size_t(m)]) ModeLvlsFillBar[size_t(m)]->setFillAmount(fill);
        if (size_t(m) < ModeLvlsText.size() && ModeLvlsText[size_t(m)]) ModeLvlsText[size_t(m)]->text = text;
    }
}

// ---- start ----

void ModeSelection::start() { startStep(); }

// Separate from start() so that CloseRewardMode() can run it again, which brings locks and buttons
// in line with a mode opened meanwhile.
void ModeSelection::startStep() {
    const int r = RemoteMode;
    // 0 starts the secret timer and shows its entry, 1 goes on to the unlock; with another value
    // neither happens.
    if (DataStorage::getInt(SecretTimer::kRewardModeKey) == 0) {
        if (SecretTimer* timer = SecretTimer::Instance.get()) timer->EnableSecretTimer();
        show(item(0), true);
    } else if (DataStorage::getInt(SecretTimer::kRewardModeKey) == 1) {
        UnlockSecretModeNow();
    }
    // Clears what MultiplayerBtn() set, so a track chosen after coming back is not taken for a
    // multiplayer one.
    DataStorage::MultiPlayerMode = false;
    show(LockDialuge, false);

    const int t = DataStorage::GetTotalLvlUnlocked();
    // Levels still to go: the threshold minus the levels already unlocked. lockStep() hides these
    // texts for modes that are open, so it has to run after this.
    if (DrangonModeUnlockTxt) DrangonModeUnlockTxt->text = "AFTER " + std::to_string(Unlocks::kFirstMode - t) + " LEVELS";
    if (JungleModeUnlockTxt) JungleModeUnlockTxt->text = "AFTER " + std::to_string(Unlocks::kSecondMode - t) + " LEVELS";
    if (ScifiModeUnlockTxt) ScifiModeUnlockTxt->text = "AFTER " + std::to_string(Unlocks::kThirdMode - t) + " LEVELS";

    // The featured mode is open and chosen; the secret and the sci-fi mode trade places here.
    switch (r) {
    case 0:
        DataStorage::Mode1Availability(1);
        DataStorage::Current_Mode(Mode::Ramp);
        if (DataStorage::GetHowMuchLevelsUnlocked_Ramps() < 1) DataStorage::SetHowMuchLevelsUnlocked_Ramps(0);
        break;
    case 1:
        DataStorage::Mode2Availability(1);
        DataStorage::Current_Mode(Mode::Dragon);
        raiseCounterTo(Mode::Dragon, Levels::firstOf(Mode::Dragon));
        break;
    case 2:
        DataStorage::Mode3Availability(1);
        DataStorage::Current_Mode(Mode::Jungle);
        raiseCounterTo(Mode::Jungle, Levels::firstOf(Mode::Jungle));
        break;
    case 3:
        // Value 3 opens and selects SciFi and value 4 Stunt, although the tile numbering has them
        // the other way round. Code that takes r as a tile index must allow for this.
        DataStorage::Mode5Availability(1);
        DataStorage::Current_Mode(Mode::SciFi);
        raiseCounterTo(Mode::SciFi, Levels::firstOf(Mode::SciFi));
        break;
    case 4:
        DataStorage::Mode4Availability(1);
        DataStorage::Current_Mode(Mode::Stunt);
        raiseCounterTo(Mode::Stunt, Levels::firstOf(Mode::Stunt));
        break;
    default: break;
    }
    lockStep(r);
}

// Walks the modes in order, each open one clearing its own lock. Each block also overwrites the
// highlight, so the last open mode wins: with Dragon closed and Jungle open, the first block marks
// Ramp and the Jungle block then replaces it with Jungle, with Dragon as the previous one.
void ModeSelection::lockStep(int r) {
    auto highlight = [this](int current, int previous) {
        currentObj = objectOf(ModeButtons, current);
        previousObj = objectOf(ModeButtons, previous);
    };
    if (!open(Mode::Dragon)) {
        // Dragon's is the only button switched off here; the blocks below only switch buttons on.
        setInteractable(ModeButtons, Mode::Dragon, false);
        show(StairsLock1, true);
        show(StairsLock2, !open(Mode::Jungle));
        show(StairsLock3, !open(Mode::Stunt));
        show(StairsLock4, !open(Mode::SciFi));
        highlight(Mode::Ramp, Mode::Dragon);
        // Repeated calls within one pass restart the same tweens from size 1, so the player sees a
        // single pop.
        popAll();
    }
    if (open(Mode::Ramp)) {
        show(StairsLock, false);
        if (r != Mode::Ramp) {
            setInteractable(ModeButtons, Mode::Ramp, true);
            showText(DrangonModeUnlockTxt, false);
        }
    }
    if (open(Mode::Dragon)) {
        show(StairsLock1, false);
        showText(DrangonModeUnlockTxt, false);
        show(StairsLock2, !open(Mode::Jungle));
        show(StairsLock3, !open(Mode::Stunt));
        show(StairsLock4, !open(Mode::SciFi));
        setInteractable(ModeButtons, Mode::Dragon, true);
        highlight(Mode::Dragon, Mode::Ramp);
        popAll();
    }
    if (open(Mode::Jungle)) {
        show(StairsLock3, !open(Mode::Stunt));
        show(StairsLock4, !open(Mode::SciFi));
        show(StairsLock2, false);
        showText(JungleModeUnlockTxt, false);
        setInteractable(ModeButtons, Mode::Jungle, true);
        highlight(Mode::Jungle, Mode::Dragon);
        popAll();
    }
    if (open(Mode::Stunt)) {
        show(StairsLock4, !open(Mode::SciFi));
        show(StairsLock3, false);
        setInteractable(ModeButtons, Mode::Stunt, true);
        highlight(Mode::Stunt, Mode::Jungle);
        popAll();
    }
    if (open(Mode::SciFi)) {
        show(StairsLock4, false);
        showText(ScifiModeUnlockTxt, false);
        setInteractable(ModeButtons, Mode::SciFi, true);
        highlight(Mode::SciFi, Mode::Stunt);
        popAll();
    }
}

// Lock objects by tile number, 0 for Ramp to 4 for SciFi. Another number gives an empty Ref, which
// placeUnlockTexts() skips.
Ref<GameObject> ModeSelection::lockOf(int mode) const {
    switch (mode) {
    case 0: return StairsLock;
    case 1: return StairsLock1;
    case 2: return StairsLock2;
    case 3: return StairsLock3;
    case 4: return StairsLock4;
    default: return {};
    }
}

void ModeSelection::pop(int i) {
    GameObject* b = objectOf(ModeButtons, i).get();
    if (!b) return;
    // From its resting size each time, so a second pop is seen too.
    Tween::cancel(b);
    b->transform().setLocalScale(Vec3(1.0f));
    Tween::scale(b, Vec3(kPopScale, kPopScale, 1.0f), kPopSeconds).setEase(Ease::OutElastic);
}

void ModeSelection::popAll() {
    for (int i = 0; i < int(ModeButtons.size()); ++i) pop(i);
}

void ModeSelection::onDestroy() {
    // Another menu may already have put itself in Instance in its awake(); only the current holder
    // clears it.
    if (Instance.get() == this) Instance.reset();
}

void ModeSelection::update() {
    // While a cutscene plays the key is ignored here, so it can't close a panel or leave the scene
    // behind it.
    if (!Device::backKeyDown() || SuperModeBool::cutscenePlaying()) return;
    // The back key closes what is open on top, else leaves as the back button does.
    if (shown(LockDialuge)) {
        show(LockDialuge, false);
    } else if (shown(item(5))) {
        CloseSecretMode();
    } else if (shown(item(1))) {
        CloseRewardMode();
    } else {
        // A reward panel is answered as its claim button answers it.
        void (ModeSelection::*claims[])() = {&ModeSelection::MegaRampClaim, &ModeSelection::DragonClaim, &ModeSelection::ScifiClaim};
        for (size_t i = 0; i < 3; ++i)
            if (shown(reward(i))) {
                (this->*claims[i])();
                AddRewardCash();
                return;
            }
        BackButton();
    }
}

// ---- the tiles ----

void ModeSelection::ButtonControl(int ID) {
    if (!Mode::isTrack(ID)) {
        Log::warning("ModeSelection: " + std::to_string(ID) + " is not a track mode (0..4)");
        return;
    }
    menu::click();
    DataStorage::Current_Mode(ID);
    pop(ID);
    // Pack tracks without the pack: say so (and fetch it); the level selection checks again.
    const int L = DataStorage::current_level();
    // Only levels outside LowerBoundary..UpperBoundary need the pack, and Jungle is exempt. A
    // missing pack is reported but does not stop the choice: the level selection still opens.
    if (ID != Mode::Jungle && (L < ConstantValues::LowerBoundary || L > ConstantValues::UpperBoundary) && packMissing())
        packError();
    CommonFunctionality(ID);
    NextButton();
}

void ModeSelection::StartBtn() { ButtonControl(DataStorage::Current_Mode()); }

// Moves the glow to tile ID and switches the other buttons back on. A Glow list shorter than the
// buttons is allowed.
void ModeSelection::CommonFunctionality(int ID) {
    for (int i = 0; i < int(ModeButtons.size()); ++i) {
        Image* glow = size_t(i) < Glow.size() ? Glow[size_t(i)].get() : nullptr;
        if (i == ID) {
            if (glow) glow->gameObject().setActive(true);
        } else {
            setInteractable(ModeButtons, i, true);
            if (glow) glow->gameObject().setActive(false);
        }
    }
    DataStorage::Current_Mode(ID);
}

// Both pending calls are cancelled first, so after quick presses only the last one takes effect;
// otherwise an earlier delayed show could reopen a dialog just hidden. The two names must match
// those registered in reflect().
void ModeSelection::LockButton(bool action) {
    popAll();
    cancelInvoke("ShowLockDialog");
    cancelInvoke("HideLockDialog");
    invoke(action ? "ShowLockDialog" : "HideLockDialog", kLockDialogDelay);
}

void ModeSelection::ShowLockDialog() { show(LockDialuge, true); }
void ModeSelection::HideLockDialog() { show(LockDialuge, false); }

// ---- navigation ----

bool ModeSelection::goOn(const char* scene) { return MainScript::goToScene(scene); }

void ModeSelection::NextButton() {
    menu::click();
    goOn(Scenes::kLevelSelection);
}

void ModeSelection::BackButton() {
    menu::click();
    goOn(Scenes::kMainMenu);
}

// Unlike a track tile, this stops when the pack is missing and changes nothing. The old mode is
// kept in a local because Current_Mode is overwritten before the scene change is tried.
void ModeSelection::MultiplayerBtn() {
    if (packMissing()) {
        packError();
        return;
    }
    const int mode = DataStorage::Current_Mode();
    DataStorage::MultiPlayerMode = true;
    DataStorage::Current_Mode(Mode::Pvp);
    // A garage that is not there yet leaves the choice as it was.
    if (!goOn(Scenes::kSelection)) {
        DataStorage::MultiPlayerMode = false;
        DataStorage::Current_Mode(mode);
    }
}

// The mode is set first so that the garage finds it, and put back if goOn() reports that the scene
// can't be opened.
void ModeSelection::FreeModeBtn() {
    const int mode = DataStorage::Current_Mode();
    DataStorage::Current_Mode(Mode::Free);
    if (!goOn(Scenes::kSelection)) DataStorage::Current_Mode(mode);
}

void ModeSelection::DerbiModeBtn() {
    const int mode = DataStorage::Current_Mode();
    DataStorage::Current_Mode(Mode::Derby);
    if (!goOn(Scenes::kLevelSelection)) {
        DataStorage::Current_Mode(mode);
        return;
    }
    // Reached only once the scene change has been accepted, so a failed attempt does not count as
    // entering the derby.
    OstavoInitialization::EnterDerbiMode();
}

// ---- panels ----

void ModeSelection::BtnSecretMode() {
    show(item(0), false);
    show(item(5), true);
}

void ModeSelection::CloseSecretMode() {
    show(item(0), true);
    show(item(5), false);
}

// Goes through startStep() so that the newly opened mode loses its lock and the highlight is
// worked out again.
void ModeSelection::CloseRewardMode() {
    show(item(1), false);
    if (ModeSelection* ms = Instance.get()) ms->startStep();
}

// Reached from startStep() and from the hook set in awake(). If the mode could not be opened, no
// panel changes. With no first item the mode is still opened, only without the panels.
void ModeSelection::UnlockSecretModeNow() {
    if (!SecretTimer::openSecretMode()) return;
    if (!item(0)) return;
    show(item(0), false);
    show(item(4), true);
    show(item(1), true);
    show(item(2), true);
}

// Changes panels but pays nothing; the cash comes from AddRewardCash(), which has to be called
// once for each claim.
void ModeSelection::MegaRampClaim() {
    show(reward(0), false);
    show(reward(3), true);
    if (pr) pr->play();
}

void ModeSelection::DragonClaim() {
    show(reward(1), false);
    show(reward(3), true);
    if (pr) pr->play();
}

void ModeSelection::ScifiClaim() {
    show(reward(2), false);
    show(reward(3), false);
    if (pr) pr->play();
}

void ModeSelection::AddRewardCash() {
    menu::click();
    DataStorage::Cash(DataStorage::Cash() + kRewardCash);
}

// The address comes from the settings under the key in crossPromoSetting, so it can change without
// code. An empty one is logged and no page is opened.
void ModeSelection::crossPromotionFun() {
    const std::string url = Settings::current().getString(crossPromoSetting);
    if (url.empty()) {
        Log::warning("ModeSelection: no address set (" + crossPromoSetting + ")");
        return;
    }
    Device::openUrl(url);
}

// The strings are the public names of these members. Renaming one, such as ShowLockDialog, also
// means changing the text LockButton() passes to invoke().
void ModeSelection::reflect(TypeInfo<ModeSelection>& t) {
    using M = ModeSelection;
    t.staticField("Instance", &M::Instance);
    t.field("ModeButtons", &M::ModeButtons)
        .field("Glow", &M::Glow)
        .field("StairsLock", &M::StairsLock)
        .field("StairsLock1", &M::StairsLock1)
        .field("StairsLock2", &M::StairsLock2)
        .field("StairsLock3", &M::StairsLock3)
        .field("StairsLock4", &M::StairsLock4)
        .field("LockDialuge", &M::LockDialuge)
        .field("DrangonModeUnlockTxt", &M::DrangonModeUnlockTxt)
        .field("JungleModeUnlockTxt", &M::JungleModeUnlockTxt)
        .field("ScifiModeUnlockTxt", &M::ScifiModeUnlockTxt)
        .field("ModeLvlsFillBar", &M::ModeLvlsFillBar)
        .field("ModeLvlsText", &M::ModeLvlsText)
        .field("LineBarModesImage", &M::LineBarModesImage)
        .field("ModeSprite", &M::ModeSprite)
        .field("ModeSpriteGray", &M::ModeSpriteGray)
        .field("ModeRewards", &M::ModeRewards)
        .field("pr", &M::pr)
        .field("SecretModeItems", &M::SecretModeItems)
        .field("previousObj", &M::previousObj)
        .field("currentObj", &M::currentObj)
        .field("RemoteMode", &M::RemoteMode)
        .field("crossPromoSetting", &M::crossPromoSetting)
        .method("ButtonControl", &M::ButtonControl)
        .method("StartBtn", &M::StartBtn)
        .method("NextButton", &M::NextButton)
        .method("BackButton", &M::BackButton)
        .method("MultiplayerBtn", &M::MultiplayerBtn)
        .method("FreeModeBtn", &M::FreeModeBtn)
        .method("DerbiModeBtn", &M::DerbiModeBtn)
        .method("LockButton", &M::LockButton)
        .method("BtnSecretMode", &M::BtnSecretMode)
        .method("CloseSecretMode", &M::CloseSecretMode)
        .method("CloseRewardMode", &M::CloseRewardMode)
        .method("MegaRampClaim", &M::MegaRampClaim)
        .method("DragonClaim", &M::DragonClaim)
        .method("ScifiClaim", &M::ScifiClaim)
        .method("AddRewardCash", &M::AddRewardCash)
        .method("crossPromotionFun", &M::crossPromotionFun)
        .method("CommonFunctionality", &M::CommonFunctionality)
        .method("UnlockSecretModeNow", &M::UnlockSecretModeNow)
        .method("ShowLockDialog", &M::ShowLockDialog)
        .method("HideLockDialog", &M::HideLockDialog);
}

} // namespace game

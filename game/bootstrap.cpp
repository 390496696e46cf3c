#include "game/bootstrap.hpp"

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "game/services/register.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/platform/settings.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/common/numbering.hpp"
#include "game/device/low_memory.hpp"
#include "game/device/set_resulution.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"

namespace game {

namespace {

// How long the direct way in waits for the extra-track pack before it starts the run regardless.
constexpr float kPackWaitSeconds = 20.0f;

std::shared_ptr<AudioClip> clipNamed(const char* name) {
    std::string err;
    auto clip = std::dynamic_pointer_cast<AudioClip>(Assets::resolve(name, AudioClip::kAssetType, err));
    if (!clip) Log::warning(std::string("bootstrap: no sound \"") + name + "\": " + err);
    return clip;
}

// Music the sound worker is still making when the bootstrap runs joins the sound manager when it is
// done, so the first screen is not held back for it: the splash starts silent and its music comes in
// a moment later. Effects take a millisecond to make and are asked for at once.
class LateMusic : public Behaviour {
public:
    struct Wanted {
        const char* name;
        std::function<void(const std::shared_ptr<AudioClip>&)> assign;
    };
    std::vector<Wanted> wanted;

    void update() override {
        std::erase_if(wanted, [](const Wanted& w) {
            if (synth::stillMaking(w.name)) return false;
            w.assign(clipNamed(w.name));
            return true;
        });
        if (wanted.empty()) setEnabled(false);
    }
    static void reflect(TypeInfo<LateMusic>&) {}
};

// The clip now, or (music still being made) through `late` once it is made.
void musicNamed(const char* name, LateMusic*& late, GameObject* owner,
                std::function<void(const std::shared_ptr<AudioClip>&)> assign) {
    if (!synth::stillMaking(name)) {
        assign(clipNamed(name));
        return;
    }
    if (!late) late = owner->addComponent<LateMusic>();
    late->wanted.push_back({name, std::move(assign)});
}

// The music player and the click sound, both kept for the whole run.
void createSoundObjects(Scene& scene) {
    GameObject* music = GameObject::create("SoundManager", scene);
    auto* source = music->addComponent<AudioSource>();
    source->loop = true;
    source->playOnAwake = false;
    auto* sm = music->addComponent<SoundManager>();
    sm->MusicSource = source;
    sm->AudioObject = source;   // the music the introductions silence and start again
    LateMusic* late = nullptr;
    const Ref<SoundManager> ref(sm);   // a late clip finds the manager only while it is there
    musicNamed("Music/menu", late, music, [ref](const std::shared_ptr<AudioClip>& c) {
        SoundManager* m = ref.get();
        if (!m) return;
        m->Music = c;
        // The first screen plays the menu's music; it arrived after the manager started.
        if (m->MusicSource && !m->MusicSource->clip() && c) m->MusicSource->setClip(c);
    });
    musicNamed("Music/drive", late, music, [ref](const std::shared_ptr<AudioClip>& c) {
        SoundManager* m = ref.get();
        if (!m) return;
        m->GamePlayMusic = m->GamePlayMusic1 = m->GamePlayMusic2 = m->GamePlayMusic3 = m->GamePlayMusic4 =
            m->FreeModeMusic = c;
    });
    musicNamed("Music/complete", late, music, [ref](const std::shared_ptr<AudioClip>& c) {
        if (SoundManager* m = ref.get()) m->LevelCompleteClip = c;
    });
    sm->LevelFailClip = clipNamed("Audio/fail");
    sm->ButtonClip = clipNamed("Audio/click");

    GameObject* click = GameObject::create("clickSoundManager", scene);
    auto* clickSource = click->addComponent<AudioSource>();
    clickSource->playOnAwake = false;
    clickSource->setClip(sm->ButtonClip);
    click->addComponent<clickSoundManager>()->clickSound = clickSource;
}

// A whole number from a setting; false (with the reason) for anything else.
bool intSetting(const char* key, int& out, std::string& error) {
    const Value v = Settings::current().value(key);
    if (v.isNone()) {
        out = -1;
        return true;
    }
    const double d = Settings::current().getNumber(key, NAN);
    if (!v.isNumber() || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e6) {
        error = std::string(key) + ": " + v.toString() + " is not a whole number";
        return false;
    }
    out = int(d);
    return true;
}

bool needsPack(const DirectEntry& e) {
    if (e.mode == Mode::Free || e.mode == Mode::Derby) return false;
    if (e.mode == Mode::Pvp) return true;   // the race tracks are mostly pack tracks; the scene maps them
    const bool inRange = e.level >= ConstantValues::LowerBoundary && e.level <= ConstantValues::UpperBoundary;
    return !(inRange || (e.mode == Mode::Jungle && e.level == Levels::kInstalledExtra));
}

bool packSettled() {
    if (ConstantValues::AssetBundleLoaded) return true;
    BundlesRetriever* r = BundlesRetriever::Instance();
    if (!r) return true;
    return r->BundleRequest && r->BundleRequest->isDone() && !BundlesRetriever::DownloadStarted;
}

// Loads the next scene in the bootstrap's first frame, after every run-long object has awoken.
class BootstrapHandOff : public Behaviour {
public:
    std::string next;
    void start() override {
        DirectEntry entry;
        std::string error;
        if (readDirectEntry(entry, error)) {
            storeDirectEntry(entry);
            Log::info("bootstrap: direct way in: mode " + std::to_string(entry.mode) + ", level " +
                      std::to_string(entry.level) + ", vehicle " + std::to_string(entry.vehicle));
            if (needsPack(entry) && !packSettled()) startRoutine(WaitForPack(), "WaitForPack");
            else SceneManager::loadScene(Scenes::kGamePlay);
            return;
        }
        if (!error.empty()) Log::error("bootstrap: " + error + "; starting normally");
        if (next.empty()) return;
        if (SceneManager::hasScene(next)) {
            SceneManager::loadScene(next);
        } else {
            Log::info("bootstrap: no scene \"" + next + "\" yet; staying in " + Scenes::kBootstrap);
        }
    }
    static void reflect(TypeInfo<BootstrapHandOff>&) {}

private:
    // A pack track needs the pack open; a run without it would start with no track.
    Routine WaitForPack() {
        // The wall clock, not game time: the pack opens on a worker thread in real time, while a
        // headless run's frames pass much faster than that.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(kPackWaitSeconds * 1000));
        co_await WaitUntil([until] { return packSettled() || std::chrono::steady_clock::now() >= until; });
        if (!ConstantValues::AssetBundleLoaded) Log::warning("bootstrap: the extra-track pack is not open; starting the run anyway");
        SceneManager::loadScene(Scenes::kGamePlay);
    }
};

} // namespace

void defineBootstrapSettings() {
    Settings& s = Settings::current();
    s.define("debug.mode", Value(-1), "start straight in \"GamePlay\" in this game mode (0..7); -1: the normal start");
    s.define("debug.level", Value(-1),
             "with debug.mode: the level (absolute number; race level 0..19 in mode 5); -1: the mode's first");
    s.define("debug.vehicle", Value(-1), "with debug.mode: the vehicle (0..11, super cars 15..18); -1: vehicle 0");
}

bool readDirectEntry(DirectEntry& e, std::string& error) {
    error.clear();
    int mode = -1, level = -1, vehicle = -1;
    if (!intSetting("debug.mode", mode, error)) return false;
    if (mode == -1) return false;
    if (mode < 0 || mode >= Mode::kCount) {
        error = "debug.mode: " + std::to_string(mode) + " is not a game mode (0..7, or -1 for the normal start)";
        return false;
    }
    if (!intSetting("debug.level", level, error) || !intSetting("debug.vehicle", vehicle, error)) return false;

    int first = 0, last = 0;
    if (mode == Mode::Pvp) first = 0, last = Levels::kRaceCount - 1;
    else if (mode == Mode::Free) first = last = 0;
    else first = Levels::firstOf(mode), last = Levels::lastOf(mode);
    if (level == -1) level = first;
    if (level < first || level > last) {
        error = "debug.level: " + std::to_string(level) + " is not a level of mode " + std::to_string(mode) +
                (first == last ? " (it has none: leave -1)" : " (" + std::to_string(first) + ".." + std::to_string(last) + ")");
        return false;
    }
    if (vehicle == -1) vehicle = 0;
    if (!((vehicle >= 0 && vehicle < DataStorage::kGarageVehicles) || (vehicle >= 15 && vehicle <= 18))) {
        error = "debug.vehicle: " + std::to_string(vehicle) + " is not a vehicle (0..11, super cars 15..18)";
        return false;
    }
    e = DirectEntry{mode, level, vehicle};
    return true;
}

void storeDirectEntry(const DirectEntry& e) {
    DataStorage::Current_Mode(e.mode);
    DataStorage::MultiPlayerMode = e.mode == Mode::Pvp;
    if (e.mode == Mode::Pvp) DataStorage::current_MultiLVl(e.level);
    else DataStorage::current_level(e.level);
    DataStorage::current_vehicle(e.vehicle);
    if (e.vehicle < DataStorage::kGarageVehicles) {
        DataStorage::VehicleStatus(e.vehicle, 1);   // a run in a vehicle the player does not own is no run
        DataStorage::CurrentVehicle(e.vehicle);
    }
}

void registerBootstrapScene(std::string next) {
    defineBootstrapSettings();
    Reflection::registerClass<BootstrapHandOff, Behaviour>("BootstrapHandOff");
    Reflection::registerClass<LateMusic, Behaviour>("LateMusic");
    SceneManager::registerScene(Scenes::kBootstrap, [next](Scene& scene) {
        // Creation order is awake order: the store object comes first.
        GameObject::create("DataStorage", scene)->addComponent<DataStorage>();
        createServiceObjects(scene);
        createSoundObjects(scene);
        GameObject* lowMemory = GameObject::create("LowMemory", scene);
        GameObject* reporter = GameObject::create("CrashReporter", &lowMemory->transform());
        reporter->setActive(false);   // shown by LowMemory when it starts
        lowMemory->addComponent<LowMemory>()->crashReporter = reporter;
        GameObject::create("SetResulution", scene)->addComponent<SetResulution>();
        GameObject::create("SecretTimer", scene)->addComponent<SecretTimer>();
        GameObject::create("Bootstrap", scene)->addComponent<BootstrapHandOff>()->next = next;
    });
}

} // namespace game

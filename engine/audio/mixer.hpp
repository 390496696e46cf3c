#pragma once
// The mixer: every sound that plays is a voice here. The model advances the voices itself, once a frame
// after lateUpdate, by the unscaled frame time × pitch (so a paused game keeps its music and headless
// runs are repeatable); an output backend only turns the voices into sound. Without a backend (headless,
// tests, no audio device) the game runs silent with the same voices.
//
// Every start of a clip is recorded in PlatformRecord::sounds ({clip, source path, game time}).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class AudioClip;
class AudioSource;
class AudioListener;
class Mixer;

struct Voice {
    uint64_t id = 0;                     // unique per start: a new id starts playing at `position`
    std::shared_ptr<AudioClip> clip;
    Ref<AudioSource> source;
    double position = 0;                 // seconds into the clip
    float volume = 1;                    // 0..1: the source's volume × one-shot scale, 0 when muted
    float volumeScale = 1;               // one-shot scale (1 for the source's own clip)
    float pitch = 1;                     // -3..3; negative plays backwards
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    float spatialBlend = 0;              // 0 = flat, 1 = placed at worldPosition
    Vec3 worldPosition{0};
    uint32_t seeks = 0;                  // bumped when the game moves the position
};

// Sound output (SDL audio in the window build). Reads the mixer once a frame, after the voices advanced;
// it copies what its audio thread needs.
class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    virtual const char* name() const = 0;
    virtual void update(const Mixer& mixer) = 0;
};

class Mixer {
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The mixer of the running engine (made on first use).
    static Mixer& current();
    // Null when nothing has played yet (so disabling objects does not make one).
    static Mixer* find();

    const std::vector<Voice>& voices() const { return voices_; }
    const Voice* voice(uint64_t id) const;

    // The listener's master volume (0..1) and pause (nothing advances, nothing sounds).
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v);
    bool listenerPaused() const { return listenerPaused_; }
    void setListenerPaused(bool p) { listenerPaused_ = p; }
    // The enabled listener heard through (the first enabled), or null.
    AudioListener* listener() const;

    void setBackend(std::unique_ptr<MixerBackend> backend);
    MixerBackend* backend() const { return backend_.get(); }
    const char* backendName() const;

    // ---- used by AudioSource and AudioListener ----
    uint64_t start(AudioSource& source, std::shared_ptr<AudioClip> clip, double from, bool oneShot, float volumeScale);
    void stop(uint64_t id);
    void stopAll(const AudioSource& source);
    void setPaused(const AudioSource& source, bool paused);
    bool seek(uint64_t id, double position);
    void addListener(AudioListener* l);
    void removeListener(AudioListener* l);

    // One frame of playback; the engine calls it (LateFrame). Public for tests of the mixer alone.
    void advance(double dt);

private:
    Voice* findVoice(uint64_t id);
    void sync(Voice& v, const AudioSource& s) const;
    std::vector<Voice> voices_;
    std::vector<Ref<AudioListener>> listeners_;
    std::unique_ptr<MixerBackend> backend_;
    float listenerVolume_ = 1;
    bool listenerPaused_ = false;
    uint64_t nextId_ = 1;
    int hook_ = 0;
};

} // namespace engine

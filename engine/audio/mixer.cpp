/*
 * Keeps the list of playing voices and moves them forward once a frame from an engine hook.
 * Sources add voices with start() and later refer to them by id or by source, since pointers into
 * the list go stale when it grows or shrinks. Each advance() drops voices whose source is gone,
 * copies the source's current settings, moves the position and removes what has ended. Only then
 * does the backend see the list, so it reads a finished frame.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/platform_record.hpp"

namespace engine {

namespace {
// std::clamp passes NaN through, so values that are not finite are replaced first: normal speed
// for pitch, silence for volume.
float clampPitch(float p) { return std::isfinite(p) ? std::clamp(p, -3.0f, 3.0f) : 1.0f; }
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

Mixer::Mixer() {
    hook_ = Engine::current().addHook(Phase::LateFrame, [this] { advance(Time::unscaledDeltaTime()); });
}

Mixer::~Mixer() {
    // The engine may already be gone here; then there is no hook to remove.
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
}

Mixer& Mixer::current() { return Engine::current().service<Mixer>(); }

Mixer* Mixer::find() {
    Engine* e = Engine::tryCurrent();
    return e ? e->findService<Mixer>() : nullptr;
}

const Voice* Mixer::voice(uint64_t id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// The cast is sound because this method is not const, so the voices it finds are not const either.
Voice* Mixer::findVoice(uint64_t id) { return const_cast<Voice*>(voice(id)); }

void Mixer::setListenerVolume(float v) { listenerVolume_ = clampVolume(v); }

AudioListener* Mixer::listener() const {
    // Listeners stand in the order they were enabled; references whose object is gone are passed
    // over.
    for (const auto& l : listeners_)
        if (AudioListener* p = l.get()) return p;
    return nullptr;
}

void Mixer::setBackend(std::unique_ptr<MixerBackend> backend) { backend_ = std::move(backend); }

const char* Mixer::backendName() const { return backend_ ? backend_->name() : "null"; }

void Mixer::sync(Voice& v, const AudioSource& s) const {
    // The product is capped again because the scale has no upper limit: volume 0.5 with scale 3
    // gives 1.5 and plays at 1.
    v.volume = s.mute ? 0.0f : std::min(1.0f, clampVolume(s.volume) * v.volumeScale);
    v.pitch = clampPitch(s.pitch);
    // A one-shot ignores the source's loop setting, or it would not end by itself.
    v.loop = !v.oneShot && s.loop;
    v.spatialBlend = std::isfinite(s.spatialBlend) ? std::clamp(s.spatialBlend, 0.0f, 1.0f) : 0.0f;
    v.worldPosition = s.transform().position();
}

uint64_t Mixer::start(AudioSource& source, std::shared_ptr<AudioClip> clip, double from, bool oneShot,
                      float volumeScale) {
    Voice v;
    v.id = nextId_++;
    v.source = &source;
    v.oneShot = oneShot;
    v.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    // Must come before the position is chosen, which depends on the clamped pitch.
    sync(v, source);
    const double length = clip->length();
    // Backwards from the end when asked to start at the beginning.
    v.position = v.pitch < 0 && from <= 0 ? length : std::clamp(from, 0.0, length);
    v.clip = std::move(clip);
    PlatformRecord::current().addSound(
        {v.clip->name().empty() ? v.clip->path : v.clip->name(), source.gameObject().path(), Time::timeExact(),
         Time::frameCount()});
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::stop(uint64_t id) {
    // An id that has already ended matches nothing, so stopping twice is harmless.
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopAll(const AudioSource& source) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source.get() == &source; });
}

void Mixer::setPaused(const AudioSource& source, bool paused) {
    for (Voice& v : voices_)
        if (v.source.get() == &source) v.paused = paused;
}

bool Mixer::seek(uint64_t id, double position) {
    Voice* v = findVoice(id);
    if (!v) return false;
    v->position = std::clamp(position, 0.0, double(v->clip->length()));
    // The count lets an output tell a deliberate jump from small drift between its own position
    // and this one.
    v->seeks++;
    return true;
}

void Mixer::addListener(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), Ref<AudioListener>(l)) == listeners_.end()) listeners_.emplace_back(l);
}

void Mixer::removeListener(AudioListener* l) {
    // Uses the occasion to drop references to listeners that no longer exist.
    std::erase_if(listeners_, [l](const Ref<AudioListener>& r) { return r.get() == l || !r; });
}

void Mixer::advance(double dt) {
    // Written as a negation so that NaN becomes 0 as well as negative times.
    if (!(dt >= 0)) dt = 0;
    // The index moves on only when the voice stays; after an erase the next voice is already at i.
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        const AudioSource* s = v.source.get();
        if (!s || s->isDestroying()) {   // a source always stops its voices; this is the safety net
            voices_.erase(voices_.begin() + long(i));
            continue;
        }
        // Runs for paused voices too, so their settings are current when they resume.
        sync(v, *s);
        bool finished = false;
        if (!v.paused && !listenerPaused_) {
            const double length = v.clip->length();
            v.position += dt * v.pitch;
            // An empty clip ends at once, which also keeps fmod() from dividing by zero.
            if (length <= 0) {
                finished = true;
            } else if (v.position >= length || v.position < 0) {
                if (v.loop) {
                    // In a 2 s clip, 2.1 wraps to 0.1. Playing backwards, -0.1 stays -0.1 after
                    // fmod() and the next line makes it 1.9.
                    v.position = std::fmod(v.position, length);
                    if (v.position < 0) v.position += length;
                } else {
                    finished = true;
                }
            }
        }
        if (finished) voices_.erase(voices_.begin() + long(i));
        else ++i;
    }
    if (backend_) backend_->update(*this);
}

} // namespace engine

#pragma once
// Small clips and a source on its own object, for the audio tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace audio_test {

inline constexpr float kDt = 1.0f / 60;

// A silent mono clip at 1000 Hz, so `seconds` maps to whole frames.
inline std::shared_ptr<engine::AudioClip> clip(const std::string& name, float seconds) {
    return engine::AudioClip::create(name, std::vector<float>(size_t(seconds * 1000 + 0.5f), 0.0f), 1000, 1);
}

// A source with `c` as its clip on a new object "name", made active once the clip is set (as a scene
// loader does), so playOnAwake sees the clip.
inline engine::AudioSource* source(const std::string& name, std::shared_ptr<engine::AudioClip> c,
                                   bool playOnAwake = false, engine::Transform* parent = nullptr) {
    auto* go = engine::GameObject::create(name, parent);
    go->setActive(false);
    auto* s = go->addComponent<engine::AudioSource>();
    s->playOnAwake = playOnAwake;
    s->setClip(std::move(c));
    go->setActive(true);
    return s;
}

inline void steps(engine::Engine& eng, int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) eng.step(dt);
}

} // namespace audio_test

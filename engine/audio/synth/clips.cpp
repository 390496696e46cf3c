/*
 * Synthesises each named effect and music loop from oscillators, noise and filters, and keeps the
 * results in a shared cache. A table ties each name to the function that renders its samples and
 * to their rate. A lookup takes the cached clip, waits if another thread is making it, or else
 * renders it on the calling thread with the cache unlocked. Prewarming sends the same lookups
 * through worker threads, so both routes share one cache and one rule: a name is rendered by one
 * thread at a time. Seeds are fixed, so rendering a name again gives the same samples.
 */
#include "engine/audio/synth/clips.hpp"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/synth/dsp.hpp"
#include "engine/io/assets.hpp"

namespace engine::synth {

namespace {

constexpr float kRate = float(kSampleRate);
using Samples = std::vector<float>;

// Rounds to the nearest sample, so 0.06 s at 22050 Hz gives 1323 zeros. The length must not be
// negative, since it is converted to an unsigned size.
Samples buffer(float seconds, int rate = kSampleRate) { return Samples(size_t(seconds * float(rate) + 0.5f), 0.0f); }

// Makes `s` (rendered `fade` samples past the loop's end) loop without a seam: the overhang is blended
// into the start, so the sample after the last one is where the rendering would have gone on.
void seamless(Samples& s, size_t loop, size_t fade) {
    // At i = 0 the weight g is 0, so s[0] becomes s[loop], the sample rendered right after s[loop
    // - 1]. By the end of the fade the original start has taken over. The size check covers a
    // buffer with less overhang than `fade`.
    for (size_t i = 0; i < fade && loop + i < s.size(); ++i) {
        const float g = float(i) / float(fade);
        s[i] = s[i] * g + s[loop + i] * (1.0f - g);
    }
    // Drops the overhang once it is blended in; the loop length is exact, which whole-cycle
    // partials depend on.
    s.resize(loop);
}

// ---- effects -------------------------------------------------------------------------------------

// A running engine: a few harmonics of a low rumble with a little roughness. Every partial completes
// whole cycles in the clip, so it loops without a seam; pitch comes from the player's source.
Samples engineLoop() {
    const float seconds = 1.0f;
    // The tones repeat exactly after one second, so blending them with their overhang changes
    // nothing; the extra 20 ms is there for the filtered noise, which does not repeat.
    const size_t loop = size_t(seconds * kRate), fade = size_t(0.02f * kRate);
    Samples s(loop + fade);
    Noise noise(11);
    LowPass rough;
    const float base = 50.0f;   // 50 cycles in the second
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float firing = 0.5f + 0.5f * sine(t * base * 2.0f);   // the cylinders' pulse
        float v = 0.55f * sine(t * base) + 0.3f * sine(t * base * 2.0f + 0.1f) + 0.18f * sine(t * base * 3.0f) +
                  0.1f * saw(std::fmod(t * base * 4.0f + 0.5f, 1.0f));   // its ramp resets away from the seam
        v *= 0.7f + 0.3f * firing;
        v += 0.15f * rough.process(noise.next(), 400.0f, kRate) * firing;
        s[i] = v;
    }
    seamless(s, loop, fade);
    // Normalised after the blend, which can change the loudest sample. Edge fades are left out
    // here because they would make a dip at every pass of the loop.
    normalize(s, 0.8f);
    return s;
}

Samples click() {
    Samples s = buffer(0.06f);
    Phase ph;
    Noise noise(3);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        // The pitch slides from 1500 Hz to 1140 Hz over the 0.06 s. The Phase object accumulates
        // cycles, so a changing frequency bends the tone without a jump.
        s[i] = sine(ph.step(1500.0f - 6000.0f * t, kRate)) * adEnvelope(t, 0.001f, 0.012f) +
               0.3f * noise.next() * adEnvelope(t, 0.0005f, 0.003f);
    }
    normalize(s, 0.7f);
    // Fading after normalising can only lower samples, so the peak set above is never exceeded.
    fadeEdges(s, 16);
    return s;
}

// Two bright notes, the second ringing.
Samples coin() {
    Samples s = buffer(0.45f);
    Phase a, b;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        float v = 0;
        // Each note has its own Phase, so the second starts at phase 0 with its own attack. Notes
        // 83 and 88 are about 988 Hz and 1319 Hz.
        if (t < 0.08f) v = square(a.step(midiHz(83), kRate), 0.3f) * adEnvelope(t, 0.002f, 0.2f);
        else v = square(b.step(midiHz(88), kRate), 0.3f) * adEnvelope(t - 0.08f, 0.002f, 0.12f);
        s[i] = v * 0.5f;
    }
    LowPass lp;
    for (float& v : s) v = lp.process(v, 6000.0f, kRate);
    normalize(s, 0.6f);
    fadeEdges(s, 32);
    return s;
}

// Cracks of filtered noise over a dull thump: a crate giving way.
Samples woodBreak() {
    Samples s = buffer(0.55f);
    Noise noise(21);
    Svf body;
    const float cracks[] = {0.0f, 0.045f, 0.11f, 0.19f, 0.27f};
    Phase thump;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        float env = 0;
        // adEnvelope returns 0 for negative time, so a crack adds nothing before its start. Later
        // cracks are longer and weaker: decay grows from 25 ms to 65 ms while the gain falls from
        // 1 to 0.4.
        for (int k = 0; k < 5; ++k) env += adEnvelope(t - cracks[k], 0.001f, 0.025f + 0.01f * float(k)) * (1.0f - 0.15f * float(k));
        // The envelope shapes the noise before the filter, so the resonance rings on a little
        // after each crack.
        body.process(noise.next() * env, 900.0f + 500.0f * std::sin(t * 40.0f), 2.5f, kRate);
        s[i] = body.band() * 1.5f + 0.6f * sine(thump.step(110.0f - 80.0f * t, kRate)) * adEnvelope(t, 0.002f, 0.06f);
    }
    normalize(s, 0.8f);
    fadeEdges(s, 32);
    return s;
}

// An explosion: a falling boom under a roar of darkening noise.
Samples blast() {
    Samples s = buffer(1.8f);
    Noise noise(31);
    LowPass lp1, lp2;
    Phase boom;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        // The first filter's cutoff falls from 2650 Hz to about 180 Hz by the end, which darkens
        // the roar; the second holds a fixed 3000 Hz ceiling.
        const float roar = lp2.process(lp1.process(noise.next(), 2500.0f * std::exp(-t * 2.5f) + 150.0f, kRate),
                                       3000.0f, kRate);
        s[i] = 1.6f * roar * adEnvelope(t, 0.004f, 0.45f) +
               0.9f * sine(boom.step(70.0f * std::exp(-t * 1.5f) + 25.0f, kRate)) * adEnvelope(t, 0.003f, 0.35f);
    }
    normalize(s, 0.9f);
    fadeEdges(s, 64);
    return s;
}

// A bell partial stack: the inharmonic overtones of a small bell.
float bell(float t, float hz, float decay) {
    static const float ratios[] = {1.0f, 2.0f, 2.76f, 5.4f};
    static const float gains[] = {1.0f, 0.45f, 0.3f, 0.12f};
    float v = 0;
    // Higher partials die sooner: with decay 0.35 the four time constants are 0.35, 0.175, 0.117
    // and 0.0875 s. The top partial is 5.4 times the note, so at 22050 Hz notes above 95 would
    // push it past half the sample rate and alias.
    for (int k = 0; k < 4; ++k) v += gains[k] * std::sin(kTau * hz * ratios[k] * t) * std::exp(-t / (decay / (1.0f + float(k))));
    return v * std::fmin(t / 0.002f, 1.0f);
}

// `seq` holds pairs of start time in seconds and MIDI note. Each note rings from its start to the
// end of the buffer, so notes overlap, and entries with equal starts form a chord. The sum can
// exceed 1 until normalize scales it to `peak`.
Samples notes(const std::vector<std::pair<float, float>>& seq, float seconds, float decay, float peak) {
    Samples s = buffer(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        float v = 0;
        for (auto [at, note] : seq)
            if (t >= at) v += bell(t - at, midiHz(note), decay);
        s[i] = v;
    }
    normalize(s, peak);
    fadeEdges(s, 64);
    return s;
}

Samples checkpoint() { return notes({{0.0f, 84}, {0.09f, 88}, {0.18f, 91}}, 0.9f, 0.35f, 0.7f); }

// Nitro: a rising jet roar.
Samples nitro() {
    Samples s = buffer(1.6f);
    Noise noise(41);
    Svf jet;
    LowPass rumble;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float n = noise.next();
        // Both filters take the same noise sample, so the generator advances once per step. The
        // band centre climbs from 500 Hz to 2700 Hz in 1.2 s, and the envelope reaches zero at 1.6
        // s, where the buffer ends.
        jet.process(n, 500.0f + 2200.0f * std::fmin(t / 1.2f, 1.0f), 1.8f, kRate);
        s[i] = (jet.band() + 0.8f * rumble.process(n, 180.0f, kRate)) * arEnvelope(t, 0.08f, 1.3f, 0.3f);
    }
    normalize(s, 0.8f);
    fadeEdges(s, 64);
    return s;
}

// Brakes: a squeal that wavers, over a hiss of tyres.
Samples brake() {
    Samples s = buffer(0.8f);
    Noise noise(51);
    Svf hiss;
    Phase squeal;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        hiss.process(noise.next(), 3000.0f, 4.0f, kRate);
        const float tone = sine(squeal.step(1900.0f + 60.0f * std::sin(kTau * 7.0f * t), kRate));
        s[i] = (0.5f * tone + 0.8f * hiss.band()) * arEnvelope(t, 0.03f, 0.5f, 0.3f);
    }
    normalize(s, 0.6f);
    fadeEdges(s, 64);
    return s;
}

// A big fan: air chopped by the blades, 12 passes a second (whole cycles in the loop).
Samples fanLoop() {
    const size_t loop = size_t(kRate), fade = size_t(0.03f * kRate);
    Samples s(loop + fade);
    Noise noise(61);
    Svf air;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        air.process(noise.next(), 700.0f, 1.2f, kRate);
        // The chop swings between 0.55 and 1, and the cube narrows its peaks. The passes per
        // second must stay a whole number, or the chop would not line up where the loop restarts.
        const float chop = 0.55f + 0.45f * std::pow(0.5f + 0.5f * std::sin(kTau * 12.0f * t), 3.0f);
        s[i] = (air.band() + 0.3f * air.low()) * chop;
    }
    seamless(s, loop, fade);
    normalize(s, 0.7f);
    return s;
}

Samples reward() {
    return notes({{0.0f, 72}, {0.12f, 76}, {0.24f, 79}, {0.36f, 84}, {0.6f, 84}, {0.6f, 88}, {0.6f, 91}}, 2.0f,
                 0.5f, 0.75f);
}

// A sad falling line on a wobbling horn.
Samples fail() {
    Samples s = buffer(1.7f);
    const float seq[] = {67, 66, 65, 64};
    Phase ph;
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        // Notes start every 0.3 s, and the clamp lets the last run on: t = 1.5 gives 5, held to 3,
        // so local is 0.6. That note starts at 0.9 s and its 0.8 s end with the buffer at 1.7 s.
        const int k = std::min(int(t / 0.3f), 3);
        const float local = t - 0.3f * float(k);
        const float len = k == 3 ? 0.8f : 0.28f;
        const float hz = midiHz(seq[k] - 12) * (1.0f + (k == 3 ? 0.012f * std::sin(kTau * 5.0f * local) : 0.0f));
        const float v = saw(ph.step(hz, kRate)) * arEnvelope(local, 0.02f, len - 0.05f, 0.05f);
        s[i] = lp.process(v, 900.0f + 600.0f * std::exp(-local * 4.0f), kRate);
    }
    normalize(s, 0.7f);
    fadeEdges(s, 64);
    return s;
}

// ---- music ---------------------------------------------------------------------------------------

// A small step sequencer: instruments render notes into a loop; a note's tail past the end wraps to
// the start, so the track loops without a seam.
struct Track {
    int rate;
    float bpm;
    int beats;
    Samples s;
    Track(int rate_, float bpm_, int beats_) : rate(rate_), bpm(bpm_), beats(beats_) {
        // For example, 32 beats at 112 bpm make 378000 samples at 22050 Hz. Tempo and beat count
        // must be positive, because add() takes indices modulo this size.
        s.assign(size_t(double(beats) * 60.0 / bpm * rate + 0.5), 0.0f);
    }
    float beatSeconds() const { return 60.0f / bpm; }
    void add(float beat, float seconds, const std::function<float(float)>& voice, float gain) {
        const size_t start = size_t(beat * beatSeconds() * float(rate));
        const size_t n = size_t(seconds * float(rate));
        // Calls the voice once per sample with time rising from 0, an order that voices holding
        // filter state rely on. The modulo wraps tails: the menu's last pluck starts at beat 31.5,
        // lasts 0.4 s and spills about 2900 samples into the start.
        for (size_t i = 0; i < n; ++i) s[(start + i) % s.size()] += gain * voice(float(i) / float(rate));
    }
};

// A drum: a sine falling from 155 Hz to 45 Hz (its phase is the integral of that sweep).
float kick(float t) {
    // Computed from t alone, so the same function serves every beat with no state to reset.
    const float phase = 45.0f * t + 110.0f * (1.0f - std::exp(-t * 30.0f)) / 30.0f;
    return std::sin(kTau * phase) * std::exp(-t * 9.0f);
}

// The generator and filter sit behind shared pointers because std::function needs a copyable
// callable and the lambda's call operator is const. Copies share that state, so each hit needs a
// fresh noiseHit to start from its seed.
std::function<float(float)> noiseHit(uint32_t seed, float decay, float cutoff, bool high) {
    auto noise = std::make_shared<Noise>(seed);
    auto f = std::make_shared<Svf>();
    return [=](float t) {
        f->process(noise->next(), cutoff, 0.8f, float(kMusicRate));
        return (high ? f->high() : f->band()) * std::exp(-t / decay);
    };
}

std::function<float(float)> pluck(float note, float decay, float bright) {
    const float hz = midiHz(note);
    return [=](float t) {
        const float p = std::fmod(hz * t, 1.0f);
        return (0.6f * triangle(p) + bright * saw(p)) * adEnvelope(t, 0.004f, decay);
    };
}

std::function<float(float)> pad(float note, float seconds) {
    const float hz = midiHz(note);
    return [=](float t) {
        // The second saw is 0.5% sharp, so the two drift in and out of phase: about 1.3 times a
        // second at note 60.
        const float v = saw(std::fmod(hz * t, 1.0f)) + saw(std::fmod(hz * 1.005f * t, 1.0f));
        return 0.5f * v * arEnvelope(t, 0.25f, seconds - 0.3f, 0.3f);
    };
}

std::function<float(float)> bass(float note, float seconds) {
    const float hz = midiHz(note);
    return [=](float t) {
        const float p = std::fmod(hz * t, 1.0f);
        // Release starts at 80% of the note and reaches zero at its end, so back-to-back bass
        // notes join without a click.
        return (0.8f * sine(p) + 0.35f * square(p)) * arEnvelope(t, 0.005f, seconds * 0.8f, seconds * 0.2f);
    };
}

void drums(Track& tr, bool busy) {
    for (int b = 0; b < tr.beats; ++b) {
        tr.add(float(b), 0.4f, kick, busy || b % 2 == 0 ? 0.9f : 0.0f);
        if (b % 2 == 1) tr.add(float(b), 0.25f, noiseHit(100u + uint32_t(b), 0.07f, 1800.0f, false), 0.6f);
        // The seed b * 4 + h differs for every hat, as h stays below 4, so no two hats repeat the
        // same noise.
        for (int h = 0; h < (busy ? 4 : 2); ++h)
            tr.add(float(b) + float(h) / (busy ? 4.0f : 2.0f), 0.06f, noiseHit(500u + uint32_t(b * 4 + h), 0.015f, 7000.0f, true), 0.25f);
    }
}

// Chords as root notes of a progression, one per bar of four beats.
void harmony(Track& tr, const std::vector<int>& roots, bool arpeggio) {
    const float bar = 4.0f * tr.beatSeconds();
    for (int bi = 0; bi * 4 < tr.beats; ++bi) {
        // The progression repeats when the track has more bars than roots, so `roots` must not be
        // empty. Eight bars play four chords twice.
        const int root = roots[size_t(bi) % roots.size()];
        // Roots on D, E and A get a minor third; every other root gets a major one. A progression
        // in another key needs this test changed.
        const bool minor = root % 12 == 9 || root % 12 == 4 || root % 12 == 2;
        const int third = minor ? 3 : 4;
        for (int n : {0, third, 7}) tr.add(float(bi * 4), bar, pad(float(root + n), bar), 0.07f);
        // The bass sits two octaves below the root and moves to the fifth on the bar's last beat:
        // root 60 plays 36, 36, 36, 43.
        for (int q = 0; q < 4; ++q) tr.add(float(bi * 4 + q), tr.beatSeconds(), bass(float(root - 24 + (q == 3 ? 7 : 0)), tr.beatSeconds()), 0.35f);
        if (arpeggio) {
            const int pattern[8] = {0, third, 7, 12, 7, third, 12, 7 + 12};
            for (int k = 0; k < 8; ++k)
                tr.add(float(bi * 4) + float(k) * 0.5f, 0.4f, pluck(float(root + 12 + pattern[k]), 0.12f, 0.3f), 0.16f);
        }
    }
}

Samples finish(Track& tr) {
    normalize(tr.s, 0.7f);
    // The explicit move is needed because tr.s is a member, not a local, and would otherwise be
    // copied. The track is left without its samples.
    return std::move(tr.s);
}

Samples menuMusic() {
    Track tr(kMusicRate, 112.0f, 32);
    drums(tr, false);
    harmony(tr, {60, 67, 69, 65}, true);   // C G Am F
    return finish(tr);
}

Samples driveMusic() {
    Track tr(kMusicRate, 138.0f, 32);
    drums(tr, true);
    harmony(tr, {57, 65, 60, 67}, true);   // Am F C G
    return finish(tr);
}

Samples completeMusic() {
    Track tr(kMusicRate, 100.0f, 16);
    drums(tr, false);
    harmony(tr, {65, 67, 64, 69}, false);   // F G Em Am
    return finish(tr);
}

// ---- the registry --------------------------------------------------------------------------------

struct Recipe {
    const char* name;
    Samples (*make)();
    // Must match the rate `make` renders at, or the clip plays at the wrong pitch and length.
    int rate;
};

const Recipe kRecipes[] = {
    {"Audio/engine", engineLoop, kSampleRate},   {"Audio/click", click, kSampleRate},
    {"Audio/coin", coin, kSampleRate},           {"Audio/woodBreak", woodBreak, kSampleRate},
    {"Audio/blast", blast, kSampleRate},         {"Audio/checkpoint", checkpoint, kSampleRate},
    {"Audio/nitro", nitro, kSampleRate},         {"Audio/brake", brake, kSampleRate},
    {"Audio/fan", fanLoop, kSampleRate},         {"Audio/reward", reward, kSampleRate},
    {"Audio/fail", fail, kSampleRate},           {"Music/menu", menuMusic, kMusicRate},
    {"Music/drive", driveMusic, kMusicRate},     {"Music/complete", completeMusic, kMusicRate},
};

const Recipe* recipe(std::string_view name) {
    for (const Recipe& r : kRecipes)
        if (name == r.name) return &r;
    return nullptr;
}

// The mutex guards every other member. A name is in `making` while a thread renders it and moves
// to `clips` under one lock, so other threads never see it in neither place in between. The
// destructor joins the workers because destroying a joinable std::thread ends the program, and
// they still use these members.
struct Cache {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    std::vector<std::string> making;   // names some thread is making now
    std::vector<std::thread> workers;
    bool started = false;
    ~Cache() {
        for (std::thread& t : workers)
            if (t.joinable()) t.join();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

const std::vector<std::string>& clipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Recipe& r : kRecipes) n.emplace_back(r.name);
        return n;
    }();
    return names;
}

bool isClipName(std::string_view name) { return recipe(name) != nullptr; }

std::shared_ptr<AudioClip> synthesize(std::string_view name) {
    const Recipe* r = recipe(name);
    if (!r) return nullptr;
    auto made = AudioClip::create(r->name, r->make(), r->rate, 1);
    if (made) made->path = r->name;
    return made;
}

std::shared_ptr<AudioClip> clip(std::string_view name) {
    const Recipe* r = recipe(name);
    if (!r) return nullptr;
    Cache& c = cache();
    {
        std::unique_lock lock(c.mutex);
        for (;;) {
            if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
            // The loop ends with the lock still held, so the name is claimed below before another
            // thread can look. After a wait both lists are checked again, since the wake may be
            // for another clip.
            if (std::find(c.making.begin(), c.making.end(), name) == c.making.end()) break;
            c.changed.wait(lock);
        }
        c.making.emplace_back(name);
    }
    // Rendered without the lock, so other threads can fetch or make different clips meanwhile.
    auto made = synthesize(name);
    std::lock_guard lock(c.mutex);
    std::erase(c.making, std::string(name));
    // A null result is stored too, so waiters wake and get null, and later calls do not try again.
    c.clips[std::string(name)] = made;
    c.changed.notify_all();
    return made;
}

void prewarm() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (c.started) return;
    c.started = true;
    // Each music piece on a worker of its own: the start waits for the longest piece rather than for
    // all three in a row. The menu's piece is the first one played, the effects follow it on its worker.
    c.workers.emplace_back([] {
        clip("Music/menu");
        // The cached menu piece comes back at once. The other two music pieces are waited for, or
        // made here if their workers have not claimed them yet.
        for (const Recipe& r : kRecipes) clip(r.name);
    });
    c.workers.emplace_back([] { clip("Music/drive"); });
    c.workers.emplace_back([] { clip("Music/complete"); });
}

bool stillMaking(std::string_view name) {
    if (!recipe(name)) return false;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.started && c.clips.find(name) == c.clips.end();
}

void waitForPrewarm() {
    Cache& c = cache();
    std::vector<std::thread> ts;
    {
        std::lock_guard lock(c.mutex);
        // Threads are taken out under the lock but joined after it is released: the workers need
        // the same mutex in clip(), so joining while holding it would deadlock.
        ts = std::move(c.workers);
        c.workers.clear();
    }
    for (std::thread& t : ts)
        if (t.joinable()) t.join();
}

void registerSynthClips() {
    Assets::registerLoader(AudioClip::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        return clip(path);
    });
}

} // namespace engine::synth

#pragma once
// Animator: a small state machine of keyframed clips on an object and its children.
//
// Each state plays one clip. A clip's tracks animate, on the object or a child found by path,
// the local position, local rotation (Euler angles), local scale, a colour, the active flag, or a
// float field of a reflected component; its events call reflected operations on the components of
// the animator's object at given clip times. States change through transitions: on a named
// trigger, at an exit time (normalized: 1 = the clip's end), or both; any-state transitions apply
// from every state. The first state (or `defaultState`) is where the animator starts and where
// rebind() restarts it.
//
// Details that callers rely on:
// - Triggers stay set until a transition uses them or resetTrigger clears them.
// - At most one transition is taken per frame; state changes are instant (no blending).
// - A non-looping clip holds its last frame; a looping one wraps, and its normalized time keeps
//   counting up (1.5 = half-way through the second play).
// - Disabling the animator freezes it where it is; enabling it again resumes from there.
//   "Restart" is rebind().
// - Scaled time by default (frozen at time scale 0); `ignoreTimeScale` for menus that animate
//   while the game is frozen.
// - A channel curve with no keys leaves that component of the property as it is.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class AnimProperty { LocalPosition, LocalRotation, LocalScale, Color, Active, Float };

struct AnimTrack {
    static constexpr const char* recordName = "AnimTrack";
    std::string path;   // child path from the animator's object ("Lid/Hinge"); empty = the object
    AnimProperty property = AnimProperty::LocalPosition;
    // Float: the component class and its field (a dotted path works). Color: when set, a Color
    // field of that component; when empty, the colour hooks (see Animator::addColorHook).
    std::string component;
    std::string field;
    // Channels: x, y, z for vectors and Euler angles; r, g, b, a for colours; x alone for Active
    // (on at 0.5 and above) and Float.
    AnimationCurve x, y, z, w;
    static void reflect(TypeInfo<AnimTrack>& t);
};

enum class AnimEventArg { None, Int, Float, String, Bool };

struct AnimEvent {
    static constexpr const char* recordName = "AnimEvent";
    float time = 0;         // seconds into the clip
    std::string function;   // operation called on every component of the object that has it
    AnimEventArg argType = AnimEventArg::None;
    int intArg = 0;
    float floatArg = 0;
    std::string stringArg;
    bool boolArg = false;
    static void reflect(TypeInfo<AnimEvent>& t);
};

struct AnimClip {
    static constexpr const char* recordName = "AnimClip";
    std::string name;
    float length = 0;   // seconds; 0 = up to the last key or event
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
    static void reflect(TypeInfo<AnimClip>& t);
    // The length in use (the explicit one, else the last key or event time).
    float duration() const;
};

struct AnimTransition {
    static constexpr const char* recordName = "AnimTransition";
    std::string to;        // target state name
    std::string trigger;   // empty: no trigger needed
    // Without a trigger a transition always waits for its exit time.
    bool hasExitTime = false;
    float exitTime = 1;   // normalized time of the state
    static void reflect(TypeInfo<AnimTransition>& t);
};

struct AnimState {
    static constexpr const char* recordName = "AnimState";
    std::string name;
    std::string tag;   // free label the game checks ("empty")
    float speed = 1;
    AnimClip clip;
    std::vector<AnimTransition> transitions;
    static void reflect(TypeInfo<AnimState>& t);
};

class Animator : public Behaviour {
public:
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyStateTransitions;
    std::string defaultState;   // empty: the first state
    float speed = 1;            // multiplies every state's speed; negative counts as 0
    bool ignoreTimeScale = false;

    Animator();
    ~Animator() override;

    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool isTriggerSet(const std::string& name) const;
    // Jumps to a state at its start (unknown names are logged and change nothing).
    void play(const std::string& stateName);
    // Back to the default state at its start, triggers cleared, bindings looked up again.
    void rebind();

    std::string currentStateName() const;
    std::string currentStateTag() const;
    bool currentStateHasTag(const std::string& tag) const;
    bool isInState(const std::string& name) const;
    // Time in the current state over its clip's length (1 and more once a clip has played).
    float normalizedTime() const;
    bool hasState(const std::string& name) const;
    AnimState* findState(const std::string& name);

    // Colour without a named field goes through these hooks (the UI and the renderer add theirs:
    // an image's tint, a material's colour). Each tries in turn; the first that handles the object
    // wins. `get` fills the current colour (used for channels a track leaves alone).
    struct ColorHook {
        std::function<bool(GameObject&, Color&)> get;
        std::function<bool(GameObject&, const Color&)> set;
    };
    static int addColorHook(ColorHook hook);
    static void removeColorHook(int id);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<Animator>& t);

private:
    friend class AnimSystem;
    struct Binding;
    void tick();
    int defaultIndex() const;
    int effectiveIndex() const { return current_ >= 0 ? current_ : defaultIndex(); }
    void enter(int index);
    void bind();
    void sample();
    void fireEvents(double from, double to, bool inclusiveFrom);
    bool tryTransition();
    void callEvent(const AnimEvent& e);

    int current_ = -1;
    double time_ = 0;
    bool fromInclusive_ = true;   // events at the very start of a state fire on its first frame
    uint64_t enterCount_ = 0;     // detects state changes made by event callbacks
    std::vector<std::string> triggers_;
    std::vector<Binding> bindings_;
    const AnimTrack* boundTracks_ = nullptr;   // the track list the bindings were made for
};

} // namespace engine

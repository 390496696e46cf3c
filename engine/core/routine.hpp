#pragma once
// Routines: C++20 coroutines owned by a behaviour, resumed by the engine once per frame.
//   Routine Blink() { for (int i = 0; i < 4; ++i) { toggle(); co_await WaitForSeconds(0.5f); } }
//   startRoutine(Blink(), "Blink");
#include <coroutine>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
struct RoutineEntry;
}

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;   // the routine awaiting this one, if any
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
        h_ = {};
    }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting another routine runs it to its end as part of this one. The routine is its own awaiter:
    // g++ 12 destroys other temporaries of a co_await expression twice when a suspended routine is
    // destroyed, so nothing but the awaiter may own resources there.
    bool await_ready() const { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() const {}

private:
    Handle h_;
};

namespace detail {
// What the running routine waits for; set by the awaitables below.
enum class WaitKind { None, Frame, Scaled, Realtime, FixedStep, Until };
void setWait(std::coroutine_handle<> leaf, WaitKind kind, double seconds, std::function<bool()> pred = {});
} // namespace detail

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, detail::WaitKind::Scaled, seconds); }
    void await_resume() const {}
};

// Counts unscaled time, so it runs while the game is frozen (time scale 0).
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, detail::WaitKind::Realtime, seconds); }
    void await_resume() const {}
};

struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, detail::WaitKind::Frame, 0); }
    void await_resume() const {}
};

struct WaitForFixedUpdate {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, detail::WaitKind::FixedStep, 0); }
    void await_resume() const {}
};

// Checked once per frame; resumes in the first frame the predicate holds. The predicate may capture
// only trivially destructible things (this, pointers, numbers): g++ 12 destroys the temporaries of a
// co_await expression twice when the waiting routine is destroyed, which would free a captured
// string or shared pointer twice. Keep richer state in the routine's own variables.
struct WaitUntil {
    std::function<bool()> pred;
    template <class F>
    explicit WaitUntil(F&& p) : pred(std::forward<F>(p)) {
        static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
                      "capture only pointers and numbers in a WaitUntil predicate");
    }
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) { detail::setWait(h, detail::WaitKind::Until, 0, std::move(pred)); }
    void await_resume() const {}
};

} // namespace engine

// Routines and delayed calls: the engine's cooperative scheduler.
#include <algorithm>
#include <exception>

#include "engine/core/engine_impl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/time_state.hpp"

namespace engine {

// Rethrows the exception in flight to learn its type, logs it and swallows it. The coroutine then
// goes on to final_suspend, so the routine counts as done, and a routine awaiting it carries on as
// after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("a routine ended with an error: ") + e.what());
    } catch (...) {
        Log::error("a routine ended with an unknown error");
    }
}

// Called from the await_suspend of the awaitables. It finds the entry through `running`, which
// resume() sets around each resumption, so a wait can only be recorded for a routine the scheduler
// is running.
void detail::setWait(std::coroutine_handle<> leaf, WaitKind kind, double seconds, std::function<bool()> pred) {
    Engine* eng = Engine::tryCurrent();
    RoutineEntry* e = eng ? eng->impl().running : nullptr;
    if (!e) {
        Log::error("a routine waited without being started by startRoutine; it will never resume");
        return;
    }
    const auto& ts = timeState();
    // The innermost coroutine that suspended. With nested routines the next resume goes straight
    // to it, not to the top one.
    e->leaf = leaf;
    // Must match the number of entries waiting for a fixed step, since resumeRoutines(true)
    // returns at once when it is zero. resume() and sweepRoutines() take it down again.
    if (kind == WaitKind::FixedStep) eng->impl().fixedWaiters++;
    e->wait = kind;
    e->frame = ts.frameCount;
    e->pred = std::move(pred);
    // A scaled wait of 0.5 set at time 10.0 is due at 10.5. The kinds other than Scaled and
    // Realtime get a value too, but nothing reads it.
    e->until = kind == WaitKind::Scaled ? ts.time + seconds : ts.unscaledTime + seconds;
}

// Runs the routine up to its first wait before returning, so the handle may name one that has
// already finished. When the start is refused the handle is empty and `r` still owns the
// coroutine, which its destructor frees.
RoutineHandle EngineImpl::startRoutine(Behaviour* b, Routine r, std::string name) {
    if (!r.handle()) return {};
    if (!b->gameObject().activeInHierarchy() || b->isDestroying()) {
        Log::debug("routine " + (name.empty() ? std::string("(unnamed)") : name) + " not started: " +
                   b->gameObject().name() + " is inactive");
        return {};
    }
    auto e = std::make_unique<detail::RoutineEntry>();
    e->id = nextRoutineId++;
    e->owner = b;
    e->name = std::move(name);
    // From here the entry owns the coroutine frame, and sweepRoutines() destroys it.
    e->top = r.release();
    e->leaf = e->top;
    // The entry lives on the heap, so this reference survives the vector growing when the routine
    // starts others during resume().
    detail::RoutineEntry& ref = *e;
    routines.push_back(std::move(e));
    b->routineCount_++;
    resume(ref);
    return RoutineHandle{ref.id};
}

void EngineImpl::resume(detail::RoutineEntry& e) {
    // A running routine may start another, which resumes inside this call; the outer one is put
    // back afterwards so its own next wait lands on its own entry.
    detail::RoutineEntry* prev = running;
    running = &e;
    // Taken down before resuming, because the routine may wait for a fixed step again and count
    // itself anew.
    if (e.wait == detail::WaitKind::FixedStep) fixedWaiters--;
    e.wait = detail::WaitKind::None;
    auto leaf = e.leaf;
    leaf.resume();
    running = prev;
    // Tests the top coroutine, not the leaf: when an awaited routine ends, control passes to its
    // parent within the same resume, so only the top one tells that the whole chain is over.
    if (e.top.done()) {
        e.finished = true;
        routinesToSweep = true;
    }
}

// Only marks the entries. A routine may thus stop itself: it runs on to its next suspension and is
// not resumed after that. The sweep lowers routineCount_.
void EngineImpl::stopRoutinesOf(Behaviour* b) {
    if (b->routineCount_ == 0) return;
    for (auto& e : routines)
        if (!e->stopped && !e->finished && e->owner.get() == b) {
            e->stopped = true;
            routinesToSweep = true;
        }
}

void EngineImpl::resumeRoutines(bool fixedStep) {
    const auto& ts = detail::timeState();
    if (fixedStep && fixedWaiters == 0) return;
    const size_t n = routines.size();   // routines started while resuming wait for the next pass
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineEntry& e = *routines[i];
        // The running entry can turn up here if a routine causes a pass; resuming a coroutine that
        // is not suspended is undefined.
        if (e.stopped || e.finished || &e == running) continue;
        Behaviour* owner = e.owner.get();
        if (!owner || owner->isDestroying()) {
            e.stopped = true;
            routinesToSweep = true;
            continue;
        }
        bool ready = false;
        if (fixedStep) {
            // No frame check here, so a routine can advance on several fixed steps of one frame.
            ready = e.wait == detail::WaitKind::FixedStep;
        } else if (ts.frameCount > e.frame) {   // never twice in the frame that set the wait
            switch (e.wait) {
            case detail::WaitKind::None:
            case detail::WaitKind::Frame: ready = true; break;
            // Waits end on the first frame at or past the deadline: one due at 10.5 with frames at
            // 10.49 and 10.51 resumes at 10.51.
            case detail::WaitKind::Scaled: ready = ts.time >= e.until; break;
            case detail::WaitKind::Realtime: ready = ts.unscaledTime >= e.until; break;
            case detail::WaitKind::Until: ready = !e.pred || e.pred(); break;
            case detail::WaitKind::FixedStep: break;
            }
        }
        if (ready) resume(e);
    }
    sweepRoutines();
}

void EngineImpl::sweepRoutines() {
    if (running || !routinesToSweep) return;   // never free frames while one of them is on the stack
    routinesToSweep = false;
    auto it = std::remove_if(routines.begin(), routines.end(), [](const std::unique_ptr<detail::RoutineEntry>& e) {
        if (!e->stopped && !e->finished) return false;
        if (Behaviour* b = e->owner.get()) b->routineCount_--;
        // An entry stopped during a fixed-step wait never went through resume(), so its count is
        // still held.
        if (e->wait == detail::WaitKind::FixedStep) Engine::current().impl().fixedWaiters--;
        // Also ends the nested routines, whose Routine objects live in the frames being destroyed.
        if (e->top) e->top.destroy();
        return true;
    });
    routines.erase(it, routines.end());
}

// Runs each due call at most once per pass, earliest due time first and in order of scheduling
// among equals.
void EngineImpl::runInvokes() {
    const double now = Time::timeExact();
    const uint64_t seqLimit = invokeSeq;   // calls added while running wait for the next frame
    std::vector<size_t> due;
    for (size_t i = 0; i < invokes.size(); ++i)
        if (!invokes[i].cancelled && invokes[i].seq < seqLimit && invokes[i].due <= now) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return invokes[a].due != invokes[b].due ? invokes[a].due < invokes[b].due : invokes[a].seq < invokes[b].seq;
    });
    // Called methods may add calls and move the vector's elements, so each call is looked up again
    // by its sequence number.
    std::vector<uint64_t> dueSeqs;
    for (size_t i : due) dueSeqs.push_back(invokes[i].seq);
    for (uint64_t seq : dueSeqs) {
        auto it = std::find_if(invokes.begin(), invokes.end(), [seq](const detail::DelayedCall& c) { return c.seq == seq; });
        if (it == invokes.end() || it->cancelled) continue;
        Behaviour* b = it->owner.get();
        const std::string method = it->method;
        // Updated before the call, so the method sees its own state and can cancel itself.
        // Counting from the old due time avoids drift: due 2.0 with rate 0.5, run at 2.02, is next
        // due at 2.5.
        if (it->rate > 0) it->due += it->rate;
        else it->cancelled = true;
        if (!b || b->isDestroying()) {
            it->cancelled = true;
            continue;
        }
        Value ret;
        std::string err;
        if (!callMethod(*b, method, {}, ret, err)) {
            Log::warning("delayed call " + method + " on " + b->gameObject().name() + " failed: " + err);
            // `it` may be invalid after the call. A failing repeating call is dropped rather than
            // failing again each period.
            auto again = std::find_if(invokes.begin(), invokes.end(), [seq](const detail::DelayedCall& c) { return c.seq == seq; });
            if (again != invokes.end()) again->cancelled = true;
        }
    }
    invokes.erase(std::remove_if(invokes.begin(), invokes.end(),
                                 [](const detail::DelayedCall& c) { return c.cancelled || !c.owner; }),
                  invokes.end());
}

// ---- Behaviour's scheduling operations ----

RoutineHandle Behaviour::startRoutine(Routine routine, std::string name) {
    return Engine::current().impl().startRoutine(this, std::move(routine), std::move(name));
}

void Behaviour::stopRoutine(RoutineHandle h) {
    if (!h) return;
    for (auto& e : Engine::current().impl().routines)
        if (e->id == h.id && e->owner.get() == this) e->stopped = Engine::current().impl().routinesToSweep = true;
}

void Behaviour::stopRoutine(std::string_view name) {
    // Stops all of this behaviour's routines with that name, not just the first.
    for (auto& e : Engine::current().impl().routines)
        if (e->name == name && e->owner.get() == this) e->stopped = Engine::current().impl().routinesToSweep = true;
}

void Behaviour::stopAllRoutines() { Engine::current().impl().stopRoutinesOf(this); }

bool Behaviour::isRoutineRunning(RoutineHandle h) const {
    if (!h) return false;
    for (auto& e : Engine::current().impl().routines)
        if (e->id == h.id) return !e->stopped && !e->finished;
    return false;
}

// The negative rate marks a one-shot call for runInvokes().
void Behaviour::invoke(std::string method, float delay) { invokeRepeating(std::move(method), delay, -1); }

// A negative delay counts as zero. Even then a call added from within a delayed call waits for the
// next pass.
void Behaviour::invokeRepeating(std::string method, float delay, float rate) {
    auto& m = Engine::current().impl();
    m.invokes.push_back({Ref<Behaviour>(this), std::move(method), Time::timeExact() + std::max(0.0f, delay), rate,
                         m.invokeSeq++, false});
}

// Flags instead of erasing, as this may be called from a method that runInvokes() is running.
void Behaviour::cancelInvoke(std::string_view method) {
    for (auto& c : Engine::current().impl().invokes)
        if (c.owner.get() == this && c.method == method) c.cancelled = true;
}

void Behaviour::cancelInvoke() {
    for (auto& c : Engine::current().impl().invokes)
        if (c.owner.get() == this) c.cancelled = true;
}

bool Behaviour::isInvoking(std::string_view method) const {
    for (auto& c : Engine::current().impl().invokes)
        if (!c.cancelled && c.owner.get() == this && c.method == method) return true;
    return false;
}

bool Behaviour::isInvoking() const {
    for (auto& c : Engine::current().impl().invokes)
        if (!c.cancelled && c.owner.get() == this) return true;
    return false;
}

} // namespace engine

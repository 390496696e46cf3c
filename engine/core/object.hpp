#pragma once
// Base of every scene object and component, and Ref<T>: the weak handle the game keeps instead of
// raw pointers. A Ref reads null once its target has been destroyed, so "a missing object skips the
// step" is `if (!ref) return;`.
#include <cstdint>
#include <string>

namespace engine {

struct EngineImpl;

struct ObjectHandle {
    uint32_t index = 0;        // slot in the object table; 0 is never used
    uint32_t generation = 0;
    bool operator==(const ObjectHandle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    // A number unique for the run of the program (never reused).
    uint64_t instanceId() const { return instanceId_; }

    // Marked for destruction at the end of the frame (still reachable until then).
    bool isDestroying() const { return destroying_; }

    // Resolves a handle; null when the object is gone.
    static Object* resolve(ObjectHandle h);

protected:
    friend struct EngineImpl;
    friend class GameObject;
    bool destroying_ = false;

private:
    ObjectHandle handle_;
    uint64_t instanceId_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(Object::resolve(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    ObjectHandle handle() const { return handle_; }
    void reset() { handle_ = {}; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectHandle handle_;
};

} // namespace engine

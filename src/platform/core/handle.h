#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Raised when code uses a reference whose target has been destroyed (or was never set).
class MissingReferenceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Object;

// A generational handle: a slot index plus the generation the slot had when the handle was
// made. A destroyed target bumps its slot's generation, so stale handles are detected and
// never dereferenced.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = empty handle
    constexpr bool operator==(const Handle&) const = default;
};

class HandleTable {
  public:
    static Handle add(Object* target);
    static void remove(Handle h);
    static Object* resolve(Handle h) {
        if (h.generation == 0 || h.index >= slots().size()) return nullptr;
        const Slot& s = slots()[h.index];
        return s.generation == h.generation ? s.target : nullptr;
    }

  private:
    struct Slot {
        Object* target = nullptr;
        uint32_t generation = 1;
    };
    // Defined here so that resolving a handle, which the engine does all the time, is inlined.
    static std::vector<Slot>& slots() {
        static std::vector<Slot> s(1);  // slot 0 is never used, so {0,0} stays the empty handle
        return s;
    }
    static std::vector<uint32_t>& freeSlots();
};

// Base of everything a handle can name: scene objects and their components.
class Object {
  public:
    Object() : handle_(HandleTable::add(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { HandleTable::remove(handle_); }
    Handle handle() const { return handle_; }

  private:
    Handle handle_;
};

// A reference to an object or component that may outlive its target. It tests as false
// once the target is destroyed; dereferencing it then raises MissingReferenceError.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(HandleTable::resolve(handle_)); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(std::nullptr_t) const { return !alive(); }
    void reset() { handle_ = {}; }

  private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReferenceError("a reference to a destroyed or missing object was used");
        return *p;
    }
    Handle handle_;
};

}  // namespace platform

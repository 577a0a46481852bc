#pragma once
// Base of everything the scene owns (game objects and components), and the weak handle between them.
// Every live Object sits in a slot of one registry; a Ref<T> holds the slot and its generation, so it
// reads as null once the object is gone, even if the slot has been reused since.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t SlotIndex() const { return slot_; }
    uint32_t SlotGeneration() const { return generation_; }
    // True from Destroy() until the object is actually deleted at the end of the frame.
    bool IsDestroying() const { return destroying_; }

    static Object* Resolve(uint32_t slot, uint32_t generation);
    static size_t LiveCount();

protected:
    Object();

private:
    friend class World;
    uint32_t slot_;
    uint32_t generation_;
    bool destroying_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit, refs are handed around like pointers
        if (p) {
            slot_ = p->SlotIndex();
            generation_ = p->SlotGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(Object::Resolve(slot_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { slot_ = 0, generation_ = 0; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live object
};

}  // namespace engine

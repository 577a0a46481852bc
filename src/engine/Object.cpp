/*
 * Constructing an object claims a registry slot, the most recently freed one if there is any, and
 * destroying it empties that slot, so a slot and generation pair tells whether its object still
 * exists.
 */
#include "engine/Object.h"

#include <cstddef>

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

struct Registry {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    auto& r = Reg();
    if (!r.freeList.empty()) {
        slot_ = r.freeList.back();
        r.freeList.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
    }
    Slot& s = r.slots[slot_];
    s.object = this;
    // A slot's first object gets generation 1 and the next one 2, so a handle still holding 1
    // stops matching.
    generation_ = ++s.generation;
    if (generation_ == 0) generation_ = ++s.generation;  // wrapped: 0 is reserved for "none"
    ++r.live;
}

Object::~Object() {
    auto& r = Reg();
    Slot& s = r.slots[slot_];
    s.object = nullptr;
    r.freeList.push_back(slot_);
    --r.live;
}

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
    auto& r = Reg();
    if (slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[slot];
    // A freed slot keeps its generation until reuse; the handle then matches but reads the null
    // object.
    return s.generation == generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return Reg().live; }

}  // namespace engine

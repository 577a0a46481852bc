/*
 * Works in two passes, first comparing the names present with the templates, then building the
 * missing ones, so nothing spawned here changes which templates are due.
 */
#include "framework/UniqueNamedObject.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace Orvanta {

void UniqueNamedObjectInstancer::Awake() {
    engine::World& w = world();
    std::vector<std::string> existing;
    for (UniqueNamedObject* u : w.FindObjectsOfType<UniqueNamedObject>(true)) existing.push_back(u->gameObject()->name());
    // Points into uniqueNamedObjectPrefabs, which must not be resized until the spawning loop
    // ends.
    std::vector<const UniqueNamedObjectPrefab*> due;
    for (const UniqueNamedObjectPrefab& p : uniqueNamedObjectPrefabs)
        if (std::find(existing.begin(), existing.end(), p.name) == existing.end()) due.push_back(&p);
    for (const UniqueNamedObjectPrefab* p : due) {
        engine::World::BuildScope scope(w);
        if (engine::GameObject* g = w.Instantiate(p->build)) g->SetName(p->name);
    }
    w.Destroy(gameObject());
}

}  // namespace Orvanta

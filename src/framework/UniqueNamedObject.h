#pragma once
// The app's persistent, once-only objects. A UniqueNamedObject marks an object as one of them,
// identified by its object name. A UniqueNamedObjectInstancer, when it wakes (early: order -1000),
// spawns each of its templates whose name no existing marked object carries, names the copy exactly
// as the template, and destroys its own object. Every scene may hold one; only what is missing is
// spawned. Each template is instantiated in its own build, so a later template finds the managers
// of the earlier ones registered.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/World.h"

namespace Orvanta {

class UniqueNamedObject : public engine::Component {};

struct UniqueNamedObjectPrefab {
    std::string name;
    engine::Template build;  // builds a root object that carries a UniqueNamedObject
};

class UniqueNamedObjectInstancer : public engine::Component {
public:
    std::vector<UniqueNamedObjectPrefab> uniqueNamedObjectPrefabs;

    int ExecutionOrder() const override { return -1000; }

protected:
    void Awake() override;
};

}  // namespace Orvanta

/*
 * Ties the tree links, the component list and the typed component lookups together. Parent and
 * child links are plain pointers without ownership, while components_ owns its components. The
 * lookups match by dynamic_cast, so asking for a base class or interface also finds derived
 * components, and they skip components that are being destroyed. The template bodies follow the
 * include of Component.h because they need both classes complete.
 */
#pragma once
// A node of the scene tree: name, active flag, parent, ordered children, a transform, and components.
// The World owns every game object; create them through World::Create (or GameObject::CreateChild).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

// A forward declaration is enough for the class body, which only holds pointers to components; the
// inline bodies further down need the full type.
class Component;
class World;

class GameObject final : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves this object under newParent (null: a root), as its last child. With worldPositionStays the
    // world position is kept; otherwise the local one.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null when the index is negative or past the last child.
    GameObject* GetChild(int index) const;
    // Position among the parent's children, or among the World's roots for an object without a
    // parent; -1 if it is not in that list.
    int GetSiblingIndex() const;
    // Out-of-range indexes clamp to the first or last place; a root is left where it is.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const GameObject* ancestor) const;  // true for the object itself too
    // A descendant by path of names, "Panel/Button".
    GameObject* Find(std::string_view path) const;
    GameObject* CreateChild(std::string name);
    // Destroys every child (deferred to the end of the frame, like Destroy).
    void DestroyChildren();

    // Kept across scene loads (only meaningful on root objects).
    void DontDestroyOnLoad() { keepOnLoad_ = true; }
    bool keptOnLoad() const { return keepOnLoad_; }

    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    World& world() const { return *world_; }

    // Defined in the .cpp, where Component is a complete type, as destroying the unique_ptrs in
    // components_ requires.
    ~GameObject() override;

private:
    friend class World;
    // Private, so that objects come from the World, which is a friend.
    GameObject(World* world, std::string name);
    Component* AddComponentImpl(std::unique_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    World* world_;
    std::string name_;
    bool activeSelf_ = true;
    bool keepOnLoad_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{this};
};

}  // namespace engine

#include "engine/Component.h"

namespace engine {

// These go through gameObject_, so they work only once AddComponentImpl has set it, not in a
// component's constructor.
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline World& Component::world() const { return gameObject_->world(); }
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    return static_cast<T*>(AddComponentImpl(std::move(c)));
}

// Returns the first match in the order the components were added, or null. Active flags play no
// part here.
template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    return out;
}

// Depth first, each object before its children and children in sibling order. Without
// includeInactive an inactive object ends the walk for its whole subtree, and a start object below
// an inactive ancestor yields nothing.
template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    for (GameObject* child : children_) child->CollectInChildren(out, includeInactive);
}

// Gathers every match and returns the first, so it costs the full walk even when this object
// itself has the component.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
}

// Starts at this object and climbs to the root, so the nearest match wins. Inactive objects are
// searched as well.
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine

/*
 * Keeps the scene tree consistent while objects are switched, moved and searched. An object with a
 * parent sits in that parent's children_, a root in the World's own list, and SetParent moves it
 * between the two. SetActive and SetParent take the active state before the change and pass it to
 * World::OnActiveChanged afterwards.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Has to be read before the flag changes. Below an inactive parent it is false before and
    // after, so the flag alone does not show a real change.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    world_->OnActiveChanged(this, was);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        SetAsLastSibling();
        return;
    }
    // IsChildOf counts the object itself, so newParent == this is refused too.
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    bool was = activeInHierarchy();
    // World values must be read while the old parent is still linked.
    Vec3 worldPos = transform_.position();
    float worldRot = transform_.rotation();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        world_->DetachRoot(this);
    }
    parent_ = newParent;
    Transform::Changed();
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        world_->AttachRoot(this);
    }
    if (worldPositionStays) {
        float parentRot = parent_ ? parent_->transform_.rotation() : 0.f;
        // A world rotation of 90 under a parent at 30 becomes a local 60.
        transform_.SetLocalRotation(worldRot - parentRot);
        transform_.SetPosition(worldPos);
    }
    world_->OnActiveChanged(this, was);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;  // root order is creation order
    auto& list = parent_->children_;
    std::erase(list, this);
    // Clamped after the erase, against the shortened list: in A, B, C, moving A to 3 clamps to 2
    // and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void GameObject::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

// Takes the first child with a matching name at each level and never backtracks: with two "Panel"
// children, "Panel/Button" looks only in the first. An empty path gives null, not this object.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

GameObject* GameObject::CreateChild(std::string name) { return world_->Create(std::move(name), this); }

void GameObject::DestroyChildren() {
    for (GameObject* c : children_) world_->Destroy(c);
}

Component* GameObject::AddComponentImpl(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before the World is told, because the component's transform() and world()
    // go through it.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    world_->OnComponentAdded(raw);
    return raw;
}

}  // namespace engine

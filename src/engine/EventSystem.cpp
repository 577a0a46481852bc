/*
 * Drains the raw input queue and turns each entry into input notes and calls on components. A
 * press is raycast, climbs to the objects that handle it, and is remembered per pointer id; moves
 * and the release then go to the remembered objects, wherever the pointer is by that time. Only
 * the click looks again at what lies under the pointer. The pointer records and the selection are
 * statics shared by every world, so Reset() has to run when a new engine starts.
 */
#include "engine/EventSystem.h"

#include <map>

#include "engine/Render.h"
#include "engine/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

float EventSystem::dragThreshold = 10.f;

namespace {

// One pointer's record, kept from Down to Up. The objects are fetched again through Get() for each
// event, and null means there is nobody to send to.
struct PointerState {
    PointerEventData data;
    Ref<GameObject> press, drag;
};

std::map<int, PointerState>& Pointers() {
    static std::map<int, PointerState> p;
    return p;
}

Ref<GameObject>& Selected() {
    static Ref<GameObject> s;
    return s;
}

// The sign tells on which side of the line a-b the point lies: for a=(0,0), b=(2,0), the point
// (1,1) gives 2, (1,-1) gives -2, and a point on the line gives 0.
float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Inside a convex quad, whichever way round its corners go.
bool InsideQuad(const Vec2 c[4], Vec2 p) {
    // A point on an edge sets neither flag for that edge, so the border counts as inside.
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        float s = Cross(c[i], c[(i + 1) % 4], p);
        pos |= s > 0;
        neg |= s < 0;
    }
    return !(pos && neg);
}

// A dying object ends the climb with null, so its events do not fall through to its parent.
GameObject* Handler(GameObject* g, unsigned mask) {
    for (; g; g = g->parent()) {
        if (g->IsDestroying()) return nullptr;
        for (auto& c : g->components())
            if ((c->HandledPointerEvents() & mask) && c->isActiveAndEnabled()) return g;
    }
    return nullptr;
}

// The targets are gathered before the first call because a handler may add, remove or disable
// components. Each one is checked again just before its turn.
template <class F>
void Send(GameObject* g, unsigned mask, F f) {
    if (!g) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components())
        if ((c->HandledPointerEvents() & mask) && c->isActiveAndEnabled()) targets.push_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get(); c && c->isActiveAndEnabled()) f(*c);
}

Vec3 WorldOf(Vec2 screen) {
    Camera* cam = Camera::main();
    return cam ? cam->ScreenToWorldPoint(screen) : Vec3(screen);
}

}  // namespace

std::vector<GameObject*> EventSystem::RaycastAll(World& world, Vec2 screen) {
    DrawList list = CollectDrawList(world);
    std::vector<GameObject*> hits;
    // Walks the list backwards, so the item drawn last comes first. An object that drew several
    // items can appear more than once.
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) {
        if (!it->raycastTarget || !it->source) continue;
        if (it->clip && !it->clip->Contains(screen)) continue;
        if (!InsideQuad(it->corners, screen)) continue;
        if (!VisualGroup::EffectiveBlocksRaycasts(it->source)) continue;
        hits.push_back(it->source);
    }
    return hits;
}

GameObject* EventSystem::Raycast(World& world, Vec2 screen) {
    auto hits = RaycastAll(world, screen);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUI(World& world) {
    GameObject* g = Raycast(world, Input::pointerPosition());
    if (!g) return false;
    // The nearest canvas up the tree decides; canvases further up are not asked.
    for (GameObject* p = g; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) return c->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
    return false;
}

GameObject* EventSystem::selected() { return Selected().Get(); }
void EventSystem::SetSelected(GameObject* g) { Selected() = g; }

void EventSystem::Reset() {
    Pointers().clear();
    Selected() = nullptr;
}

void EventSystem::Process(World& world) {
    Input::BeginFrameState();
    auto& pointers = Pointers();
    for (auto& e : Input::TakeEvents()) {
        using T = Input::RawEvent::Type;
        if (e.type == T::Key) {
            // Outside text input, Backspace is noted as Back as well as itself.
            if (e.key == Key::Backspace && !Input::textInputActive()) Input::NoteKey(Key::Back);
            Input::NoteKey(e.key);
            continue;
        }
        if (e.type == T::Text) {
            Input::NoteText(e.text);
            continue;
        }
        if (e.type == T::Scroll) {
            PointerEventData d;
            d.position = e.position;
            d.scrollDelta = e.delta;
            d.worldPosition = WorldOf(e.position);
            Send(Handler(Raycast(world, e.position), kPointerScroll), kPointerScroll,
                 [&](Component& c) { c.OnScroll(d); });
            continue;
        }
        if (!Input::multiTouchEnabled() && e.pointerId != 0) continue;
        if (e.type == T::Down) {
            PointerState& s = pointers[e.pointerId];
            s = {};
            auto& d = s.data;
            d.pointerId = e.pointerId;
            d.position = d.pressPosition = e.position;
            d.worldPosition = WorldOf(e.position);
            Input::NotePointer(e.pointerId, true, false, e.position);
            GameObject* hit = Raycast(world, e.position);
            GameObject* press = Handler(hit, kPointerDown);
            if (!press) press = Handler(hit, kPointerClick | kPointerUp);
            s.press = press;
            // Looked up separately from the press, so a button inside a draggable list can take
            // the press while the list takes the drag.
            s.drag = Handler(hit, kPointerBeginDrag | kPointerDrag | kPointerEndDrag);
            d.pointerPress = press;
            d.pointerDrag = s.drag.Get();
            // A press elsewhere ends the editing of a selected text field.
            if (selected() && (!hit || !hit->IsChildOf(selected()))) SetSelected(nullptr);
            Send(press, kPointerDown, [&](Component& c) { c.OnPointerDown(d); });
        } else if (e.type == T::Move) {
            auto it = pointers.find(e.pointerId);
            Input::NotePointer(e.pointerId, false, false, e.position);
            // A move with no press behind it only updates Input.
            if (it == pointers.end()) continue;
            auto& s = it->second;
            auto& d = s.data;
            d.delta = e.position - d.position;
            d.position = e.position;
            d.worldPosition = WorldOf(e.position);
            // Measured from the press point, not the last move. With a threshold of 10, moving by
            // (6,8) is exactly 10 and no drag yet; (6,9) starts one, and OnDrag follows
            // OnBeginDrag in the same event.
            if (!d.dragging && s.drag && Vec2::Distance(e.position, d.pressPosition) > dragThreshold) {
                d.dragging = true;
                d.eligibleForClick = false;
                Send(s.drag.Get(), kPointerBeginDrag, [&](Component& c) { c.OnBeginDrag(d); });
            }
            if (d.dragging) Send(s.drag.Get(), kPointerDrag, [&](Component& c) { c.OnDrag(d); });
        } else if (e.type == T::Up) {
            auto it = pointers.find(e.pointerId);
            Input::NotePointer(e.pointerId, false, true, e.position);
            if (it == pointers.end()) continue;
            // Copied and erased before any handler runs, so a handler that calls Reset() cannot
            // pull the record away.
            PointerState s = it->second;
            pointers.erase(it);
            auto& d = s.data;
            d.delta = e.position - d.position;
            d.position = e.position;
            d.worldPosition = WorldOf(e.position);
            GameObject* press = s.press.Get();
            Send(press, kPointerUp, [&](Component& c) { c.OnPointerUp(d); });
            if (press && d.eligibleForClick) {
                GameObject* under = Handler(Raycast(world, e.position), kPointerDown);
                GameObject* clickUnder = Handler(Raycast(world, e.position), kPointerClick);
                // The second test covers a child that takes the press inside a parent that takes
                // the click: press and under are the child, clickUnder is the parent, and the
                // parent is clicked.
                if (clickUnder && (clickUnder == press || under == press))
                    Send(clickUnder, kPointerClick, [&](Component& c) { c.OnPointerClick(d); });
            }
            if (d.dragging) Send(s.drag.Get(), kPointerEndDrag, [&](Component& c) { c.OnEndDrag(d); });
        }
    }
}

}  // namespace engine

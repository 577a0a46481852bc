#pragma once
// Multicast events. Listeners run synchronously in subscription order. Subscribing or unsubscribing
// during a dispatch is safe: a listener added during a dispatch first runs at the next one, a listener
// removed during a dispatch does not run if it has not run yet. A Subscription may outlive its event
// (a component's listener on another component's event, torn down in either order): it then has nothing
// left to undo.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    SubscriptionId Subscribe(Listener listener) {
        SubscriptionId id = ++nextId_;
        entries_.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    void Unsubscribe(SubscriptionId id) {
        for (auto& e : entries_)
            if (e.id == id) e.listener.reset();
        if (dispatching_ == 0) Compact();
    }
    void Clear() {
        for (auto& e : entries_) e.listener.reset();
        if (dispatching_ == 0) entries_.clear();
    }
    bool HasListeners() const {
        for (auto& e : entries_)
            if (e.listener) return true;
        return false;
    }
    int ListenerCount() const {
        int n = 0;
        for (auto& e : entries_) n += e.listener != nullptr;
        return n;
    }

    void Invoke(Args... args) {
        ++dispatching_;
        const size_t count = entries_.size();  // listeners added now wait for the next dispatch
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<Listener> l = entries_[i].listener;  // keeps it alive if it unsubscribes itself
            if (l) (*l)(args...);
        }
        if (--dispatching_ == 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    // Tells a Subscription whether this event still exists.
    std::weak_ptr<void> Lifetime() const { return alive_; }

private:
    struct Entry {
        SubscriptionId id;
        std::shared_ptr<Listener> listener;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.listener; });
    }
    std::vector<Entry> entries_;
    SubscriptionId nextId_ = 0;
    int dispatching_ = 0;
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

// Unsubscribes on destruction; what a component holds for a listener it adds on enable.
class Subscription {
public:
    Subscription() = default;
    template <class... Args>
    Subscription(Event<Args...>& event, typename Event<Args...>::Listener listener) {
        SubscriptionId id = event.Subscribe(std::move(listener));
        undo_ = [&event, id, alive = event.Lifetime()] {
            if (!alive.expired()) event.Unsubscribe(id);
        };
    }
    Subscription(Subscription&& o) noexcept : undo_(std::exchange(o.undo_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            undo_ = std::exchange(o.undo_, nullptr);
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (undo_) std::exchange(undo_, nullptr)();
    }
    bool Active() const { return undo_ != nullptr; }

private:
    std::function<void()> undo_;
};

// A bag of subscriptions dropped together (typically in OnDisable).
class Subscriptions {
public:
    template <class... Args>
    void Add(Event<Args...>& event, typename Event<Args...>::Listener listener) {
        items_.emplace_back(event, std::move(listener));
    }
    void Clear() { items_.clear(); }
    size_t Size() const { return items_.size(); }

private:
    std::vector<Subscription> items_;
};

}  // namespace engine

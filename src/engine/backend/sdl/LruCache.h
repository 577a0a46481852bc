#pragma once
// A least-recently-used cache bounded both by its number of entries and by a total cost (bytes of
// texture memory), so that what a long session draws keeps memory flat.
#include <cstddef>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine::sdl {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    LruCache(size_t maxEntries, size_t maxCost) : maxEntries_(maxEntries), maxCost_(maxCost) {}

    // The cached value (now the most recent), or null.
    Value* Find(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Stores a value and evicts the least recent entries beyond the bounds (never the new one).
    Value& Insert(const Key& key, Value value, size_t cost) {
        if (auto it = index_.find(key); it != index_.end()) Erase(it);
        order_.push_front(Entry{key, std::move(value), cost});
        index_.emplace(key, order_.begin());
        cost_ += cost;
        while (order_.size() > 1 && (order_.size() > maxEntries_ || cost_ > maxCost_)) {
            auto last = index_.find(order_.back().key);
            Erase(last);
        }
        return order_.front().value;
    }

    // The cached value without making it the most recent, or null.
    Value* Peek(const Key& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->value;
    }

    // Drops every entry for which drop(value) holds, wherever it stands; the bytes let go.
    template <class Pred>
    size_t EvictWhere(Pred drop) {
        size_t freed = 0;
        for (auto it = order_.begin(); it != order_.end();) {
            auto next = std::next(it);
            if (drop(it->value)) {
                freed += it->cost;
                Erase(index_.find(it->key));
            }
            it = next;
        }
        return freed;
    }

    // While over() holds, drops the least recent entry for which drop(value) holds; entries it refuses
    // are passed over and stay where they stand. The bytes let go.
    template <class Over, class Pred>
    size_t EvictOldestWhile(Over over, Pred drop) {
        size_t freed = 0;
        for (auto it = order_.end(); it != order_.begin() && over();) {
            --it;
            if (!drop(it->value)) continue;
            freed += it->cost;
            auto gone = it++;  // stepping back from its successor reaches the next more recent entry
            Erase(index_.find(gone->key));
        }
        return freed;
    }

    // Makes every entry for which touch(value) holds the most recent (touch may change the value).
    template <class Pred>
    void TouchWhere(Pred touch) {
        for (auto it = order_.begin(); it != order_.end();) {
            auto next = std::next(it);
            if (touch(it->value)) order_.splice(order_.begin(), order_, it);
            it = next;
        }
    }

    // Drops an entry; false when there is none.
    bool Erase(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        Erase(it);
        return true;
    }

    void Clear() {
        order_.clear();
        index_.clear();
        cost_ = 0;
    }

    size_t size() const { return order_.size(); }
    size_t cost() const { return cost_; }
    size_t maxEntries() const { return maxEntries_; }
    size_t maxCost() const { return maxCost_; }

private:
    struct Entry {
        Key key;
        Value value;
        size_t cost;
    };
    using Iterator = typename std::list<Entry>::iterator;

    void Erase(typename std::unordered_map<Key, Iterator, Hash>::iterator it) {
        cost_ -= it->second->cost;
        order_.erase(it->second);
        index_.erase(it);
    }

    std::list<Entry> order_;  // most recent first
    std::unordered_map<Key, Iterator, Hash> index_;
    size_t maxEntries_, maxCost_;
    size_t cost_ = 0;
};

}  // namespace engine::sdl

#pragma once
// An ordered map kept as a sorted array: the same key order as std::map, but no allocation per entry.
// For registries that come and go every few frames (spawned network views) and stay small: once the
// array has grown to the working size, adding and removing entries allocates nothing.
#include <algorithm>
#include <utility>
#include <vector>

namespace kestrel {

template <class K, class V> class FlatMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    /// Sets aside room for `n` entries, so growing to the working size allocates nothing later.
    void reserve(std::size_t n) { items_.reserve(n); }

    iterator find(const K& key) {
        auto it = LowerBound(key);
        return it != items_.end() && it->first == key ? it : items_.end();
    }
    const_iterator find(const K& key) const {
        auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const value_type& e, const K& k) { return e.first < k; });
        return it != items_.end() && it->first == key ? it : items_.end();
    }
    std::size_t count(const K& key) const { return find(key) != end() ? 1 : 0; }
    /// Inserts unless present; like std::map::emplace, returns where the key is and whether it was added.
    std::pair<iterator, bool> emplace(const K& key, V value) {
        auto it = LowerBound(key);
        if (it != items_.end() && it->first == key) return {it, false};
        return {items_.insert(it, value_type{key, std::move(value)}), true};
    }
    V& operator[](const K& key) { return emplace(key, V{}).first->second; }
    iterator erase(iterator it) { return items_.erase(it); }
    std::size_t erase(const K& key) {
        auto it = find(key);
        if (it == items_.end()) return 0;
        items_.erase(it);
        return 1;
    }

private:
    iterator LowerBound(const K& key) {
        // Keys mostly arrive in increasing order: check the end first.
        if (items_.empty() || items_.back().first < key) return items_.end();
        return std::lower_bound(items_.begin(), items_.end(), key,
                                [](const value_type& e, const K& k) { return e.first < k; });
    }
    std::vector<value_type> items_;
};

} // namespace kestrel

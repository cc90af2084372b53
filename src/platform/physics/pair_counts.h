#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The key of a pair of collider slots, the same whichever comes first.
inline uint64_t pairKey(int a, int b) {
    auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
    return (lo << 32) | hi;
}

// Counts by pair of colliders, in one open-addressed array: adding and removing pairs as contacts
// begin and end allocates nothing once the table has grown to the busiest moment's size.
class PairCounts {
  public:
    // The count of `key` (0 when absent).
    int get(uint64_t key) const {
        if (used_ == 0) return 0;
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            if (keys_[i] == kEmpty) return 0;
            if (keys_[i] == key) return counts_[i];
        }
    }
    bool contains(uint64_t key) const { return get(key) != 0; }
    // Adds `delta` to the count of `key` and returns the new count; a count reaching 0 or less
    // removes the pair.
    int add(uint64_t key, int delta) {
        if ((used_ + 1) * 2 > keys_.size()) grow();
        size_t i = home(key);
        for (; keys_[i] != kEmpty; i = (i + 1) & mask())
            if (keys_[i] == key) {
                counts_[i] += delta;
                int n = counts_[i];
                if (n <= 0) erase(i);
                return n;
            }
        if (delta <= 0) return delta;
        keys_[i] = key;
        counts_[i] = delta;
        ++used_;
        return delta;
    }
    // Adds the pair with a count of 1 unless present; true when it was added.
    bool insert(uint64_t key) {
        if (contains(key)) return false;
        add(key, 1);
        return true;
    }
    size_t size() const { return used_; }
    void clear() {
        if (used_ == 0) return;
        std::fill(keys_.begin(), keys_.end(), kEmpty);
        used_ = 0;
    }

  private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    size_t mask() const { return keys_.size() - 1; }
    size_t home(uint64_t key) const {
        key ^= key >> 29;
        key *= 0xbf58476d1ce4e5b9ull;
        key ^= key >> 32;
        return static_cast<size_t>(key) & mask();
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    void erase(size_t i) {
        keys_[i] = kEmpty;
        --used_;
        for (size_t j = (i + 1) & mask(); keys_[j] != kEmpty; j = (j + 1) & mask()) {
            size_t h = home(keys_[j]);
            // Move the entry at j into the hole at i when its home is not in (i, j].
            bool between = i <= j ? (h > i && h <= j) : (h > i || h <= j);
            if (between) continue;
            keys_[i] = keys_[j];
            counts_[i] = counts_[j];
            keys_[j] = kEmpty;
            i = j;
        }
    }
    void grow() {
        std::vector<uint64_t> keys = std::move(keys_);
        std::vector<int> counts = std::move(counts_);
        size_t size = std::max<size_t>(64, keys.size() * 2);
        keys_.assign(size, kEmpty);
        counts_.assign(size, 0);
        used_ = 0;
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k] != kEmpty) add(keys[k], counts[k]);
    }
    std::vector<uint64_t> keys_;
    std::vector<int> counts_;
    size_t used_ = 0;
};

}  // namespace platform

/*
 * Hands out and recycles the table's slots: add prefers a freed index over growing the table, and
 * remove retires a handle by changing its slot's generation.
 */
#include "platform/core/handle.h"

namespace platform {

std::vector<uint32_t>& HandleTable::freeSlots() {
    static std::vector<uint32_t> f;
    return f;
}

Handle HandleTable::add(Object* target) {
    auto& s = slots();
    auto& f = freeSlots();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].target = target;
    return {index, s[index].generation};
}

void HandleTable::remove(Handle h) {
    auto& s = slots();
    // A stale or repeated remove stops here, so no index enters the free list twice.
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    s[h.index].target = nullptr;
    // Generation 0 marks the empty handle, so wraparound skips to 1.
    if (++s[h.index].generation == 0) s[h.index].generation = 1;
    freeSlots().push_back(h.index);
}

}  // namespace platform

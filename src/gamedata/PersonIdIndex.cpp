/*
 * Indexes person records by the hash of their id in an open-addressing table with linear probing.
 * The slot count is a power of two (64, then doubling), so the home slot is the hash masked by
 * size minus one. The table is grown before it would pass half full, and erase shifts later
 * entries back instead of leaving markers, so a probe may always stop at the first empty slot.
 */
#include "gamedata/PersonIdIndex.h"

#include "gamedata/UnitData.h"

#include <functional>
#include <string>

size_t PersonIdIndex::hashOf(std::string_view id) noexcept { return std::hash<std::string_view>{}(id); }

UnitData* PersonIdIndex::find(std::string_view id, size_t hash) const {
    if (slots_.empty())
        return nullptr;
    const size_t mask = slots_.size() - 1;
    // With 64 slots the mask is 63, so a hash of 130 starts at slot 2. The stored hash is compared
    // before the record's id is read.
    for (size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.record)
            return nullptr;
        if (slot.hash == hash && slot.record->id == id)
            return slot.record;
    }
}

void PersonIdIndex::insert(size_t hash, UnitData* record) {
    // At most half full, so that probes stay short and always end at an empty slot.
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(hash);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.record) {
            slot = Slot{hash, record};
            ++used_;
            return;
        }
        // A match replaces the pointer in place and leaves used_ unchanged.
        if (slot.hash == hash && (slot.record == record || slot.record->id == record->id)) {
            slot.record = record;
            return;
        }
    }
}

void PersonIdIndex::erase(size_t hash, const UnitData* record) {
    if (slots_.empty())
        return;
    const size_t mask = slots_.size() - 1;
    size_t i = home(hash);
    for (;; i = (i + 1) & mask) {
        if (!slots_[i].record)
            return;
        if (slots_[i].record == record && slots_[i].hash == hash)
            break;
    }
    // Shift back the entries after the hole that probed past it, so that no probe stops early.
    for (size_t j = (i + 1) & mask; slots_[j].record; j = (j + 1) & mask) {
        const size_t k = home(slots_[j].hash);
        // An entry may fill the hole unless its home k lies cyclically in (i, j]. With i=5: an
        // entry at j=7 with home 6 stays, and one at j=8 with home 4 moves to 5, which makes 8 the
        // new hole.
        const bool reachesPastHole = i <= j ? (k <= i || k > j) : (k <= i && k > j);
        if (reachesPastHole) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = Slot{};
    --used_;
}

void PersonIdIndex::clear() {
    slots_.clear();
    used_ = 0;
}

void PersonIdIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    used_ = 0;
    const size_t mask = slots_.size() - 1;
    // Old entries are already distinct, so they are placed without any id comparison.
    for (const Slot& slot : old) {
        if (!slot.record)
            continue;
        size_t i = home(slot.hash);
        while (slots_[i].record)
            i = (i + 1) & mask;
        slots_[i] = slot;
        ++used_;
    }
}

#pragma once
// The bound person records by the hash of their id, in one flat array with linear probing: a
// look-up reads one slot and then the record, where a node-based table reads a bucket, a node
// and the record, each a cache miss in a large world.
#include <cstddef>
#include <string_view>
#include <vector>

class UnitData;

class PersonIdIndex {
public:
    static size_t hashOf(std::string_view id) noexcept;

    // The record stored under the id's hash whose own id is still that id; null otherwise.
    UnitData* find(std::string_view id, size_t hash) const;
    // Stores the record under the hash; another record of the same hash and the same own id is
    // replaced.
    void insert(size_t hash, UnitData* record);
    // Takes out exactly that record stored under that hash, if there.
    void erase(size_t hash, const UnitData* record);
    void clear();
    size_t size() const { return used_; }

private:
    struct Slot {
        size_t hash = 0;
        UnitData* record = nullptr;
    };
    size_t home(size_t hash) const { return hash & (slots_.size() - 1); }
    void grow();
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

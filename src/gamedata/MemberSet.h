#pragma once
// The ids of the persons stationed at a spot, in id order, each with the record it names kept at
// hand: a crowded spot's walks would otherwise look every id up again. A kept record is trusted
// only while no person record of any world has been unbound or destroyed since it was found, and
// while it still carries the id.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

class GameData;
class UnitData;

class MemberSet {
    // Filled in by the walks, which change no id.
    struct Kept {
        mutable UnitData* record = nullptr;
        mutable const GameData* world = nullptr;
        mutable uint64_t epoch = 0;
    };
    using Map = std::map<std::string, Kept, std::less<>>;

  public:
    class const_iterator {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        reference operator*() const { return it_->first; }
        pointer operator->() const { return &it_->first; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(it_++); }
        const_iterator& operator--() {
            --it_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(it_--); }
        bool operator==(const const_iterator& other) const { return it_ == other.it_; }

      private:
        friend class MemberSet;
        explicit const_iterator(Map::const_iterator it) : it_(it) {}
        Map::const_iterator it_;
    };
    using iterator = const_iterator;
    using value_type = std::string;
    using size_type = size_t;
    // A member taken out with its kept record, to be put in another set.
    using node_type = Map::node_type;

    MemberSet() = default;
    MemberSet(std::initializer_list<std::string> ids) { insert(ids.begin(), ids.end()); }
    // A copy keeps the ids only: its records are found again in whatever world holds it.
    MemberSet(const MemberSet& other) { insert(other.begin(), other.end()); }
    MemberSet(MemberSet&&) noexcept = default;
    MemberSet& operator=(const MemberSet& other) {
        if (this != &other) {
            map_.clear();
            insert(other.begin(), other.end());
        }
        return *this;
    }
    MemberSet& operator=(MemberSet&&) noexcept = default;
    MemberSet& operator=(std::initializer_list<std::string> ids) {
        map_.clear();
        insert(ids.begin(), ids.end());
        return *this;
    }

    const_iterator begin() const { return const_iterator(map_.begin()); }
    const_iterator end() const { return const_iterator(map_.end()); }
    size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    size_t count(std::string_view id) const { return map_.find(id) != map_.end() ? 1 : 0; }
    const_iterator find(std::string_view id) const { return const_iterator(map_.find(id)); }

    std::pair<const_iterator, bool> insert(const std::string& id) {
        const auto [it, added] = map_.try_emplace(id);
        return {const_iterator(it), added};
    }
    template <class It> void insert(It first, It last) {
        for (; first != last; ++first)
            map_.try_emplace(map_.end(), std::string(*first));
    }
    // Puts a taken-out member back with its record; nothing when the id is here already.
    std::pair<const_iterator, bool> insert(node_type&& node) {
        const auto put = map_.insert(std::move(node));
        return {const_iterator(put.position), put.inserted};
    }
    size_t erase(std::string_view id) {
        const auto it = map_.find(id);
        if (it == map_.end())
            return 0;
        map_.erase(it);
        return 1;
    }
    const_iterator erase(const_iterator it) { return const_iterator(map_.erase(it.it_)); }
    node_type extract(const_iterator it) { return map_.extract(it.it_); }
    void clear() { map_.clear(); }

    // The record the member at it names in the world, as GameData::findPerson finds it.
    UnitData* record(const_iterator it, GameData& world) const;
    // Each member's record in id order, members without one passed over.
    template <class F> void forEachRecord(GameData& world, F&& visit) const {
        for (auto it = begin(); it != end(); ++it)
            if (UnitData* person = record(it, world))
                visit(*person);
    }

    bool operator==(const MemberSet& other) const;
    bool operator==(const std::set<std::string>& ids) const;

  private:
    Map map_;
};

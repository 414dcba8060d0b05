// A computer power's troop moves without zones: every troop is taken out and dealt again, target
// by target, to the shown own spots that border each target.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/MovePlan.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

bool compareSpotGain(const Spot* a, const Spot* b) {
    return a->record->gain > b->record->gain;
}

namespace {

// A spot of the map whose record is really there (not the shared placeholder).
Spot* boundMapObject(const SpotData& spot) {
    Spot* object = spot.getMapObject();
    return object && object->record == &spot ? object : nullptr;
}

// The dealing order: front-line and other troops taken in turn, each kind in its own order.
std::vector<UnitData*> alternateLines(const std::vector<UnitData*>& leaders) {
    std::vector<UnitData*> front;
    std::vector<UnitData*> back;
    for (UnitData* leader : leaders)
        (leader->frontLine ? front : back).push_back(leader);
    std::vector<UnitData*> order;
    order.reserve(leaders.size());
    for (size_t i = 0; i < front.size() || i < back.size(); ++i) {
        if (i < front.size())
            order.push_back(front[i]);
        if (i < back.size())
            order.push_back(back[i]);
    }
    return order;
}

} // namespace

bool isSameSpotGroup(const SpotData& a, const SpotData& b, SpotGroups& groups) {
    const auto foundA = groups.numbers.find(&a);
    const auto foundB = groups.numbers.find(&b);
    const bool hasA = foundA != groups.numbers.end();
    const bool hasB = foundB != groups.numbers.end();
    if (hasA && hasB)
        return foundA->second == foundB->second;
    const bool reach = isSpotReachable(boundMapObject(a), boundMapObject(b), true);
    if (reach) {
        const int32_t number = hasA ? foundA->second : hasB ? foundB->second : groups.counter++;
        groups.numbers.emplace(&a, number);
        groups.numbers.emplace(&b, number);
        return true;
    }
    if (!hasA)
        groups.numbers.emplace(&a, groups.counter++);
    if (!hasB)
        groups.numbers.emplace(&b, groups.counter++);
    return false;
}

namespace {

// The dealing queue: leaders in dealing order, each taken at most once. The first leader of a
// given source is found at once, and so is the first of any source that a spot's groups accept,
// without walking the queue: the sources are ordered by the place of their first leader left.
class DealingQueue {
  public:
    explicit DealingQueue(std::vector<UnitData*> order) : order_(std::move(order)), taken_(order_.size()) {
        for (size_t i = 0; i < order_.size(); ++i) {
            const auto [entry, added] = sourceIndex_.try_emplace(order_[i]->workSpot, sources_.size());
            if (added)
                sources_.push_back({order_[i]->workSpot, {}, 0, kUnnumbered});
            sources_[entry->second].places.push_back(i);
        }
        for (size_t s = 0; s < sources_.size(); ++s) {
            fronts_.insert(sources_[s].places.front());
            unnumbered_.insert(sources_[s].places.front());
        }
        left_ = order_.size();
    }

    bool empty() const { return left_ == 0; }

    // The first leader left whose source is the spot; else the first whose source isSameSpotGroup
    // finds connected to it, asking it in queue order of the sources exactly as a walk over the
    // queue would, since its numbering depends on the order of the questions. Null when none.
    UnitData* take(const SpotData& spot, SpotGroups& groups) {
        if (const auto own = sourceIndex_.find(&spot); own != sourceIndex_.end()) {
            Source& source = sources_[own->second];
            if (source.next < source.places.size())
                return takeFront(own->second, true);
        }
        moved_ = true;
        if (fronts_.empty())
            return nullptr;
        if (!groups.numbers.count(&spot)) {
            // The spot's first question gives it its number.
            const size_t first = *fronts_.begin();
            const size_t s = sourceIndex_.at(order_[first]->workSpot);
            if (ask(s, spot, groups))
                return takeFront(s, false);
        }
        const int32_t group = groups.numbers.at(&spot);
        const std::set<size_t>* same = nullptr;
        if (const auto found = numbered_.find(group); found != numbered_.end() && !found->second.empty())
            same = &found->second;
        // Sources already numbered answer by their number alone; the unnumbered ones before the
        // first of the spot's group are asked in turn.
        while (!unnumbered_.empty() && (!same || *unnumbered_.begin() < *same->begin())) {
            const size_t s = sourceIndex_.at(order_[*unnumbered_.begin()]->workSpot);
            if (ask(s, spot, groups))
                return takeFront(s, false);
            if (!same) {
                if (const auto found = numbered_.find(group);
                    found != numbered_.end() && !found->second.empty())
                    same = &found->second;
            }
        }
        if (!same)
            return nullptr;
        return takeFront(sourceIndex_.at(order_[*same->begin()]->workSpot), false);
    }

    // Whether the last leader taken left its source.
    bool moved() const { return moved_; }
    // The queue place of the last leader taken.
    size_t place() const { return place_; }

    // The places of the leaders not taken, in queue order.
    std::vector<size_t> rest() const {
        std::vector<size_t> left;
        for (size_t i = 0; i < order_.size(); ++i)
            if (!taken_[i])
                left.push_back(i);
        return left;
    }
    UnitData* at(size_t place) const { return order_[place]; }

  private:
    static constexpr int32_t kUnnumbered = INT32_MIN;
    struct Source {
        SpotData* spot;
        std::vector<size_t> places;
        size_t next;
        int32_t group;
    };

    std::set<size_t>& setOf(const Source& source) {
        return source.group == kUnnumbered ? unnumbered_ : numbered_[source.group];
    }

    // isSameSpotGroup for the source's spot; a source it numbers moves to its group.
    bool ask(size_t s, const SpotData& spot, SpotGroups& groups) {
        Source& source = sources_[s];
        const bool same = isSameSpotGroup(*source.spot, spot, groups);
        if (source.group == kUnnumbered) {
            const size_t front = source.places[source.next];
            unnumbered_.erase(front);
            source.group = groups.numbers.at(source.spot);
            numbered_[source.group].insert(front);
        }
        return same;
    }

    UnitData* takeFront(size_t s, bool own) {
        Source& source = sources_[s];
        const size_t place = source.places[source.next++];
        std::set<size_t>& set = setOf(source);
        set.erase(place);
        fronts_.erase(place);
        if (source.next < source.places.size()) {
            set.insert(source.places[source.next]);
            fronts_.insert(source.places[source.next]);
        }
        taken_[place] = true;
        --left_;
        moved_ = !own;
        place_ = place;
        return order_[place];
    }

    std::vector<UnitData*> order_;
    std::vector<bool> taken_;
    size_t left_ = 0;
    bool moved_ = false;
    size_t place_ = 0;
    std::vector<Source> sources_;
    std::unordered_map<const SpotData*, size_t> sourceIndex_;
    // The place of each source's first leader left: all of them, the unnumbered ones, and by group.
    std::set<size_t> fronts_;
    std::set<size_t> unnumbered_;
    std::unordered_map<int32_t, std::set<size_t>> numbered_;
};

// The members taken out of their spots, each with the record its spot's set kept for it, to be
// put back in whatever spot their troop is dealt to. The ids are found in a flat table of their own:
// the crowded spots' members are many, and every one is asked for.
class TakenMembers {
  public:
    // SpotData::removeTroop for each leader of the order, a spot's set walked once: erasing by
    // name would search the whole set of a crowded spot for every member.
    explicit TakenMembers(const std::vector<UnitData*>& order) {
        size_t names = 0;
        for (const UnitData* leader : order)
            names += 1 + leader->troopMembers.size();
        size_t slots = 16;
        while (slots < names * 2)
            slots *= 2;
        slots_.assign(slots, 0);
        keys_.reserve(names);
        entries_.reserve(names);
        firstEntry_.reserve(order.size() + 1);
        std::vector<SpotData*> spots;
        for (const UnitData* leader : order) {
            firstEntry_.push_back(entries_.size());
            SpotData* spot = leader->workSpot;
            if (std::find(spots.begin(), spots.end(), spot) == spots.end())
                spots.push_back(spot);
            entries_.push_back(keyOf(spot, leader->id, true));
            for (const std::string& member : leader->troopMembers)
                entries_.push_back(keyOf(spot, member, true));
        }
        firstEntry_.push_back(entries_.size());
        for (SpotData* spot : spots) {
            MemberSet& members = spot->members;
            for (auto it = members.begin(); it != members.end();) {
                const size_t key = keyOf(spot, *it, false);
                if (key == kNone) {
                    ++it;
                    continue;
                }
                keys_[key].node = members.extract(it++);
            }
        }
    }

    // SpotData::addTroop for the leader at the queue place; for each id, whether it was added and
    // where it stands.
    template <class F> void addTroop(SpotData& spot, size_t place, const UnitData& leader, F&& added) {
        size_t entry = firstEntry_[place];
        added(put(spot, leader.id, entries_[entry++]));
        for (const std::string& member : leader.troopMembers)
            added(put(spot, member, entries_[entry++]));
    }

  private:
    static constexpr size_t kNone = SIZE_MAX;
    struct Key {
        size_t hash;
        const SpotData* spot;
        std::string_view id;
        MemberSet::node_type node;
    };

    // The key of the id leaving the spot, added when asked to; kNone when not there.
    size_t keyOf(const SpotData* spot, std::string_view id, bool add) {
        const size_t hash =
            std::hash<std::string_view>{}(id) ^ (reinterpret_cast<uintptr_t>(spot) * 0x9E3779B97F4A7C15u);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint32_t slot = slots_[i];
            if (slot == 0) {
                if (!add)
                    return kNone;
                keys_.push_back({hash, spot, id, {}});
                slots_[i] = static_cast<uint32_t>(keys_.size());
                return keys_.size() - 1;
            }
            const Key& key = keys_[slot - 1];
            if (key.hash == hash && key.spot == spot && key.id == id)
                return slot - 1;
        }
    }

    std::pair<MemberSet::const_iterator, bool> put(SpotData& spot, const std::string& id, size_t key) {
        if (MemberSet::node_type& node = keys_[key].node; !node.empty())
            return spot.members.insert(std::move(node));
        return spot.members.insert(id);
    }

    // Each slot holds a key's index plus one, or zero when free.
    std::vector<uint32_t> slots_;
    std::vector<Key> keys_;
    // The key of each id of each leader, the leaders in queue order.
    std::vector<size_t> entries_;
    std::vector<size_t> firstEntry_;
};

// The leaders of each shown spot, kept as the troops come: countLeaders walks every member.
class LeaderCounts {
  public:
    LeaderCounts(GameData& data, TakenMembers& taken) : data_(data), taken_(taken) {}
    int64_t of(const SpotData& spot) {
        const auto [entry, added] = counts_.try_emplace(&spot, 0);
        if (added)
            entry->second = spot.countLeaders();
        return entry->second;
    }
    // SpotData::addTroop, counting the leaders it adds.
    void addTroop(SpotData& spot, size_t place, const UnitData& leader) {
        int64_t count = of(spot);
        bool first = true;
        taken_.addTroop(spot, place, leader, [&](std::pair<MemberSet::const_iterator, bool> put) {
            // The leader is a leader: only its members need looking up.
            if (put.second) {
                const UnitData* person = first ? &leader : spot.members.record(put.first, data_);
                count += person && person->isLeader ? 1 : 0;
            }
            first = false;
        });
        counts_[&spot] = count;
    }

  private:
    GameData& data_;
    TakenMembers& taken_;
    std::unordered_map<const SpotData*, int64_t> counts_;
};

} // namespace

void GameCtrl::planMovesNoZone() {
    PowerData* power = currentPower();
    if (!power || !gameData)
        return;
    GameData& data = *gameData;
    std::vector<SpotData*> targets;
    for (const std::string& name : targetList) {
        if (SpotData* spot = data.findSpot(name))
            targets.push_back(spot);
    }
    if (targets.empty())
        return;

    bool presence = false;
    std::vector<UnitData*> leaders = power->getLeaders(presence);
    if (presence && (power->attitude == 2 || power->attitude == 3))
        randomShuffle(leaders);
    else
        std::stable_sort(leaders.begin(), leaders.end(), compareTroopStrength);
    if (presence) {
        const size_t q = leaders.size() / 4;
        const auto player = std::find(leaders.begin(), leaders.end(), data.playerPerson);
        if (q != 0 && player != leaders.end() && static_cast<size_t>(player - leaders.begin()) > q)
            std::swap(*player, leaders[q]);
    }
    std::vector<UnitData*> order = alternateLines(leaders);

    // Taking the troops out, not emptying the spots, keeps persons who lead no troop in place.
    TakenMembers taken(order);
    DealingQueue queue(std::move(order));
    SpotSet shown;
    for (const SpotData* spot : power->getSpots()) {
        Spot* object = boundMapObject(*spot);
        if (object && object->isShown())
            shown.insert(object);
    }
    // The richer spot first, spots of equal gain in name order.
    std::vector<Spot*> byGain(shown.begin(), shown.end());
    std::stable_sort(byGain.begin(), byGain.end(), compareSpotGain);

    const int32_t ambition = power->getMasterPercentValue("yabo");
    const int64_t cap = data.spotCapacity;
    bool capped = true;
    SpotSet open = shown;
    SpotGroups groups;
    LeaderCounts counts(data, taken);
    // A target's value changes only while troops come to it, that is when it is a shown spot of
    // the power; the others are summed once.
    std::unordered_set<const SpotData*> dealtTo;
    for (const Spot* object : shown)
        dealtTo.insert(object->record);
    std::vector<int64_t> targetValues(targets.size(), INT64_MIN);
    std::vector<SpotSet> borderings(targets.size());
    std::vector<bool> borderingSearched(targets.size());
    size_t t = 0;
    // A whole pass over the shown spots that places nobody would repeat for ever.
    bool placedThisPass = false;
    while (!queue.empty() && !shown.empty()) {
        if (open.empty()) {
            if (!placedThisPass)
                break;
            open = shown;
            capped = false;
            placedThisPass = false;
        }
        if (t >= targets.size())
            t = 0;
        const SpotData& target = *targets[t];
        // The dealing changes no owner and no way, so a target's own neighbours are searched once.
        if (!borderingSearched[t]) {
            collectAdjacentSpots(borderings[t], boundMapObject(target), power, 0);
            borderingSearched[t] = true;
        }
        const SpotSet& bordering = borderings[t];
        const double base = target.getPower()->playerControlled ? 1.0 : 0.5;
        const double drawn = randomReal(0.0, 1.0);
        int64_t value = targetValues[t];
        if (value == INT64_MIN) {
            value = target.getTotalValue();
            if (!dealtTo.count(&target))
                targetValues[t] = value;
        }
        int64_t need = roundToInt(static_cast<double>(value) * (drawn * ambition * 0.01 + base));
        if (ambition > randomInt(0, 100))
            need /= std::max<int64_t>(1, static_cast<int64_t>(bordering.size()));

        std::vector<Spot*> adjacent;
        for (Spot* spot : bordering) {
            if (open.count(spot))
                adjacent.push_back(spot);
        }
        if (adjacent.empty()) {
            for (Spot* spot : byGain)
                if (open.count(spot))
                    adjacent.push_back(spot);
        }
        for (Spot* object : adjacent) {
            if (queue.empty())
                break;
            SpotData& spot = *object->record;
            int64_t rest = need;
            int64_t count = counts.of(spot);
            int64_t placed = 0;
            while ((!capped || count < cap) && !queue.empty()) {
                UnitData* leader = queue.take(spot, groups);
                if (!leader)
                    break;
                counts.addTroop(spot, queue.place(), *leader);
                if (queue.moved())
                    leader->markTroopActed();
                rest -= leader->employAffinity;
                ++count;
                ++placed;
                placedThisPass = true;
                if (rest <= 0)
                    break;
            }
            if ((capped && count >= cap) || placed == 0)
                open.erase(object);
        }
        ++t;
    }
    // Troops no shown spot could take stay where they stood.
    for (size_t place : queue.rest()) {
        UnitData& leader = *queue.at(place);
        taken.addTroop(*leader.workSpot, place, leader, [](auto) {});
    }
}

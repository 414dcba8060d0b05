/*
 * Drives a test battle from outside the battle loop. beginFighting prepares every commander and
 * then sets the in-battle flag, orderTroopsAtEachOther sends each troop toward the centre of the
 * living enemy, and battleDigest folds units, commanders and troops into one 64-bit hash. The
 * digest depends on the order of its adds, so two runs compare equal only when they reach the same
 * state in the same unit order. Target pointers enter the hash only through ranks, never as
 * addresses.
 */
#include "battle/BattleOrders.h"

#include "battle/BattleHarness.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "platform/Sys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace battletest {

namespace {

// FNV-1a over 64 bits: each value goes in as eight bytes, lowest byte first, so the same values
// added in another order give another hash.
class Digest {
  public:
    void add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= static_cast<uint8_t>(v >> (8 * i));
            hash_ *= 1099511628211ull;
        }
    }
    // A double is hashed by its bit pattern, not its value, so 0.0 and -0.0 give different hashes.
    void add(double v) {
        int64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    // Adds x and then y, each widened to 64 bits, so a point hashes like two separate integer
    // adds.
    void add(const Point& p) {
        add(int64_t{p.x});
        add(int64_t{p.y});
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 14695981039346656037ull;
};

} // namespace

void beginFighting(BattleHarness& harness) {
    for (Person* commander : harness.commanders())
        if (commander)
            commander->prepareBattle();
    // The flag is set only after every non-null commander has run prepareBattle.
    harness.manager().gameEvent.inBattle = true;
}

void orderTroopsAtEachOther(BattleHarness& harness) {
    for (Person* commander : harness.commanders()) {
        if (!commander || !commander->opponent)
            continue;
        // The sums are 64-bit so that many 32-bit foot positions can be added without overflow.
        int64_t sumX = 0, sumY = 0, count = 0;
        for (const Unit* unit : commander->opponent->units)
            if (!unit->dead) {
                sumX += unit->footX;
                sumY += unit->footY;
                ++count;
            }
        // An opponent with no living units gives no centre, and this commander's troops get no
        // order.
        if (count == 0)
            continue;
        // Integer division truncates, e.g. living feet at x 10 and 13 give a centre x of 11.
        const int32_t x = static_cast<int32_t>(sumX / count), y = static_cast<int32_t>(sumY / count);
        for (Troop* troop : commander->troops) {
            const Unit* leader = troop->firstLivingMember();
            // A troop whose members are all dead is left without an order.
            if (!leader)
                continue;
            troop->moveInFormation(x, y, angleBetween(x, y, leader->footX, leader->footY));
        }
    }
}

uint64_t battleDigest(BattleHarness& harness, bool withNextRandom) {
    std::vector<Unit*> units = harness.units();
    // Equal serials keep the order the harness returned them in, so the digest stays repeatable.
    std::stable_sort(units.begin(), units.end(),
                     [](const Unit* a, const Unit* b) { return a->battleSerial < b->battleSerial; });
    // Serials count over the whole process: the digest takes ranks, so that runs compare.
    std::map<const Unit*, int64_t> rank;
    // Ranks start at 1, and emplace keeps the first rank if a unit is listed twice. rankOf returns
    // 0 for null or for a unit outside the harness list.
    for (const Unit* u : units)
        rank.emplace(u, static_cast<int64_t>(rank.size()) + 1);
    auto rankOf = [&](const Unit* u) {
        const auto it = rank.find(u);
        return it == rank.end() ? int64_t{0} : it->second;
    };
    Digest d;
    for (const Unit* u : units) {
        for (int64_t v : {int64_t{u->footX}, int64_t{u->footY}, int64_t{u->groundHeight}, int64_t{u->hp},
                          int64_t{u->mp}, int64_t{u->facing}, int64_t{u->actionGauge}, int64_t{u->skillGauge},
                          int64_t{u->dead}, int64_t{u->escaping}, int64_t{u->leftField}, int64_t{u->stepIndex},
                          int64_t{u->walkCounter}, int64_t{u->blockedCount}, int64_t{u->stallTimer},
                          int64_t{u->morale}, int64_t{u->orderMode}})
            d.add(v);
        // The route length goes in before the points, so two routes cannot collide just because
        // their points run together.
        d.add(static_cast<int64_t>(u->route.size()));
        for (const Point& p : u->route)
            d.add(p);
        d.add(u->chasePoint);
        d.add(u->pendingOrder);
        d.add(rankOf(u->target));
        d.add(rankOf(u->chaseTarget));
    }
    // Commanders are taken in harness order, and null entries add nothing.
    for (Person* commander : harness.commanders()) {
        if (!commander)
            continue;
        d.add(int64_t{commander->state()});
        d.add(int64_t{commander->livingUnits});
        for (const Troop* troop : commander->troops) {
            d.add(static_cast<int64_t>(troop->members.size()));
            d.add(rankOf(troop->firstLivingMember()));
            d.add(troop->heading);
            d.add(int64_t{troop->wipedOut});
            d.add(rankOf(troop->target));
        }
    }
    // Drawing the number advances the generator, so a later digest or battle step sees a different
    // random stream than it would without this call.
    if (withNextRandom)
        d.add(int64_t{plat::rand15()});
    return d.value();
}

} // namespace battletest

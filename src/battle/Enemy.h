#pragma once
// A computer commander of a battle side. It leads its troops as groups; the player's controller
// derives from it so that the player's computer-led troops follow the same tactic.
#include "battle/Person.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

class Enemy : public Person, public Actionable, public NoDeletedObject {
  public:
    // Troop passes run at every multiple of this many acted frames.
    static constexpr int32_t kPassInterval = 300;
    // The attacker's counter starts this far behind, so the two sides' passes fall apart.
    static constexpr int32_t kAttackerLag = 100;
    // Melee troops screen against ranged troops no farther than this.
    static constexpr double kScreenReach = 960.0;
    // A troop with fewer of its members near its leader regroups first.
    static constexpr double kGatheredRatio = 0.75;
    // Orders of a periodic pass wait 0 up to this many frames less one.
    static constexpr int32_t kMaxOrderDelay = 200;

    explicit Enemy(int32_t kind, GameManager* manager = nullptr) : Person(manager, kind) {}

    void prepareBattle() override;
    bool isOffensive() const override { return offensive != 0; }
    // Runs a troop pass at once after prepareBattle, then on the schedule.
    void act() override;

    void readBattleSettings();
    // Decides whom every computer-led troop goes after; sets the state to 2, or to 3 when the
    // opponent has no troop with a living member.
    void assignTroopTargets();

    // Frames in which the commander acted; a troop pass runs at every multiple of 300.
    int32_t frameCounter = 0;
    // The next frame runs a troop pass at once, its orders without delay.
    uint8_t immediatePass = 0;
    uint8_t offensive = 1;

  private:
    using DistanceMap = std::multimap<double, Troop*>;
    using DistanceEntries = std::vector<std::pair<double, Troop*>>;

    bool battleRunning() const;
    int32_t orderDelay() const;
    // The map's nodes kept for the next fill, which then allocates nothing.
    void emptyDistanceMap(DistanceMap& map);
    // Sorted by distance, equal distances in the given order, as inserting one by one would.
    void fillDistanceMap(DistanceMap& map, DistanceEntries& entries);

    // Scratch of the pass, kept to spare allocations. The sets only answer membership: every
    // order they take part in follows the troop lists.
    std::vector<Troop*> all_, own_, shuffled_;
    std::unordered_set<const Troop*> ownSet_, freeSet_, allSet_;
    DistanceEntries entries_;
    std::vector<DistanceEntries> screenEntries_;
    std::vector<DistanceMap::node_type> spareNodes_;
};

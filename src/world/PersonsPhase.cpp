// The persons phase: one computer-led person after another, leaders hire the roamers of their
// spot, and persons who have had enough of their power rise against it, until one sets out.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/HeroFlagObj.h"
#include "world/HiringPrice.h"
#include "world/PowerStanding.h"
#include "world/Spot.h"
#include "world/WorldHost.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Runs the persons phase, one computer-led person after another. Each person first hires roamers
// at their spot and may then leave their power to take a spot. Each call builds a PersonsStepIndex
// and installs it through StepIndexScope, so the lookup helpers read cached spots, owners, roamers
// and map connectivity instead of searching again. The shuffled list of persons and its cursor
// live in GameCtrl and persist across calls. When a person rises, the call returns at once, and
// the next call resumes after that person; finishPhase runs only once the list is exhausted.
constexpr size_t kPersonsPhaseFullTroop = 7;
// Caps the steal targets; the cut comes after shuffling, so which of the player's spots are kept
// is random.
constexpr size_t kMostStealSpots = 10;

// What one step looks up again and again, found once: the spot of every stationed person, the
// available roamers of each spot, and the connected parts of the map. A hire keeps it current and
// a rising ends the step, so it never outlives what it describes.
struct PersonsStepIndex {
    // The first spot in name order whose member set holds the id.
    std::unordered_map<std::string, SpotData*> memberSpot;
    // In id order, as the game data lists them.
    std::map<std::string, std::vector<UnitData*>, std::less<>> roamersAt;
    // Filled lazily by ownerOfSpot; a spot without a power is cached as null.
    std::unordered_map<const SpotData*, PowerData*> owner;
    // Connected-part label of each map object, filled lazily by reachableThroughAnySpots; parts is
    // the next free label.
    std::unordered_map<const SpotElm*, int32_t> part;
    int32_t parts = 0;

    explicit PersonsStepIndex(GameData& data) {
        size_t stationed = 0;
        for (const auto& [name, spot] : data.spots)
            stationed += spot->members.size();
        memberSpot.reserve(stationed);
        for (const auto& [name, spot] : data.spots) {
            for (const std::string& id : spot->members)
                memberSpot.try_emplace(id, spot.get());
        }
        const int32_t turn = data.currentTurn();
        for (UnitData* r : data.getRoamers(nullptr, false)) {
            // Only roamers whose appearance turn has come are indexed.
            if (r->appearanceTurn <= turn)
                roamersAt[r->locationSpot].push_back(r);
        }
    }
};

// Set only while a step of the phase runs; the operations called on their own look everything up.
PersonsStepIndex* stepIndex = nullptr;

// Clearing in the destructor keeps the index from outliving the step on every return path. Copies
// are deleted so that no copy can clear it early, and a nested scope would also clear it on exit.
class StepIndexScope {
  public:
    explicit StepIndexScope(PersonsStepIndex& index) { stepIndex = &index; }
    ~StepIndexScope() { stepIndex = nullptr; }
    StepIndexScope(const StepIndexScope&) = delete;
    StepIndexScope& operator=(const StepIndexScope&) = delete;
};

// UnitData::getSpot, through the index while a step runs.
SpotData* spotOfPerson(GameData& data, const UnitData& p) {
    // Roamers name their spot directly; stationed persons use the index and fall back to getSpot
    // when the index is not set or lacks them.
    if (!p.locationSpot.empty())
        return data.findSpot(p.locationSpot);
    if (stepIndex) {
        const auto found = stepIndex->memberSpot.find(p.id);
        if (found != stepIndex->memberSpot.end())
            return found->second;
    }
    return p.getSpot();
}

// SpotData::getPower, through the index while a step runs.
PowerData* ownerOfSpot(SpotData& spot) {
    if (!stepIndex)
        return spot.getPower();
    // getPower runs at most once per spot in a step.
    const auto [entry, added] = stepIndex->owner.try_emplace(&spot, nullptr);
    if (added)
        entry->second = spot.getPower();
    return entry->second;
}

// UnitData::getPower, through the index while a step runs.
PowerData* powerOfPerson(GameData& data, const UnitData& p) {
    if (!stepIndex || !p.locationSpot.empty())
        return p.getPower();
    const auto found = stepIndex->memberSpot.find(p.id);
    // A stationed person missing from the index counts as belonging to the neutral power.
    return found != stepIndex->memberSpot.end() ? ownerOfSpot(*found->second) : &data.neutralPower;
}

std::vector<UnitData*> availableRoamersAt(GameData& data, const SpotData& spot) {
    if (!stepIndex)
        return data.getRoamers(&spot.id, true);
    const auto found = stepIndex->roamersAt.find(spot.id);
    // Returns a copy, so later changes through noteHire do not affect a list a caller is
    // iterating.
    return found != stepIndex->roamersAt.end() ? found->second : std::vector<UnitData*>{};
}

void noteHire(const SpotData& spot, const UnitData& hired, const UnitData* dropped) {
    if (!stepIndex)
        return;
    // Keeps the index in step with a hire: the hired roamer leaves the roamer list of the spot,
    // becomes a member of the spot, and a dropped member loses its entry.
    std::vector<UnitData*>& here = stepIndex->roamersAt[spot.id];
    here.erase(std::remove(here.begin(), here.end(), &hired), here.end());
    stepIndex->memberSpot[hired.id] = const_cast<SpotData*>(&spot);
    if (dropped)
        stepIndex->memberSpot.erase(dropped->id);
}

// Reachability through any spots is the same relation both ways, so a step labels each connected
// part once instead of searching per person and spot.
bool reachableThroughAnySpots(const Spot* from, const Spot* to) {
    if (!stepIndex)
        return isSpotReachable(from, to, false);
    if (!from || !to)
        return false;
    if (from == to)
        return true;
    auto& part = stepIndex->part;
    // A breadth-first search from to labels every walkable object linked to it. to itself is
    // labelled even if it is not walkable, and from is reachable only if it carries the same
    // label.
    if (!part.count(to)) {
        const int32_t label = stepIndex->parts++;
        std::deque<const SpotElm*> queue{to};
        part.emplace(to, label);
        while (!queue.empty()) {
            const SpotElm* object = queue.front();
            queue.pop_front();
            for (const SpotElm* linked : object->neighbours) {
                if (isWalkable(linked) && part.emplace(linked, label).second)
                    queue.push_back(linked);
            }
        }
    }
    const auto found = part.find(from);
    return found != part.end() && found->second == part.at(to);
}

bool leadsOwnTroop(const UnitData& p) {
    // A roamer who leads or has followers is never hired.
    return p.isLeader || !p.troopMembers.empty();
}

bool higherScore(const SpotData* a, const SpotData* b) {
    return a->score > b->score;
}

// The scratch score and total (kept in forceNeeded) of the ownerless spots a person may take.
void scoreRaisableSpot(SpotData& spot) {
    SpotSet around;
    collectAdjacentSpots(around, spot.getMapObject(), nullptr, 2);
    // The score is gain times (10 × neutral share + 1) over the spots collected around this one.
    // For example, with 2 neutral out of 4 and a gain of 30, the score is 6 × 30 = 180; with none
    // collected, it is the gain itself. forceNeeded is borrowed to hold the total that a rebel's
    // force must reach.
    const size_t n = around.size();
    if (n == 0) {
        spot.score = spot.gain;
    } else {
        const auto k = static_cast<double>(std::count_if(
            around.begin(), around.end(), [](const Spot* s) { return s->record && s->record->isNeutral(); }));
        spot.score = truncToInt32((k / static_cast<double>(n) * 10 + 1) * spot.gain + 0.5);
    }
    spot.forceNeeded = spot.getTotalValue();
}

} // namespace

void GameCtrl::runPersonsPhase() {
    if (!gameData) {
        finishPhase();
        return;
    }
    GameData& data = *gameData;
    PersonsStepIndex index(data);
    const StepIndexScope scope(index);

    // The list is built only when empty. It holds available roaming actors and stationed leaders
    // found in the index, and masters are never included.
    if (personsList.empty()) {
        personsCursor = 0;
        for (const auto& [id, p] : data.persons) {
            if (!p->isActor || p->isMaster)
                continue;
            const bool roams = !p->locationSpot.empty() && p->isAvailable();
            const bool stationed = p->locationSpot.empty() && p->isLeader && index.memberSpot.count(id);
            if (roams || stationed)
                personsList.push_back(id);
        }
        randomShuffle(personsList);
    }

    // Rebuilt with fresh draws every step: a battle may have changed the map since the last one.
    std::vector<SpotData*> raisable = data.getRaisableSpots();
    for (SpotData* spot : raisable)
        scoreRaisableSpot(*spot);
    // Shuffling before the stable sort makes the order of spots with equal scores random.
    randomShuffle(raisable);
    std::stable_sort(raisable.begin(), raisable.end(), higherScore);

    std::vector<SpotData*> steal;
    const ScriptVar* stealMode = data.peekVariable("@mode_steal");
    // Steal targets exist only when the player has a power and the variable equals 1; they are
    // scored by gain alone.
    if (data.playerPower && stealMode && stealMode->value == 1) {
        steal = data.playerPower->getSpots();
        randomShuffle(steal);
        if (steal.size() > kMostStealSpots)
            steal.resize(kMostStealSpots);
        for (SpotData* spot : steal) {
            spot->score = spot->gain;
            spot->forceNeeded = spot->getTotalValue();
        }
        std::stable_sort(steal.begin(), steal.end(), higherScore);
    }

    bool risingAllowed = true;
    int64_t shown = 0;
    for (const auto& [name, spot] : data.spots) {
        if (spot->getMapObject()->isShown())
            ++shown;
    }
    // A share is the number of a power's spots over the number of shown spots, and 0 when none are
    // shown. Rising is blocked when the dominant power's share reaches most. For example, if most
    // is 0.4 and 20 of 50 shown spots are held, the share is 0.4 and no one may rise.
    const double most = data.contextInt("raise_most_power") * 0.01;
    const auto shareOf = [shown](const PowerData& power) {
        return shown > 0 ? static_cast<double>(power.spots.size()) / static_cast<double>(shown) : 0.0;
    };
    // Weighing the powers is dear; it matters only when some power holds that large a share.
    const bool anyLarge = std::any_of(data.powers.begin(), data.powers.end(),
                                      [&](const auto& entry) { return !(most > shareOf(*entry.second)); });
    if (anyLarge) {
        if (const PowerData* top = dominantPower(data))
            risingAllowed = most > shareOf(*top);
    }

    // The cursor is advanced before any work, so the person who rises is not revisited when the
    // next call resumes.
    while (personsCursor >= 0 && static_cast<size_t>(personsCursor) < personsList.size()) {
        const std::string id = personsList[static_cast<size_t>(personsCursor)];
        ++personsCursor;
        // A battle or a command may have deleted the person, or handed it to the player.
        UnitData* p = data.findPerson(id);
        if (!p || p->isMaster || p->isPlayerPerson)
            continue;
        // Stationed persons who do not lead a troop neither hire nor rise.
        if (p->locationSpot.empty() && !p->isLeader)
            continue;
        recruitPerson(*p);
        if (risingAllowed && tryRebellion(*p, raisable, steal))
            return;
    }
    finishPhase();
}

void GameCtrl::recruitPerson(UnitData& p) {
    // Only a stationed leader who is a master or has rank above zero hires.
    if (!gameData || !(p.isMaster || p.rank > 0) || !p.locationSpot.empty() || !p.isLeader)
        return;
    GameData& data = *gameData;
    SpotData* spot = spotOfPerson(data, p);
    if (!spot)
        return;
    const std::vector<UnitData*> roamers = availableRoamersAt(data, *spot);
    if (roamers.empty())
        return;

    struct Offer {
        UnitData* person;
        int64_t price;
        int32_t loyalty;
        bool refused;
    };
    const int32_t bad = data.contextInt("compati_bad");
    std::vector<Offer> offers;
    for (UnitData* r : roamers) {
        const int32_t a = UnitData::getAffinityToMaster(*r, &p);
        // Roamers at or below compati_bad get the highest price and a refused flag, so they sort
        // last and are skipped.
        if (a <= bad) {
            offers.push_back({r, INT32_MAX, 0, true});
            continue;
        }
        offers.push_back({r, hiringPrice(data, a, r->getValue("price").number), a, false});
    }
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Offer& a, const Offer& b) { return a.price < b.price; });

    // The hirer's strength is taken once, before any hire; an actor stronger than that is never
    // hired.
    const int32_t strength = p.computeStrength();
    // These ordinary members are the ones let go, last first, to make room once the troop is full.
    std::vector<UnitData*> ordinary;
    for (const std::string& memberId : p.troopMembers) {
        UnitData* member = data.findPerson(memberId);
        if (member && !member->isMasterOrTalent())
            ordinary.push_back(member);
    }

    for (const Offer& offer : offers) {
        // A full troop keeps hiring only while it has an ordinary member left to give up.
        if (p.troopMembers.size() >= kPersonsPhaseFullTroop && ordinary.empty())
            break;
        UnitData& r = *offer.person;
        if (r.isPlayerPerson || leadsOwnTroop(r) || offer.refused)
            continue;
        if (r.isActor && r.computeStrength() > strength)
            continue;
        // The money is widened to 64 bits so that it compares correctly against prices up to
        // INT32_MAX.
        if (!UnitData::acceptsAsMember(p, r) || int64_t{p.money} < offer.price)
            continue;

        data.removeRoamer(r.id);
        UnitData* dropped = nullptr;
        if (p.troopMembers.size() >= kPersonsPhaseFullTroop) {
            // Its record stays: only the troop and the spot let it go.
            dropped = ordinary.back();
            ordinary.pop_back();
            spot->removeMember(p, dropped->id);
        }
        spot->members.insert(r.id);
        p.troopMembers.push_back(r.id);
        // Both money values are clamped to the 32-bit range.
        p.money = saturateInt32(int64_t{p.money} - offer.price);
        r.money = saturateInt32(int64_t{r.money} + offer.price);
        r.isLeader = false;
        r.isUniqueMember = true;
        r.merits = 0;
        r.loyal = offer.loyalty;
        noteHire(*spot, r, dropped);

        const std::string text = p.getNameWithClass() + "が\n" + r.getNameWithClass() + "を仲間に加えました";
        Player* pl = player();
        if (!pl) {
            worldHost().queueDialog(text, "", 1, 10, "decide2", r.id);
            // Without a player, the dialog is queued and the scroll to the spot is skipped.
            continue;
        }
        worldHost().showDialog(*pl, text, "", 1, r.id, 10, "decide2");
        worldHost().scrollToSpot(*pl, spot->getMapObject());
    }
}

bool GameCtrl::tryRebellion(UnitData& p, const std::vector<SpotData*>& raisable,
                            const std::vector<SpotData*>& steal) {
    // No one rises on turn 0.
    if (!gameData || turn == 0)
        return false;
    GameData& data = *gameData;
    const PowerData* power = powerOfPerson(data, p);
    const bool playersPower = data.playerPower && power == data.playerPower;
    if (p.locationSpot.empty()) {
        // For a stationed person, the border is loyal_border + 100 − the master's trust. For
        // example, with 50 and a trust of 80, the border is 70: a loyalty of 65 goes on, and 70
        // stops.
        const int64_t border = int64_t{data.contextInt("loyal_border")} + 100 - power->getMaster()->trust;
        if (p.loyal >= border)
            return false;
    }
    // Outside the player's power, only a person with a unique member may rise.
    if (!playersPower && !p.hasUniqueMember())
        return false;
    if (UnitData::isLoyalToPower(*power, p))
        return false;
    const int32_t yabo = p.getPercentValue("yabo");
    if (yabo < data.contextInt("raise_yabo_bdr"))
        return false;
    const int32_t r = randomInt(yabo, int64_t{yabo} * 2);
    // The force is troop strength times a draw between yabo and twice yabo, in percent. For
    // example, a strength of 200 and a draw of 150 give 300.
    const int64_t force = roundToInt64(static_cast<double>(p.computeTroopStrength()) * r * 0.01);

    const SpotData* home = spotOfPerson(data, p);
    const Spot* from = home ? home->getMapObject() : nullptr;
    // raisable is sorted by score, so the highest-scored spot that the force covers and that can
    // be reached is taken.
    for (SpotData* target : raisable) {
        if (target->forceNeeded > force || !reachableThroughAnySpots(from, target->getMapObject()))
            continue;
        startRebellion(p, *target);
        return true;
    }
    if (!playersPower)
        return false;
    // Only persons of the player's power try the steal targets, and with no reachability check.
    for (SpotData* target : steal) {
        if (target->forceNeeded > force)
            continue;
        startRebellion(p, *target);
        return true;
    }
    return false;
}

void GameCtrl::startRebellion(UnitData& p, SpotData& target) {
    if (!gameData)
        return;
    GameData& data = *gameData;
    GameEvent* e = event();
    // A roamer has no power to leave and no spot to march from.
    if (!p.locationSpot.empty()) {
        // The person takes the target as its location and the battle is prepared.
        p.locationSpot = target.id;
        if (e)
            worldHost().prepareBattle(*e);
        return;
    }
    SpotData* from = spotOfPerson(data, p);
    if (!from)
        return;
    // The power's name is read before the person leaves the spot.
    const std::string powerName = from->getPower()->getName();
    if (e) {
        HeroFlagObj& flag = worldHost().rebelFlag(*e);
        flag.hide();
        flag.setPerson(&p, &target);
        flag.startMove(&target, false);
    }
    from->removeTroop(p, false);
    data.addRoamer(p, target.id);
    for (const std::string& memberId : p.troopMembers) {
        UnitData* member = data.findPerson(memberId);
        // Master or talent followers are flagged as unique members once they leave with the
        // person.
        if (member && member->isMasterOrTalent())
            member->isUniqueMember = true;
    }
    // The person and all their followers are removed from the index so that later lookups in this
    // step do not place them at the old spot.
    if (stepIndex) {
        stepIndex->memberSpot.erase(p.id);
        for (const std::string& memberId : p.troopMembers)
            stepIndex->memberSpot.erase(memberId);
    }

    Player* pl = player();
    if (pl)
        worldHost().clearSelection(*pl);
    worldHost().queueDialog(p.getName() + "が\n" + powerName + "から出奔しました", "", 1, 20, "decide3",
                            p.unitName);
    if (pl)
        worldHost().scrollToSpot(*pl, from->getMapObject());
}

// Employment of a computer power: its masters and talents recruit roamers near their spots (and
// may offer service to the player's roaming person), spots with room get mercenary leaders, and
// troops are filled with members. The player's acceptance of an offer is settled here too.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/StrengthMemo.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/HiringPrice.h"
#include "world/Spot.h"
#include "world/WorldHost.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The member cap of one troop: createMercenary gives a leader with 4 members room for 3 more, and
// that room is further capped by freePlaces.
constexpr int64_t kTroopSize = 7;
// Both hireMercenaries and createMercenary stop taking anyone once the power's money drops below
// this, even if a cheaper tag would still fit.
constexpr int64_t kLeastMoney = 10;
// The count a price below 1 allows; the room caps it.
constexpr int64_t kCountForFree = 10000;

// The price is the unit's value or its class's. Mercenaries pay it unchanged, while roamers pay it
// through hiringPrice together with the affinity.
int32_t itemPrice(const UnitData& person) {
    return person.getUnitOrClassValue("price").number;
}

// The subtraction is done in 64 bits and the result is clamped to the int32 range, not to zero, so
// a count-times-price total cannot wrap.
void employmentPay(PowerData& power, int64_t amount) {
    power.money = saturateInt32(int64_t{power.money} - amount);
}

// A leader's spot as the planning recorded it, else where it stands.
SpotData* spotOfLeader(const UnitData& leader) {
    return leader.workSpot ? leader.workSpot : leader.getSpot();
}

// Units and classes weighed before anyone is made of them, each built once per call.
class TempPersons {
  public:
    explicit TempPersons(GameData& data) : data_(data) {}
    // The first request for a tag builds the object and later requests reuse it. std::map nodes do
    // not move, so a returned reference stays valid as long as the TempPersons object lives.
    const UnitData& get(const std::string& tag) {
        std::unique_ptr<UnitData>& made = made_[tag];
        if (!made) {
            made = std::make_unique<UnitData>();
            data_.makeTempPerson(tag, false, *made);
        }
        return *made;
    }

  private:
    GameData& data_;
    std::map<std::string, std::unique_ptr<UnitData>> made_;
};

// Setting actionTurn marks the member as acted this turn. Pushing the id into troopMembers is what
// makes createMercenary's room count see it. Spot membership is updated only when the leader has a
// spot.
void joinTroop(UnitData& leader, UnitData& member, SpotData* spot, int32_t turn) {
    member.actionTurn = turn;
    leader.troopMembers.push_back(member.id);
    if (spot)
        spot->members.insert(member.id);
}

// Only ScriptData elements with non-empty text are kept, in list order; elements of any other kind
// are dropped.
std::vector<std::string> dataTexts(const ScriptBlock& list) {
    std::vector<std::string> texts;
    for (const ScriptElement* e : list.elements) {
        const auto* entry = dynamic_cast<const ScriptData*>(e);
        if (entry && !entry->text.empty())
            texts.push_back(entry->text);
    }
    return texts;
}

// The monsters of the leader's spot, then the unit's "merce" list when the unit has one, else the
// class's, shuffled.
std::vector<std::string> memberTags(GameData& data, const UnitData& leader, const SpotData* spot) {
    std::vector<std::string> tags;
    if (spot)
        tags = data.getSpotMonsterNames(spot->id);
    // A "merce" entry on the unit, under the scenario key or the plain key, makes the unit's list
    // win; otherwise the class's list at index 0 is used. Tags are not deduplicated, so a tag in
    // both the spot and the merce list appears twice.
    const bool unitList = data.hasStructValue("unit", leader.unitName, data.scenarioKey("merce")) ||
                          data.hasStructValue("unit", leader.unitName, "merce");
    const std::vector<std::string> merce =
        dataTexts(unitList ? data.getScenarioStructList("unit", leader.unitName, "merce")
                           : data.getStructList("class", leader.className, "merce", 0));
    tags.insert(tags.end(), merce.begin(), merce.end());
    randomShuffle(tags);
    return tags;
}

// How many the money buys at the price, with no bound for a price below 1.
int64_t affordable(int64_t money, int64_t price) {
    // With money 95 and price 20 this gives 4. With price 0 it gives kCountForFree, which the
    // callers then cut down to the troop room.
    return price < 1 ? kCountForFree : money / price;
}

} // namespace

// Returns true only when an offer to the player's person was queued; the step then ends so the
// answer can come first. Returns false otherwise, including when nothing could be done.
bool GameCtrl::runEmployment(std::optional<TroopStrengthMemo>* troopSums) {
    PowerData* current = currentPower();
    if (!gameData || !current)
        return false;
    GameData& data = *gameData;
    PowerData& power = *current;
    // The free places are the world's unit cap minus the power's persons. For example, a cap of
    // 300 and 295 persons leave 5, which every later step counts down.
    int32_t freePlaces = saturateInt32(int64_t{data.maxUnit} - power.countPersons());
    if (freePlaces <= 0)
        return false;
    std::vector<UnitData*> leaders = power.getLeaders();
    if (troopSums)
        troopSums->reset();
    // While an offer to the player is pending, no mercenaries are taken on in this call.
    if (recruitRoamingPersons(leaders, freePlaces))
        return true;

    // Leaders are ordered by ascending sourceOrder and then by descending employAffinity. The
    // stable sort keeps getLeaders' order for ties.
    std::stable_sort(leaders.begin(), leaders.end(), [](const UnitData* a, const UnitData* b) {
        if (a->sourceOrder != b->sourceOrder)
            return a->sourceOrder < b->sourceOrder;
        return a->employAffinity > b->employAffinity;
    });
    // Swapping puts the master first so that its troop and spot are served before the others. The
    // leader that was first moves to the master's old place, and the rest stay where they were.
    const UnitData* master = power.getMaster();
    const auto lord = std::find(leaders.begin(), leaders.end(), master);
    if (lord != leaders.end())
        std::iter_swap(leaders.begin(), lord);

    // The candidate pool is the power's own candidates plus the tags of every owned spot. The set
    // deduplicates only the spot tags; a tag in both sources is kept twice.
    std::vector<std::string> candidates = power.getMercenaryCandidates();
    std::set<std::string> local;
    for (const SpotData* spot : power.getSpots()) {
        for (std::string& tag : dataTexts(data.getScenarioStructList("spot", spot->id, "merce")))
            local.insert(std::move(tag));
        for (std::string& tag : data.getSpotMonsterNames(spot->id))
            if (!tag.empty())
                local.insert(std::move(tag));
    }
    candidates.insert(candidates.end(), local.begin(), local.end());
    randomShuffle(candidates);

    // Existing troops are filled before new leaders are hired. Both calls draw on the same
    // freePlaces and money, so this order decides who gets them.
    createMercenary(leaders, candidates, freePlaces);
    hireMercenaries(leaders, candidates, freePlaces);
    return false;
}

// Each recruiter takes at most one roamer per call, searching its home spot and the spots in
// range. Returns true only when the player's person was asked, which ends the call at once.
bool GameCtrl::recruitRoamingPersons(std::vector<UnitData*>& leaders, int32_t& freePlaces) {
    PowerData* current = currentPower();
    if (!gameData || !current)
        return false;
    GameData& data = *gameData;
    PowerData& power = *current;
    // Taken before any recruit joins the leaders: a recruit does not recruit in the same step.
    std::vector<UnitData*> recruiters;
    for (UnitData* leader : leaders)
        if (leader->isMasterOrTalent())
            recruiters.push_back(leader);
    if (recruiters.empty() || freePlaces <= 0)
        return false;
    const int32_t now = data.currentTurn();
    // A roamer whose affinity to the power is at or below this context value is never taken on.
    const int32_t compatiBad = data.contextInt("compati_bad");

    for (UnitData* recruiter : recruiters) {
        if (freePlaces <= 0)
            break;
        SpotData* home = spotOfLeader(*recruiter);
        if (!home)
            continue;
        // Inserting the home spot ensures the recruiter's own spot is searched along with the
        // range.
        SpotDataSet area = collectSpotsInRange(home->getMapObject(), true);
        area.insert(home);
        for (SpotData* spot : area) {
            bool recruited = false;
            for (UnitData* roamer : data.getRoamers(&spot->id, true)) {
                // Asking or rejecting the player's person sets its actionTurn to now (see below),
                // and a player's person that has acted this turn is skipped here.
                if (roamer->isPlayerPerson && roamer->hasActedThisTurn())
                    continue;
                const int32_t affinity = PowerData::getAffinityOf(power, *roamer);
                if (affinity <= compatiBad) {
                    // Asked no more this turn.
                    if (roamer->isPlayerPerson)
                        roamer->actionTurn = now;
                    continue;
                }
                // A spot already holding spotCapacity leaders takes no recruit, though the other
                // spots in the area are still tried.
                if (spot->countLeaders() >= data.spotCapacity)
                    continue;
                const int64_t price = hiringPrice(data, affinity, itemPrice(*roamer));
                // The player's person is asked even when the power cannot pay; the price is
                // settled on acceptance.
                if (power.money < price && !roamer->isPlayerPerson)
                    continue;
                if (!UnitData::canEmploy(*recruiter, *roamer))
                    continue;

                // The ids are kept for acceptEmploymentOffer, which reads them when the player
                // agrees to the queued question.
                if (roamer->isPlayerPerson) {
                    roamer->actionTurn = now;
                    offeredPerson = roamer->id;
                    offeredSpot = spot->id;
                    if (Player* p = player())
                        worldHost().clearSelection(*p);
                    worldHost().queueDialog(power.getName() + "から仕官を求められました。\n応じますか？",
                                            "employ_hero", 2, 50, nullptr, "");
                    return true;
                }
                // The roamer leaves the roamers and becomes a leader at the spot. Its loyalty is
                // its affinity, and it receives the price the power pays.
                data.removeRoamer(roamer->id);
                spot->addTroop(*roamer);
                roamer->isLeader = true;
                roamer->isUniqueMember = false;
                roamer->merits = 0;
                roamer->loyal = affinity;
                roamer->money = saturateInt32(int64_t{roamer->money} + price);
                // Setting workSpot lets spotOfLeader place it, and employAffinity becomes its
                // troop strength, which runEmployment's sort reads.
                roamer->workSpot = spot;
                roamer->sourceOrder = spot->sourceOrder;
                roamer->employAffinity = roamer->computeTroopStrength();
                roamer->actionTurn = now;
                employmentPay(power, price);
                // Added to the leaders so the mercenary steps can fill its troop in this same
                // call, but it is not a recruiter in this loop.
                leaders.push_back(roamer);
                worldHost().queueDialog(power.getName() + "の\n" + recruiter->getNameWithClass() + "が\n" +
                                            roamer->getNameWithClass() + "を登用しました",
                                        "", 1, 10, "decide2", roamer->id);
                if (Player* p = player())
                    worldHost().scrollToSpot(*p, spot->getMapObject());
                --freePlaces;
                recruited = true;
                break;
            }
            // One recruit per recruiter: after a success the remaining spots of the area are
            // skipped.
            if (recruited)
                break;
        }
    }
    return false;
}

void GameCtrl::hireMercenaries(std::vector<UnitData*>& leaders, std::vector<std::string>& candidates,
                               int32_t& freePlaces) {
    PowerData* current = currentPower();
    if (!gameData || !current)
        return;
    GameData& data = *gameData;
    PowerData& power = *current;
    TempPersons temps(data);
    // Only candidates that could lead in this power are tried as new leaders.
    std::vector<std::string> leaderTags;
    for (const std::string& tag : candidates)
        if (temps.get(tag).canBeLeaderIn(power))
            leaderTags.push_back(tag);
    const int32_t now = data.currentTurn();
    const int64_t capacity = data.spotCapacity;
    // Spots found full, so that later leaders standing there skip the search of their
    // surroundings.
    std::set<const SpotData*> handled;
    // Many leaders share a spot; its leaders are counted again only after a hire there.
    std::unordered_map<const SpotData*, int64_t> leaderCounts;
    // Counts leaders once per spot and caches the count. For example, with capacity 8 a spot
    // counted at 8 gives room 0.
    const auto leadersAt = [&leaderCounts](const SpotData& spot) {
        const auto [entry, added] = leaderCounts.try_emplace(&spot, 0);
        if (added)
            entry->second = spot.countLeaders();
        return entry->second;
    };

    for (UnitData* leader : leaders) {
        if (freePlaces <= 0 || power.money < kLeastMoney)
            break;
        SpotData* spot = spotOfLeader(*leader);
        // Leaders at the same spot that is not full are each handled in turn, and each may hire
        // more there.
        if (!spot || handled.count(spot))
            continue;
        int64_t room = capacity - leadersAt(*spot);
        // When the leader's spot is full, a random spot in range with room takes the hires
        // instead. If there is none, this leader hires nobody.
        if (room <= 0) {
            handled.insert(spot);
            const SpotDataSet& range = collectSpotsInRange(spot->getMapObject(), true);
            std::vector<SpotData*> around(range.begin(), range.end());
            randomShuffle(around);
            spot = nullptr;
            for (SpotData* other : around) {
                room = capacity - leadersAt(*other);
                if (room > 0) {
                    spot = other;
                    break;
                }
            }
            if (!spot)
                continue;
        }
        // The room is capped by the free places: room 3 with 2 free places allows 2 hires.
        room = std::min<int64_t>(room, freePlaces);
        size_t next = 0;
        while (room > 0 && freePlaces > 0 && next < leaderTags.size()) {
            const std::string tag = leaderTags[next];
            const UnitData& temp = temps.get(tag);
            const int64_t price = itemPrice(temp);
            // A tag the power cannot pay for, or the leader cannot employ, is passed over. When
            // all tags have been passed over, this leader is done.
            if (power.money < price || !UnitData::canEmploy(*leader, temp)) {
                ++next;
                continue;
            }
            UnitData* hired = data.createPerson(tag, true, false);
            hired->isLeader = true;
            hired->actionTurn = now;
            hired->workSpot = spot;
            spot->addTroop(*hired);
            employmentPay(power, price);
            --freePlaces;
            --room;
            // The new leader at once gets members, which costs money and free places before the
            // next hire is weighed.
            createMercenary({hired}, candidates, freePlaces);
            // Dropping the cached count makes the next lookup count again, now including the new
            // leader.
            leaderCounts.erase(spot);
            // After each hire the tags are reshuffled and the search restarts from the first, so
            // each hire draws a fresh random tag.
            randomShuffle(leaderTags);
            next = 0;
        }
    }
}

void GameCtrl::createMercenary(const std::vector<UnitData*>& leaders,
                               const std::vector<std::string>& candidates, int32_t& freePlaces) {
    PowerData* current = currentPower();
    if (!gameData || !current)
        return;
    GameData& data = *gameData;
    PowerData& power = *current;
    const ScriptVar* sameCall = data.peekVariable("@mode_samecall");
    // The class level applies to the player's power, and to any power when the variable is missing
    // or 0. It is passed to both the same-call template and the same-call creation.
    const bool classLevel = data.playerPower == &power || !sameCall || sameCall->value == 0;
    const int32_t now = data.currentTurn();
    TempPersons temps(data);

    for (UnitData* leader : leaders) {
        if (freePlaces <= 0 || power.money < kLeastMoney)
            break;
        // For example, 4 members and 10 free places give room 3, and 6 members and 1 free place
        // give room 1.
        const int64_t room =
            std::min<int64_t>(kTroopSize - static_cast<int64_t>(leader->troopMembers.size()), freePlaces);
        if (room <= 0)
            continue;
        SpotData* spot = spotOfLeader(*leader);

        // The same-call members are tried first. For example, money 100, price 30 and room 5 allow
        // 3 members, and only the ones actually made are paid for.
        const UnitData* kin = data.makeFkeyTempPerson(*leader, classLevel);
        if (kin && UnitData::acceptsAsMember(*leader, *kin)) {
            const int64_t price = itemPrice(*kin);
            const int64_t count = std::min(affordable(power.money, price), room);
            int64_t made = 0;
            for (; made < count; ++made) {
                UnitData* member = data.createSameCallPerson(*leader, classLevel);
                if (!member)
                    break;
                joinTroop(*leader, *member, spot, now);
            }
            // A leader that got at least one same-call member is done; otherwise the tag list
            // below is tried.
            if (made > 0) {
                employmentPay(power, made * price);
                freePlaces = saturateInt32(int64_t{freePlaces} - made);
                continue;
            }
        }

        // The list is the leader's own tags (spot monsters and merce, shuffled) followed by the
        // shared candidates in their order.
        std::vector<std::string> tags = memberTags(data, *leader, spot);
        tags.insert(tags.end(), candidates.begin(), candidates.end());
        // Only the first tag that the leader accepts and that buys at least one member is used.
        // All members made here share that tag.
        for (const std::string& tag : tags) {
            const UnitData& temp = temps.get(tag);
            if (!UnitData::acceptsAsMember(*leader, temp))
                continue;
            const int64_t price = itemPrice(temp);
            const int64_t count = std::min(affordable(power.money, price), room);
            if (count < 1)
                continue;
            for (int64_t i = 0; i < count; ++i)
                joinTroop(*leader, *data.createPerson(tag, true, false), spot, now);
            employmentPay(power, count * price);
            freePlaces = saturateInt32(int64_t{freePlaces} - count);
            break;
        }
    }
}

void GameCtrl::acceptEmploymentOffer() {
    PowerData* power = currentPower();
    if (!gameData || !power)
        return;
    GameData& data = *gameData;
    UnitData* person = data.findPerson(offeredPerson);
    SpotData* spot = data.findSpot(offeredSpot);
    if (!person || !spot)
        return;
    // The price comes from the current power's affinity and the person's "price" value at
    // acceptance, not the values at the time of the offer.
    const int64_t price =
        hiringPrice(data, PowerData::getAffinityOf(*power, *person), person->getValue("price").number);
    // A person placed meanwhile stays where it is: two spots must never hold it.
    if (!data.removeRoamer(person->id))
        return;
    employmentPay(*power, price);
    person->money = saturateInt32(int64_t{person->money} + price);
    // Unlike a computer recruit, whose loyalty is its affinity, the player's person starts at full
    // loyalty 100 and rank 0 and is no governor.
    person->isLeader = true;
    person->isGovernor = false;
    person->isUniqueMember = false;
    person->merits = 0;
    person->loyal = 100;
    person->rank = 0;
    spot->addTroop(*person);
    // The troop counts as acted, so it takes no further step this turn.
    person->markTroopActed();
    power->updateAttitude();

    // The "world" event starts on top, with the person's joining words as its message.
    const std::string join = person->getUnitValue("join").text;
    // With no "join" text, the event and message are skipped and only the notice follows.
    if (!join.empty()) {
        if (GameEvent* e = event())
            worldHost().startEvent(*e, "world", 1, true, 1);
        if (Player* p = player())
            worldHost().showMessage(*p, person->unitName, "", join);
    }
    notify(power->getName() + "に仕官しました。\n支度金として金" + std::to_string(price) +
               "を受け取りました。",
           "", 500, "decide2");
    if (Player* p = player())
        worldHost().scrollToSpot(*p, spot->getMapObject());
}

#pragma once
// A spot of the world map: its battle map, income and castle values and the persons stationed
// there. Ownership is not kept here: a spot belongs to the power whose spot set names it.
#include "gamedata/MemberSet.h"
#include "scriptlang/ScriptElement.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class SaveInStream;
class SaveOutStream;
class PowerData;
class Spot;
class UnitData;

class SpotData {
  public:
    void initFromScript(GameData& data, std::string_view tag);

    // The spot structure's item, the scenario item first.
    ScriptData getValue(std::string_view key) const;
    std::string getName() const;
    bool hasPolitics() const;

    // The first power, in id order, whose spot set names this spot; the neutral power when none.
    PowerData* getPower() const;
    bool isNeutral() const;
    bool holdsPlayerPerson() const;
    int32_t countLeaders() const;
    int32_t getTotalValue() const;
    // Sorted by sort priority. With skipActed, leaders whose troop acted this turn are left out,
    // save the player's person when keepPlayer is given too.
    std::vector<UnitData*> getLeaders(bool skipActed, bool keepPlayer) const;
    std::vector<UnitData*> getPersonsInOrder() const;
    void addTroop(const UnitData& leader);
    // With deleteRecords the troop's records leave the game too; the leader is then gone.
    void removeTroop(UnitData& leader, bool deleteRecords);
    // One member leaves the leader's troop and the spot; its record stays.
    void removeMember(UnitData& leader, const std::string& memberId);
    // The world map's object of the spot; a shared placeholder when the map has none.
    Spot* getMapObject() const;

    // The person leads the spot's leaders by rank.
    static bool isHighestRanked(const SpotData& spot, const UnitData& person);

    // The spot's save record; load replaces the saved fields and keeps the others.
    void save(SaveOutStream& out) const;
    void load(SaveInStream& in);
    static void skipToBlockEnd(SaveInStream& in);

    std::string id;
    MemberSet members;
    std::string mapName;
    std::string spotImage;
    int32_t gain = 0;
    int32_t castle = 0;
    GameData* gameData = nullptr;
    // Scratch values of a computer power's planning, meaningful only in the phase that wrote them;
    // never saved.
    int32_t score = 0;
    int32_t sourceOrder = 0;
    int32_t forceNeeded = 0;
    bool secondary = false;
    // For a source: the target its troops are kept for; none when they are free.
    SpotData* reservedTarget = nullptr;
    // The power the planning assigns the spot to.
    PowerData* workPower = nullptr;
};

#pragma once
// A power of the world: its lord, treasury, spots, hiring tags and diplomatic memory. Listed powers
// are built from their power structures, risen ones from a person; the neutral power, which owns
// every spot no other power lists, keeps an empty id.
#include "platform/Raster.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptTokenizer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class SaveInStream;
class SaveOutStream;
class Spot;
class SpotData;
class UnitData;

// A person's standing among the ranked leaders of its power; one shared record, overwritten by
// every call.
struct RankStanding {
    int32_t position = 0;
    int32_t executiveQuota = 0;
    int32_t seniorQuota = 0;
    int32_t count = 0;
};

class PowerData {
  public:
    void initFromScript(std::string_view tag, GameData& data);
    void initFromPerson(GameData& data, const UnitData& person, std::string_view spotName);

    // Names and values.
    std::string getName() const;
    // The power structure's item, the scenario item first; the empty value when absent.
    ScriptData getValue(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    // The lord; a shared blank record (empty id, no flags) when the master names no person.
    UnitData* getMaster() const;
    int32_t getMasterPercentValue(std::string_view key) const;
    std::string chooseFlag() const;

    // Territory, walked in spot-name order; names without a spot record are skipped.
    std::vector<SpotData*> getSpots() const;
    std::vector<UnitData*> getPersons() const;
    int32_t countPersons() const;
    // Also stores in each leader its spot and its troop strength.
    std::vector<UnitData*> getLeaders() const;
    // The same, telling in the same walk whether hasPlayerPresence holds.
    std::vector<UnitData*> getLeaders(bool& playerPresence) const;
    int32_t countLeaders() const;
    Spot* getCapitalSpot() const;
    std::set<std::string> getHomeSpots() const;
    // (kNoneValue, kNoneValue) when there is none.
    // Built with the world (world/RecordsOnMap.cpp), as it walks the map.
    plat::Point getHomePoint(bool fallback) const;
    bool isOnMap() const;
    bool isPlayerPower() const;
    bool hasPlayerPresence() const;

    // Economy.
    int32_t getIncome() const;
    int32_t getTotalValue() const;
    // While one lives, each power's total value is summed once: a computer power's diplomacy
    // ranks the same powers many times and changes no spot or person meanwhile.
    class TotalValueMemo {
      public:
        TotalValueMemo();
        ~TotalValueMemo();
        TotalValueMemo(const TotalValueMemo&) = delete;
        TotalValueMemo& operator=(const TotalValueMemo&) = delete;

      private:
        std::map<const PowerData*, int32_t> sums_;
        bool outermost_;
    };
    int32_t getDiplomacyCost() const;
    int32_t getTrainingLevel() const;
    // From the persons getPersons gave.
    int32_t getTrainingLevel(const std::vector<UnitData*>& persons) const;

    // Diplomacy.
    bool canUseDiplomacy() const;
    void setDiplomacyTurn(const PowerData& other);
    bool hasActedToward(std::string_view otherId) const;
    void setPeace(const PowerData& other);
    bool isAtPeaceWith(std::string_view otherId) const;
    // One shared text, replaced by every call.
    const std::string& getTreatyText() const;

    void updateAttitude();

    // Ranks, staff and mercenaries.
    void assignRanks();
    const RankStanding& computeRankQuotas(const UnitData* person) const;
    std::vector<std::string> getMercenaryCandidates() const;

    // How well the person likes the power.
    static int32_t getAffinityOf(const PowerData& power, const UnitData& person);

    // The power's save record; load replaces the saved fields and keeps the others.
    void save(SaveOutStream& out) const;
    void load(SaveInStream& in);

    std::string id;
    bool active = false;
    bool playerControlled = false;
    int32_t attitude = 0;
    std::string master;
    std::string flagImage;
    int32_t money = 0;
    // The turn the player's person left this power; kNoneValue when it never did.
    int32_t leaveTurn = kNoneValue;
    std::set<std::string> spots;
    std::string nameKey;
    std::vector<std::string> merce;
    std::set<std::string> staff;
    // Other power's id to the turn of the last diplomatic act toward it.
    std::map<std::string, int32_t> diplomacyTurns;
    // 1 "on", 2 "home".
    int32_t fix = 0;
    GameData* gameData = nullptr;
    // Other power's id to the last turn of a friendly peace with it.
    std::map<std::string, int32_t> peaceUntil;

  private:
    // The candidates of the ranking: the leaders of the power's spots that are not masters.
    std::vector<UnitData*> rankCandidates() const;
};

// The word for a friendship value; empty for kNoneValue.
std::string friendshipLevelName(int32_t value);

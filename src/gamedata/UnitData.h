#pragma once
// A person of the world: a named hero, a lord or a generic soldier, built from its unit structure
// (or a class alone) and completed by its class and race.
#include "gamedata/GameData.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptTokenizer.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class PowerData;
class SaveInStream;
class SaveOutStream;
class SpotData;

// The leader flag reads and is set as a bool. A record in a world's persons tells that world when the
// flag changes, so the world keeps its troop leaders at hand without walking every person; a copied
// record belongs to no world until one takes it in.
class LeaderFlag {
public:
    LeaderFlag() = default;
    LeaderFlag(const LeaderFlag& other) : value_(other.value_) {}
    LeaderFlag& operator=(const LeaderFlag& other) { return *this = other.value_; }
    LeaderFlag& operator=(bool value) {
        if (value != value_) {
            value_ = value;
            if (owner_)
                owner_->leaderFlagChanged(*this);
        }
        return *this;
    }
    ~LeaderFlag() {
        if (owner_)
            owner_->leaderFlagGone(*this);
    }
    operator bool() const { return value_; }

private:
    friend class GameData;
    bool value_ = false;
    // Which binding of the owner this is: the owner's full rebuild leaves older ones behind.
    uint32_t epoch_ = 0;
    GameData* owner_ = nullptr;
    UnitData* record_ = nullptr;
    // The persons map's key of the record, which orders the leaders.
    const std::string* key_ = nullptr;
    // The hash of that key, under which the record was put in the owner's index by id.
    size_t idHash_ = 0;
};

class UnitData {
public:
    // The eleven parameters in the order levels treat them.
    static constexpr int kParameterCount = 11;
    static const std::string_view parameterKeys[kParameterCount];
    // A level is never set above this, so a huge level cap cannot stall the game.
    static constexpr int32_t kLevelLimit = 100000;

    void initFromScript(GameData& data, std::string_view personId, bool addBaseLevel, bool withMembers);
    void updateFrontLine();

    // Script values: unit scenario item, unit item, class scenario item, class item.
    ScriptData getValue(std::string_view key) const;
    ScriptData getUnitValue(std::string_view key) const;
    ScriptData getUnitOrClassValue(std::string_view key) const;
    int32_t getPercentValue(std::string_view key) const;
    int32_t getBrave() const;
    int32_t getCost();
    bool isNoTraining();

    std::string getName() const;
    std::string getNameWithClass() const;
    std::string getImageName(bool variant) const;
    // Valid until the next call.
    const std::map<std::string, int32_t>& getLeaderSkills() const;

    // Place in the world.
    PowerData* getPower() const;
    SpotData* getSpot() const;
    UnitData* getLeader() const;
    std::vector<UnitData*> getTroop() const;
    bool isInPlayerPower() const;
    bool isMasterOrTalent() const { return isMaster || isTalent; }
    bool isAvailable() const;
    bool hasUniqueMember() const;

    // Turn stamps.
    bool hasActedThisTurn() const;
    bool troopHasActed() const;
    void markTroopActed();
    void setFrontLineOfTroop(bool front);

    // Orderings for sorting persons.
    static bool compareSortPriority(const UnitData* a, const UnitData* b);
    static bool compareAmbition(const UnitData* a, const UnitData* b);
    static bool compareBySortkey(const UnitData* a, const UnitData* b);
    static bool compareByRank(const UnitData* a, const UnitData* b);
    static bool compareByRankTalentFirst(const UnitData* a, const UnitData* b);

    // Levels and experience.
    void updateNextExp();
    void resetExpToLevelStart();
    void levelUp();
    void learnSkills();

    // Strength, affinity, loyalty and employment.
    int32_t computeStrength();
    int32_t computeTroopStrength();
    // How well this person likes the other, 0..100.
    int32_t getAffinity(const UnitData& other) const;
    // How well the person likes a would-be master; 100 without one.
    static int32_t getAffinityToMaster(const UnitData& person, const UnitData* master);
    static bool isLoyalToPower(const PowerData& power, const UnitData& person);
    static bool rollLoyalty(const UnitData& person);
    static bool acceptsAsMember(const UnitData& leader, const UnitData& candidate);
    static bool canEmploy(const UnitData& leader, const UnitData& candidate);
    bool canBeLeaderIn(const PowerData& power) const;

    // Texts for the player and keys for the battle. The two help texts are valid until the next call.
    const std::string& getMemberHelpText() const;
    // None when the spot's owner is the neutral power, or when no one there may employ the person.
    // Built with the world (world/RecordsOnMap.cpp), as it walks the map.
    const std::string* getEmploymentOutlook() const;
    std::string getScreamVoice() const;

    // Class application and set level; level kNoneValue asks for the class's level.
    void applyClass(bool skillsOnly, bool downChange);
    void setLevel(int32_t newLevel, bool addBaseLevel);

    int32_t& parameter(int index);

    // The person's save record; load replaces the saved fields and keeps the others.
    void save(SaveOutStream& out) const;
    void load(SaveInStream& in);

    std::string id;
    std::string unitName;
    std::string raceName;
    std::string className;
    int32_t sex = 0;
    bool isPlayerPerson = false;
    bool isTalent = false;
    bool isActor = false;
    bool isMaster = false;
    LeaderFlag isLeader;
    bool isGovernor = false;
    bool isUniqueMember = false;
    // A master or talent stationed, recruited or risen; not part of the save record.
    bool isPlaced = false;
    int32_t rank = 0;
    std::string locationSpot;
    int32_t merits = 0;
    int32_t loyal = 100;
    int32_t trust = 100;
    int32_t actionTurn = -1;
    int32_t appearanceTurn = 0;
    int32_t desertionTurn = -100;
    std::vector<std::string> troopMembers;
    int32_t sortPriority = 10000;
    bool frontLine = true;
    std::vector<std::string> skills;
    std::vector<std::string> addedSkills;
    std::vector<std::string> addedFrontSkills;
    std::map<std::string, int32_t> constitution;
    std::string moveType;
    int32_t level = 1;
    uint32_t exp = 0;
    uint32_t nextExp = 0;
    int32_t money = 0;
    int32_t hp = 0;
    int32_t mp = 0;
    int32_t attack = 0;
    int32_t defense = 0;
    int32_t magic = 0;
    int32_t magdef = 0;
    int32_t dext = 0;
    int32_t speed = 0;
    int32_t hprec = 0;
    int32_t mprec = 0;
    int32_t move = 0;
    GameData* gameData = nullptr;
    int32_t costCache = kNoneValue;
    int32_t noTrainingCache = kNoneValue;
    bool isDead = false;
    bool hasFallen = false;
    // On the map when the battle stage started: the battle's end keeps it whatever its actor flag.
    // Not part of the save record.
    bool predatesBattle = false;
    // Scratch values of the world turn and the battle. A computer power's planning keeps a
    // leader's source spot in workSpot, its troop strength in employAffinity (as
    // PowerData::getLeaders stores them) and its source's order in sourceOrder.
    SpotData* workSpot = nullptr;
    int32_t sourceOrder = 0;
    int32_t work2 = 0;
    int32_t work3 = 0;
    int32_t strength = 0;
    int32_t employAffinity = 0;
    int32_t employPrice = 0;
    int32_t battleWork = 0;

private:
    // The person's unit, class and race structures, found once for a run of look-ups.
    struct Sources {
        ScriptSource unit;
        ScriptSource cls;
        ScriptSource race;
    };
    // The race only when asked for: most look-ups never reach it.
    Sources sources(bool withRace = false) const;
    // The item along the structure's chain; the scenario form tries item + "@" + scenario first.
    const ScriptElement* scenarioItem(const ScriptSource& from, std::string_view key) const;
    const ScriptElement* plainItem(const ScriptSource& from, std::string_view key) const;
    // The unit's item when the unit structure has it, else the class's.
    const ScriptElement* unitElseClassItem(const Sources& from, std::string_view key) const;
    std::map<std::string, double> growthFactors(const Sources& from) const;
    int32_t growthOf(const Sources& from, std::string_view key, const std::map<std::string, double>& factors,
                     int32_t base) const;
};

// One of "t_retmsg0".."t_retmsg9" and "t_retmsgf0".."t_retmsgf9".
std::string randomRetreatMessageKey();

// Removes repeats, keeps the best skill of each "fkey" group and orders the list by "sortkey".
void normalizeSkillList(GameData& data, std::vector<std::string>& skills);

#pragma once
// The one object that holds a world: the parsed scenario, the records built from it, the script
// variables, and the look-ups and context settings every subsystem reads through it.
#include "gamedata/PersonIdIndex.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptVar.h"
#include "scriptlang/ScriptDatabase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {
class Window;
}

class GameCtrl;
class GameEvent;
class ImageSource;
class LeaderFlag;
class SaveInStream;
struct SaveHeader;
class SkillData;
class SpotData;
class UnitData;

// A structure found once, for several look-ups along its chain.
struct ScriptSource {
    const ScriptStructTable* table = nullptr;
    const ScriptStruct* structure = nullptr;
};

class GameData {
public:
    template <class T> using RecordMap = std::map<std::string, std::unique_ptr<T>, std::less<>>;
    using VariableMap = std::multimap<std::string, std::unique_ptr<ScriptVar>, std::less<>>;

    GameData();
    ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Start-up: parses the scenario, adds the built-in skills and reads the tuning values.
    // ParseException passes through.
    void loadScriptsAndSettings();
    // The two steps after the parse.
    void addBuiltinSkills();
    void readTuningValues();
    // GameException naming the file and line of a capacity whose number does not fit 32 bits.
    void checkCapacitySettings() const;
    // Debug mode: parses the recorded files again; with the switch "skill" the loaded skills are
    // read again too.
    void reparseScripts();

    // Context settings. The first answer for a key holds for the rest of the run.
    int32_t getContextInt(std::string_view key, int32_t defaultValue);
    std::string getContextString(std::string_view key, std::string_view defaultValue);
    ScriptBlock getContextList(std::string_view key) const;
    // The same with the default of the catalogue; a key the catalogue lacks is a programming error.
    int32_t contextInt(std::string_view key);
    std::string contextText(std::string_view key);

    // Look-ups along "super" chains of at most 50 structures; a tag is cut at its first "+".
    ScriptData getStructValue(std::string_view kind, std::string_view tag, std::string_view item) const;
    bool hasStructValue(std::string_view kind, std::string_view tag) const;
    bool hasStructValue(std::string_view kind, std::string_view tag, std::string_view item) const;
    // Mode 0 the nearest list, 1 the nearest non-empty one, 2 every list of the chain joined.
    ScriptBlock getStructList(std::string_view kind, std::string_view tag, std::string_view item,
                              int mode) const;
    ScriptSet getStructSet(std::string_view kind, std::string_view tag, std::string_view item) const;
    ScriptBlock getChangeList(std::string_view kind, std::string_view tag) const;

    // The item + "@" + scenario name when the chain has it, else the item.
    ScriptData getScenarioStructValue(std::string_view kind, std::string_view tag,
                                      std::string_view item) const;
    ScriptBlock getScenarioStructList(std::string_view kind, std::string_view tag,
                                      std::string_view item) const;
    ScriptSet getScenarioStructSet(std::string_view kind, std::string_view tag, std::string_view item) const;
    std::string scenarioKey(std::string_view item) const;

    ScriptData getUnitOrClassValue(std::string_view tag, std::string_view item) const;
    ScriptBlock getScenarioBlock(std::string_view scenarioTag) const;
    ScriptBlock getVoiceList(std::string_view voiceTag, std::string_view item) const;
    // Whether a skill or skillset has the name. In debug mode a name that has neither is told once
    // for the unit's item that wrote it, with where it was written when the place is known.
    bool isKnownSkill(std::string_view name, const ScriptPlace& where = ScriptPlace(),
                      std::string_view item = "skill") const;
    std::string getSkillDisplayName(std::string_view name) const;
    std::vector<SkillData*> expandSkillset(std::string_view name);
    std::string findSkillsetItem(std::string_view skill, std::string_view item) const;
    std::string getAttributeName(std::string_view key) const;
    std::map<std::string, int32_t> getMovetypeConsti(std::string_view movetype) const;
    const ScriptStruct::Items& getSoundStruct() const;
    // Valid until the next call.
    const std::vector<ScriptBlock*>& getStoryBlocks(bool fight);

    // The structure of the kind and tag (cut at "+"), and the element of an item along its chain.
    const ScriptStruct* findStruct(std::string_view kind, std::string_view tag) const;
    const ScriptElement* findItem(std::string_view kind, std::string_view tag, std::string_view item) const;
    // The same look-ups from a structure found once.
    ScriptSource source(std::string_view kind, std::string_view tag) const;
    const ScriptElement* findItem(const ScriptSource& from, std::string_view item) const;
    ScriptBlock getStructList(const ScriptSource& from, std::string_view item, int mode) const;
    ScriptBlock getScenarioStructList(const ScriptSource& from, std::string_view item) const;
    ScriptSet getScenarioStructSet(const ScriptSource& from, std::string_view item) const;
    // The item's value when it is a data value; nothing otherwise.
    const ScriptData* findData(std::string_view kind, std::string_view tag, std::string_view item) const;
    const ScriptBlock* findList(std::string_view kind, std::string_view tag, std::string_view item) const;

    // Script variables.
    void setVariableText(std::string_view name, std::string_view text, bool replace);
    // LimitError for a value the variable may not hold (a game mode the game has not).
    void setVariableInt(std::string_view name, int32_t value, bool replace);
    static void checkVariableValue(std::string_view name, int32_t value);
    // Every entry of the name; with a text only the entries holding exactly that text.
    void eraseVariable(std::string_view name);
    void eraseVariable(std::string_view name, std::string_view text);
    bool variableExists(std::string_view name) const;
    // The first entry, created as {"", 0} when the name has none.
    ScriptVar& getVariable(std::string_view name);
    // Valid until the same operation is called again.
    const std::vector<ScriptVar*>& getVariableEntries(std::string_view name);
    const std::vector<ScriptVar*>& findVariableEntries(std::string_view name, std::string_view text);

    // Power pairs. The pair name puts the two ids in byte order, except for the truce.
    int32_t getFriendship(const PowerData* a, const PowerData* b);
    void setFriendship(const PowerData& a, const PowerData& b, int32_t value);
    bool hasFriendship(const PowerData& a, const PowerData& b) const;
    int32_t getLeagueTurnsLeft(const PowerData* a, const PowerData* b);
    void setLeague(const PowerData& a, const PowerData& b, int32_t endTurn);
    int32_t getTruceTurnsLeft(const PowerData* a, const PowerData* b);
    void setTruce(const PowerData& a, const PowerData& b, int32_t endTurn);
    // Valid until the next call.
    const std::set<PowerData*>& getCommonFrontPartners(const PowerData* power);
    void setCommonFront(const PowerData& partner, const PowerData& power, int32_t endTurn);
    int32_t getPairVariable(const PowerData& a, const PowerData& b, std::string_view prefix);
    static std::string pairName(std::string_view prefix, std::string_view idA, std::string_view idB);

    // Records.
    UnitData* findPerson(std::string_view id);
    // Whether the record is bound to this world, which then hears when it is unbound or destroyed.
    bool bindsPerson(const UnitData& person) const;
    // Moves on whenever a bound person record of any world is unbound or destroyed: a record found
    // before is trusted only while it has not moved.
    static uint64_t personsUnboundEpoch() { return personsUnboundEpoch_; }
    SpotData* findSpot(std::string_view name);
    PowerData* findPower(std::string_view id);
    // Built on first use; the empty name gives the default skill, which no map holds.
    SkillData* getSkill(std::string_view name);
    SpotData* getOrLoadSpot(std::string_view name);
    // The empty id gives the neutral power.
    PowerData* getOrLoadPower(std::string_view id);
    // Enters a new power under its id (another record of that id is destroyed), makes it the
    // player's when it or its lord is, and gives it its friendships. The second form does the same
    // for a record the map already holds; none for any other record.
    PowerData* registerPower(std::unique_ptr<PowerData> power);
    PowerData* registerPower(PowerData& listed);
    // At most kMaxPersons persons, the bound the save reader holds too; past it, GameException.
    static constexpr int64_t kMaxPersons = 200000;
    UnitData* createPerson(std::string_view tag, bool addBaseLevel, bool withMembers);
    // Enters a record built elsewhere under its id; none, and the record destroyed, when the id is
    // taken.
    UnitData* addPerson(std::unique_ptr<UnitData> person);
    // Moves the person to another id; false when the id is taken or the record is not in the map.
    bool renamePerson(UnitData& person, std::string_view newId);
    // Fills the caller's record as the person tag + "+tmp"; no map holds it.
    void makeTempPerson(std::string_view tag, bool addBaseLevel, UnitData& record);
    bool canSameCall(const UnitData& person) const;
    // One shared record, overwritten by every call; none when the person cannot call.
    UnitData* makeFkeyTempPerson(const UnitData& person, bool forceFamilyClass);
    UnitData* createSameCallPerson(const UnitData& person, bool forceFamilyClass);
    // Destroys the record; the caller removes it from spots and troops first. While deleted
    // persons are held, the record leaves the persons and lives on until they are released.
    void deletePerson(UnitData* person);
    // The same for the entry a walk of the persons map stands on; the entry after it.
    RecordMap<UnitData>::iterator deletePerson(RecordMap<UnitData>::iterator entry);
    // A battle's units keep their records until the battle is torn down.
    void holdDeletedPersons() { holdingDeletedPersons_ = true; }
    void releaseDeletedPersons();
    // Member lists multiply: a spot's leaders bring their own members. Every person a member list
    // builds is counted first, at most kMaxSpotMemberPersons while one spot is built and
    // kMaxMemberPersons in one world, and a troop that already holds troopSize members takes at
    // most kMaxSavedTroopMembers (the save's bound); past any, GameException naming the file and line
    // of the list the persons come from (the spot's for the spot's bound).
    static constexpr int64_t kMaxSpotMemberPersons = 1000;
    static constexpr int64_t kMaxMemberPersons = 200000;
    static constexpr int64_t kMaxSavedTroopMembers = 1000;
    void countMemberPerson(const ScriptBlock& list, size_t troopSize = 0);
    // While a spot is built its persons count against the spot's bound too; the list must live
    // until the end.
    void beginSpotMembers(const ScriptBlock& spotList) {
        spotMemberPersons_ = 0;
        spotMemberList_ = &spotList;
    }
    void endSpotMembers() {
        spotMemberPersons_ = -1;
        spotMemberList_ = nullptr;
    }

    // The player's power and person.
    void dropPlayerPower(PowerData& power);
    bool isSpectator() const;
    bool isSpectatingHero();
    bool isPersonMode() const;
    // A person chosen to be played alone, which gave up its actor flag: it fights with its own troop
    // only. A scenario-less game's "player" unit stays an actor and leads the actors' troops.
    bool playsPersonAlone() const;
    // The person the player keeps without a power is played alone from then on, however that came
    // about: no actor flag, so neither the computer's persons phase nor a power's battles take it.
    void keepPlayedPersonAlone();
    bool isPlayerDefeated();
    void setPlayerPower(PowerData& power);
    PowerData* clearPlayerPower();
    void setPlayerPerson(UnitData& person);
    // No player person; the player's power becomes the neutral power.
    void clearPlayerPerson();
    PowerData* releasePlayer(bool keep);
    void restoreHeroPlayer();
    // The person named by "@hero"; none when the text is empty or names no one.
    UnitData* getHeroPerson();

    // Game modes, the start of a scenario and of a new game.
    static constexpr int32_t kGameModeCount = 4;
    static const char* const modeNames[kGameModeCount];
    static const char* const modeListKeys[kGameModeCount];
    static const char* const modeTitleSuffixes[kGameModeCount];
    void setGameMode(int32_t mode);
    // The title + the mode's suffix (+ the debug mark); the window shows it.
    std::string modeTitle();
    void startScenario(std::string_view name);
    void startNewGame(UnitData* person, PowerData* power);
    void populateNeutralSpots();
    std::vector<std::string> getSpotMonsterNames(std::string_view spotName) const;
    // The ownerless spots shown on the map that allow a new power to rise, each assigned to the
    // neutral power.
    std::vector<SpotData*> getRaisableSpots();
    // Takes every world-map object off and deletes it: a new or loaded world builds its own.
    void dropMapObjects();

    // The persons of the map that lead a troop, in the map's order. Records reach the map through
    // createPerson, addPerson and the load; one put there by hand is found at the next call.
    using LeaderIndex = std::map<std::string, UnitData*, std::less<>>;
    const LeaderIndex& getLeaders() const;
    // Actor troops, the two powers of the current battle and the soldiers' pay.
    // The troops the player commands: the actor leaders in id order, less those that serve another
    // power than the played one (or, in single-person play, than the played person's).
    std::vector<UnitData*> getActorLeaders() const;
    int32_t countActorLeaders() const;
    // The variables "atk_power" and "def_power" are created when missing.
    std::string getBattlePowerText(std::string_view item, bool attacker);
    int32_t getBattlePowerInt(std::string_view item, bool attacker);
    // Lowers "money" by the troops' pay and tells the player in a dialog.
    void paySoldierSalaries();

    // Roaming persons, walked in id order so that the draws of a turn repeat.
    void addRoamer(UnitData& person, std::string_view spotName);
    // None when the id names no roamer.
    UnitData* removeRoamer(std::string_view personId);
    // At the spot (available ones), or everywhere (with availableOnly, only available ones).
    std::vector<UnitData*> getRoamers(const std::string* spotName, bool availableOnly) const;
    // Built with the world (world/RecordsOnMap.cpp), as it walks the map.
    void moveRoamers();
    // Zones: the context lists prefix + 0 .. prefix + 99; zonesOff when there are none.
    void loadZones(std::string_view prefix);
    bool isSameZone(std::string_view a, std::string_view b) const;
    // Valid until the next call.
    const std::vector<SpotData*>& getZoneSpots(std::string_view name);
    // The zone prefix of the running scenario and the zones loaded from it, as a loaded game does.
    void loadScenarioZones();
    // Zone colours, 0xRRGGBB, taken in turn by the zones.
    static constexpr int32_t kZoneColorCount = 19;
    static const uint32_t zonePalette[kZoneColorCount];
    // Tints the shown spots of every zone in the zone's colour, or takes the tint away.
    // Built with the world (world/RecordsOnMap.cpp), as it colours the map.
    void showZoneColors(bool show);

    // Save files, named by a plain file name inside the scenario folder. Writing goes through a
    // temporary file, so a failed write keeps the old save and returns false, with the file's name
    // and the reason (CP932) in failure when asked. The image is read back by the loader's own
    // read and check first: a world the loader would refuse is not written.
    bool writeSaveFile(std::string_view name, const uint8_t* header, size_t headerLength,
                       std::string* failure = nullptr);
    // Writes "auto.sav"; a failure is told to the player at once, and false returned.
    bool autoSave();
    // Removes the temporary files of saves that a crash or kill cut off.
    void removeSaveLeftovers() const;
    // Creates "def_power" when missing, as every read of it does.
    SaveHeader makeSaveHeader();
    // The file image: the envelope's 32 bytes, then the content, scrambled.
    std::vector<uint8_t> buildSaveImage(const uint8_t* header, size_t headerLength) const;
    // The new world is read aside and swapped in only when the whole read succeeded; on
    // LoadException the running game is exactly as before.
    void loadGame(std::string_view name);
    void loadSaveImage(std::vector<uint8_t> image);
    // The dry run: reads every item into throw-away records and checks the world they make.
    void validateSaveStream(SaveInStream& in, GameCtrl* ctrl);
    // The same for a whole file image (envelope or plain); LoadException with the reason.
    void validateSaveImage(const std::vector<uint8_t>& image);
    // The first entry of the name without creating one; none when the name has none.
    const ScriptVar* peekVariable(std::string_view name) const;
    // The size of the file a save would write now.
    size_t measureSaveSize() const;
    // The bytes that a person or a power about to be added brings to the save: when they would
    // take it past the file bound, LimitError at the command that crossed it, not at every later
    // save. The bytes are counted as they come; the save is measured only when the count passes
    // the bound.
    void noteSaveGrowth(size_t bytes);
    static constexpr const char* kSaveSizeLimitText = "セーブデータが大きすぎます（64MBまで）";

    // The world-turn controller's turn; 0 without one.
    int32_t currentTurn() const;

    int32_t spotCapacity = 0;
    int32_t warCapacity = 0;
    int32_t maxUnit = 0;
    int32_t gainPer = 0;
    ScriptDatabase scripts;
    PowerData neutralPower;
    GameCtrl* gameCtrl = nullptr;
    GameEvent* gameEvent = nullptr;
    ImageSource* images = nullptr;
    int32_t gameMode = 0;
    std::string scenarioName;
    UnitData* playerPerson = nullptr;
    PowerData* playerPower = nullptr;
    RecordMap<PowerData> powers;
    RecordMap<SpotData> spots;
    RecordMap<UnitData> persons;
    VariableMap variables;
    RecordMap<SkillData> skills;
    // Raised by every destruction of a person, power or spot record and by every world swap:
    // windows that keep records re-find them by id when it moved.
    uint64_t recordGeneration = 0;
    std::set<UnitData*> roamers;
    std::vector<std::set<std::string>> zones;
    // The application window, whose title names the game and its mode; none without one.
    plat::Window* window = nullptr;

  private:
    friend class LeaderFlag;
    void bindPerson(const std::string& key, UnitData& person) const;
    void unbindPerson(UnitData& person) const;
    void unbindAllPersons();
    void rebuildIndexes() const;
    // Rebuilt when records reached or left the map by hand.
    void checkIndexes() const;
    void leaderFlagChanged(LeaderFlag& flag) const;
    void leaderFlagGone(LeaderFlag& flag) const;
    void dropLeader(const LeaderFlag& flag) const;
    void dropPersonId(const LeaderFlag& flag) const;
    // Kept up by the records' leader flags; the count of records bound to this world tells when the
    // map was changed by hand.
    mutable LeaderIndex leaders_;
    // The bound records by id as well, so that a look-up does not descend the persons map.
    mutable PersonIdIndex personIds_;
    mutable size_t boundPersons_ = 0;
    mutable uint32_t bindEpoch_ = 1;
    inline static uint64_t personsUnboundEpoch_ = 1;
    bool holdingDeletedPersons_ = false;
    std::vector<std::unique_ptr<UnitData>> heldPersons_;
    // The kind tables, which live as long as the database; the records' kinds are found without a search.
    const ScriptStructTable* table(std::string_view kind) const;
    std::string nextPersonId(std::string_view tag);
    void showModeTitle();
    ScriptVar& addVariable(std::string_view name, std::string_view text, int32_t value, bool replace);

    // Members rather than function statics so that each object keeps its own answers.
    std::map<std::string, int32_t, std::less<>> contextIntCache_;
    std::map<std::string, std::string, std::less<>> contextTextCache_;
    std::unique_ptr<SkillData> defaultSkill_;
    std::unique_ptr<UnitData> sameCallPerson_;
    std::vector<ScriptBlock*> storyBlocks_;
    std::vector<ScriptVar*> variableEntries_;
    std::vector<ScriptVar*> foundVariableEntries_;
    std::vector<SpotData*> zoneSpots_;
    std::set<PowerData*> commonFrontPartners_;
    int64_t memberPersons_ = 0;
    // The missing skills already told, so that a name is told once and not at every use.
    mutable std::set<std::string, std::less<>> toldMissingSkills_;
    // -1 while no spot is built.
    int64_t spotMemberPersons_ = -1;
    const ScriptBlock* spotMemberList_ = nullptr;
    // The save's size when last measured, plus what was noted since.
    size_t saveSizeCount_ = 0;
    const ScriptStructTable* unitTable_;
    const ScriptStructTable* classTable_;
    const ScriptStructTable* skillTable_;
};

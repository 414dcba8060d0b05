/*
 * Implements GameData's start-up sequence, its context-setting reads, its record look-ups and the
 * creation, entry and renaming of persons. loadScriptsAndSettings parses the scripts, then adds
 * built-in skills, copies the tuning values out of the catalogue and checks the capacity numbers,
 * in that order, since the tuning reads go through the parsed context lists. Each context answer
 * is cached per key on its first read. The find functions stamp gameData on the record they
 * return, and persons are bound into the id index as they enter the map, and unbound before a
 * rename and in the destructor.
 */
#include "gamedata/GameData.h"

#include "base/Globals.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/ImageSource.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptTokenizer.h"

#include <algorithm>
#include <stdexcept>

// The three common kind tables are looked up once here; scripts is declared ahead of these
// members, so it is constructed before they are initialized from it.
GameData::GameData()
    : unitTable_(scripts.findKind("unit")), classTable_(scripts.findKind("class")),
      skillTable_(scripts.findKind("skill")) {
    // The neutral power is a member, not an entry of powers, so it gets its back pointer here
    // rather than through findPower.
    neutralPower.gameData = this;
}

// Answers the three common kinds from the pointers cached at construction and searches the
// database only for any other kind.
const ScriptStructTable* GameData::table(std::string_view kind) const {
    if (kind == "unit")
        return unitTable_;
    if (kind == "class")
        return classTable_;
    if (kind == "skill")
        return skillTable_;
    return scripts.findKind(kind);
}

GameData::~GameData() {
    // The index goes before the records do.
    unbindAllPersons();
}

void GameData::loadScriptsAndSettings() {
    scripts.loadAll();
    addBuiltinSkills();
    readTuningValues();
    checkCapacitySettings();
    // Without an image source the stoned-unit picture is left as an empty ImageUV.
    stonedUnitImage = images ? images->getImageUV("stoned_unit") : ImageUV();
}

namespace {

// An item with a non-empty text is stored as that text with number 0; an empty text means the
// number is the value.
struct BuiltinItem {
    std::string_view item;
    std::string_view text;
    int32_t number;
};

// An empty color list means the skill gets no color item at all.
struct BuiltinSkill {
    std::string_view tag;
    std::initializer_list<BuiltinItem> items;
    std::initializer_list<int32_t> color;
};

// Wraps an integer as a data element whose text is its decimal form, e.g. 64 gives text "64" with
// number 64.
ScriptElementPtr number(int32_t n) {
    return ScriptElementPtr(new ScriptData(std::to_string(n), n));
}

} // namespace

// Each built-in is added only when the scenario defines no skill of the same tag, so a scenario's
// own definition always wins over it.
void GameData::addBuiltinSkills() {
    static const BuiltinSkill builtins[] = {
        {"MissileFlash",
         {{"w", "", 64},
          {"h", "", 64},
          {"a", "", 200},
          {"image", "o_flash", 0},
          {"anime", "", 8},
          {"time", "", 32}},
         {}},
        {"BreakFire",
         {{"a", "", 200}, {"image", "o_charge", 0}, {"anime", "", 8}, {"time", "", 32}},
         {255, 255, 192}},
        {"BloodFlash",
         {{"w", "", 96},
          {"h", "", 96},
          {"a", "", 128},
          {"image", "o_flash", 0},
          {"anime", "", 8},
          {"time", "", 32}},
         {255, 0, 0}},
    };
    // Relies on the parse having created the skill kind; the table pointer is used as is.
    ScriptStructTable* table = scripts.findKind("skill");
    for (const BuiltinSkill& builtin : builtins) {
        if (table->find(builtin.tag))
            continue;
        ScriptStruct* s = table->add(builtin.tag);
        // Every built-in gets an empty "block" item ahead of its data items.
        s->add("block", ScriptElementPtr(new ScriptBlock));
        for (const BuiltinItem& i : builtin.items) {
            // E.g. {"w", "", 64} is stored as the number 64, while {"image", "o_flash", 0} is
            // stored as the text "o_flash".
            s->add(i.item, i.text.empty() ? number(i.number)
                                          : ScriptElementPtr(new ScriptData(std::string(i.text), 0)));
        }
        // MissileFlash stops here with no color; the other two go on to build one.
        if (builtin.color.size() == 0)
            continue;
        ScriptElementPtr color(new ScriptBlock);
        // release hands the raw pointer over to the block's element list, so BreakFire's {255,
        // 255, 192} becomes a three-element block.
        for (const int32_t c : builtin.color)
            static_cast<ScriptBlock*>(color.get())->elements.push_back(number(c).release());
        s->add("color", std::move(color));
    }
}

// Writes each tuned entry's answer into its global; the reads go through the per-key caches, so a
// later getContextInt or getContextString of the same key returns the same value.
void GameData::readTuningValues() {
    for (const ContextSetting& s : contextCatalogue()) {
        switch (s.tuning) {
        case Tuning::None:
            break;
        case Tuning::Int:
            *s.intValue = getContextInt(s.key, s.number);
            break;
        case Tuning::Percent:
            *s.realValue = getContextInt(s.key, s.number) * 0.01;
            break;
        case Tuning::IsOn:
            *s.flagValue = getContextString(s.key, s.text) == "on";
            break;
        case Tuning::NotOff:
            *s.flagValue = getContextString(s.key, s.text) != "off";
            break;
        }
    }
}

// Only the scripts are parsed again; the context caches and the tuning globals keep their first
// answers.
void GameData::reparseScripts() {
    scripts.reparseFiles();
    // Without the "skill" debug switch the skills already built keep their old data.
    if (!debugSwitches.count("skill"))
        return;
    for (auto& [name, skill] : skills) {
        *skill = SkillData();
        skill->initFromScript(*this, name);
    }
}

namespace {

// The first element of the key's context list when it is a data value; a missing or empty list, or
// one that starts with a block, gives none.
const ScriptData* firstContextValue(const GameData& data, std::string_view key) {
    const ScriptBlock* list = data.findList("context", "context", key);
    if (!list || list->elements.empty())
        return nullptr;
    return dynamic_cast<const ScriptData*>(list->elements.front());
}

// Throws both for an unknown key and for a catalogued key of another type, e.g.
// contextInt("title_name") throws since title_name is a text.
const ContextSetting& catalogued(std::string_view key, ContextType type) {
    const ContextSetting* s = findContextSetting(key);
    if (!s || s->type != type)
        throw std::logic_error("context setting not in the catalogue: " + std::string(key));
    return *s;
}

} // namespace

void GameData::checkCapacitySettings() const {
    // A number past 32 bits would be taken as the largest int, then cut to the cap: the author
    // would never learn that the value was not read.
    for (const char* key : {"spot_capacity", "war_capacity", "max_unit", "gain_per"}) {
        // Mode -1 checks the bare key, then the key + "@" + each of the kGameModeCount mode names.
        for (int32_t mode = -1; mode < kGameModeCount; ++mode) {
            const std::string item = mode < 0 ? std::string(key) : std::string(key) + "@" + modeNames[mode];
            const ScriptData* value = firstContextValue(*this, item);
            // A missing value, a text that is not a number, and a number that fits are all passed
            // over; only a number past 32 bits throws.
            if (!value || !isScriptNumber(value->text) || scriptNumberFits(value->text))
                continue;
            std::string text =
                item + "の値" + value->text + "が大きすぎます（-2147483648から2147483647まで）";
            // The file name and line are added only when the value records its file.
            if (value->file)
                text += "\n\nファイル名：" + *value->file + "\n行：" + std::to_string(value->line);
            throw GameException(text);
        }
    }
}

// The default of the first call is cached along with a found value, so a later call for the same
// key with another default still gets the first answer.
int32_t GameData::getContextInt(std::string_view key, int32_t defaultValue) {
    const auto it = contextIntCache_.find(key);
    if (it != contextIntCache_.end())
        return it->second;
    const ScriptData* value = firstContextValue(*this, key);
    const int32_t answer = value ? value->number : defaultValue;
    // The cache owns its keys as strings; the look-up above takes a string_view through the map's
    // std::less<>.
    contextIntCache_.emplace(std::string(key), answer);
    return answer;
}

// A separate cache from the integers, so one key may be read both ways with each answer kept
// apart.
std::string GameData::getContextString(std::string_view key, std::string_view defaultValue) {
    const auto it = contextTextCache_.find(key);
    if (it != contextTextCache_.end())
        return it->second;
    const ScriptData* value = firstContextValue(*this, key);
    std::string answer(value ? std::string_view(value->text) : defaultValue);
    contextTextCache_.emplace(std::string(key), answer);
    return answer;
}

// Not cached; mode 0 gives the nearest list along the chain.
ScriptBlock GameData::getContextList(std::string_view key) const {
    return getStructList("context", "context", key, 0);
}

// The default is the spot capacity, else the fallback key's own answer, else the catalogue's
// number; e.g. with no scenario value for "max_unit@hard" it gives contextInt("max_unit"), itself
// 1000 unless the scenario sets max_unit. Since getContextInt caches, a spot-capacity default is
// fixed by the value held at the first call.
int32_t GameData::contextInt(std::string_view key) {
    const ContextSetting& s = catalogued(key, ContextType::Int);
    const int32_t defaultValue = s.spotCapacityDefault ? spotCapacity
                                 : s.fallback.empty()  ? s.number
                                                       : contextInt(s.fallback);
    return getContextInt(key, defaultValue);
}

std::string GameData::contextText(std::string_view key) {
    const ContextSetting& s = catalogued(key, ContextType::Text);
    return getContextString(key, s.text);
}

UnitData* GameData::findPerson(std::string_view id) {
    // Rebuilds the indexes first when records reached or left the map by hand.
    checkIndexes();
    // The index answers only while the record's own id is still the one it was bound under (a
    // record may be renamed by hand); the map itself answers the rest.
    UnitData* found = personIds_.find(id, PersonIdIndex::hashOf(id));
    // A miss in the index falls back to the map, which also finds a record whose key no longer
    // matches its bound id.
    if (!found) {
        const auto it = persons.find(id);
        if (it == persons.end())
            return nullptr;
        found = it->second.get();
    }
    // The back pointer is stamped on every hit, so the returned record points at the world it was
    // found in.
    found->gameData = this;
    return found;
}

SpotData* GameData::findSpot(std::string_view name) {
    const auto it = spots.find(name);
    if (it == spots.end())
        return nullptr;
    // The record is stamped with this world on each find, as persons and powers are.
    it->second->gameData = this;
    return it->second.get();
}

PowerData* GameData::findPower(std::string_view id) {
    const auto it = powers.find(id);
    if (it == powers.end())
        return nullptr;
    it->second->gameData = this;
    return it->second.get();
}

SkillData* GameData::getSkill(std::string_view name) {
    // The empty name gives the one default skill, built on first use and kept out of skills.
    if (name.empty()) {
        if (!defaultSkill_)
            defaultSkill_ = std::make_unique<SkillData>();
        defaultSkill_->gameData = this;
        return defaultSkill_.get();
    }
    auto it = skills.find(name);
    // A name met for the first time builds a skill from the script and keeps it, so each name is
    // read from the script once.
    if (it == skills.end()) {
        auto skill = std::make_unique<SkillData>();
        skill->initFromScript(*this, name);
        it = skills.emplace(std::string(name), std::move(skill)).first;
    }
    it->second->gameData = this;
    return it->second.get();
}

std::string GameData::nextPersonId(std::string_view tag) {
    // One counter variable per tag, e.g. "@cln_knight", kept among the script variables.
    const std::string counter = "@cln_" + std::string(tag);
    std::string id;
    // A tag that itself holds "+n" can meet an id already taken; the counter then moves on, which
    // ends at the latest after as many steps as there are persons.
    do {
        // Counter 0 gives the bare tag, then tag+1, tag+2 and on: for "knight" the first call
        // gives "knight" and sets the counter to 1, the next gives "knight+1".
        const int32_t n = getVariable(counter).value;
        // The addition goes through uint32_t, so the counter wraps from the largest int to the
        // smallest rather than overflowing a signed value.
        setVariableInt(counter, static_cast<int32_t>(static_cast<uint32_t>(n) + 1u), true);
        id = n == 0 ? std::string(tag) : std::string(tag) + "+" + std::to_string(n);
    } while (persons.count(id));
    return id;
}

UnitData* GameData::createPerson(std::string_view tag, bool addBaseLevel, bool withMembers) {
    // A world of more persons could not be saved; the event that goes past is told with its place.
    if (static_cast<int64_t>(persons.size()) >= kMaxPersons)
        throw LimitError("人物が多すぎます（200000人まで）", false);
    std::string id = nextPersonId(tag);
    auto person = std::make_unique<UnitData>();
    // With withMembers the members built here may enter the persons map and take the id chosen
    // above.
    person->initFromScript(*this, id, addBaseLevel, withMembers);
    if (persons.count(id)) {
        // A member built just now took the id.
        id = nextPersonId(tag);
        person->id = id;
    }
    // The new record is written to a scratch stream only to measure its size; noteSaveGrowth
    // throws LimitError before the person has entered the map.
    SaveOutStream record;
    writeSaveString(record, id);
    person->save(record);
    noteSaveGrowth(record.position());
    // If the id is taken after all, the existing record is returned and not bound again.
    const auto [entry, added] = persons.emplace(id, std::move(person));
    if (added)
        bindPerson(entry->first, *entry->second);
    return entry->second.get();
}

UnitData* GameData::addPerson(std::unique_ptr<UnitData> person) {
    std::string id = person->id;
    const auto [entry, added] = persons.emplace(std::move(id), std::move(person));
    if (!added)
        return nullptr;
    // Only a record that actually entered the map is bound into the id index.
    bindPerson(entry->first, *entry->second);
    return entry->second.get();
}

bool GameData::renamePerson(UnitData& person, std::string_view newId) {
    // The record's id may no longer match its key, so a miss, or another record under that key,
    // falls back to a walk of the map by address.
    auto it = persons.find(person.id);
    if (it == persons.end() || it->second.get() != &person)
        it = std::find_if(persons.begin(), persons.end(),
                          [&](const auto& entry) { return entry.second.get() == &person; });
    if (it == persons.end())
        return false;
    // Renaming to the current key only sets person.id back in line with the key.
    if (it->first == newId) {
        person.id = it->first;
        return true;
    }
    if (persons.count(newId))
        return false;
    // Unbound before the key changes so the index never keeps the old id; extract and insert move
    // the node, so the record itself stays where it is.
    unbindPerson(person);
    auto node = persons.extract(it);
    node.key() = std::string(newId);
    person.id = node.key();
    // The insert cannot collide, since newId was checked as free above.
    const auto entry = persons.insert(std::move(node)).position;
    bindPerson(entry->first, person);
    return true;
}

void GameData::countMemberPerson(const ScriptBlock& list, size_t troopSize) {
    const char* bound = nullptr;
    const ScriptBlock* source = &list;
    // The checks stop at the first bound: the troop's size first, then the spot's count while a
    // spot is built (spotMemberPersons_ is -1 otherwise), then the world's count. A troop refusal
    // counts nothing, and a person under the spot's bound counts toward the world's as well; e.g.
    // the 1001st person of one spot throws at the spot's check.
    if (static_cast<int64_t>(troopSize) >= kMaxSavedTroopMembers) {
        bound = "部隊のメンバーが多すぎます（1部隊1000人まで）";
    } else if (spotMemberPersons_ >= 0 && ++spotMemberPersons_ > kMaxSpotMemberPersons) {
        bound = "拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）";
        // A leader's own member list only adds to what the spot's list asked for.
        if (spotMemberList_)
            source = spotMemberList_;
    } else if (++memberPersons_ > kMaxMemberPersons) {
        bound = "メンバーから作られる人物が多すぎます（200000人まで）";
    }
    if (!bound)
        return;
    std::string message = bound;
    // The place is that of the list that went past the bound; without a known file the message
    // goes out with no place.
    const ScriptPlace* place = scripts.findMemberPlace(*source);
    const bool placed = place && place->file;
    if (placed)
        message += "\nファイル名：" + *place->file + "\n行：" + std::to_string(place->line);
    throw LimitError(message, placed);
}

int32_t GameData::currentTurn() const {
    // Goes through the controller hooks; 0 while no controller is set.
    return gameCtrl ? gameCtrlHooks().turn(*gameCtrl) : 0;
}

/*
 * Looks up values, lists and sets in script structures by kind and tag, following each structure's
 * "super" chain so that the nearest structure holding an item decides it. All lookups go through
 * source, which picks the table for a kind and the structure for the part of the tag before any
 * '+', and then through findItem or getStructList, which walk the chain. The scenario variants
 * first try the item name suffixed with "@" and the current scenario name and fall back to the
 * plain name. On top of these sit the skill, movetype, sound and story helpers.
 */
#include "gamedata/GameData.h"

#include "base/Globals.h"
#include "gamedata/SkillData.h"
#include "platform/Window.h"

#include <algorithm>

namespace {

// A chain that loops or runs longer ends here.
constexpr int kMaxChain = 50;

std::string_view cutTag(std::string_view tag) {
    return tag.substr(0, tag.find('+'));
}

// Visits the structure and its ancestors in order until visit answers true.
template <class Visit> void walkChain(const ScriptStructTable& table, const ScriptStruct* s, Visit visit) {
    // At most kMaxChain structures are visited, so a chain that loops back on itself stops after
    // fifty visits instead of running forever.
    for (int visited = 0; s && visited < kMaxChain; ++visited) {
        if (visit(*s))
            return;
        // Only a text value names a parent; a "super" entry that is a list or set, or is empty,
        // ends the chain, and so does a parent tag missing from the same table, because table.find
        // then yields null.
        const auto* parent = dynamic_cast<const ScriptData*>(s->find("super"));
        if (!parent || parent->text.empty())
            return;
        s = table.find(parent->text);
    }
}

// Returned by copy from getStructValue when nothing matches, so callers get empty text and number
// 0.
const ScriptData emptyData("", 0);

} // namespace

// Null when the kind has no table or the cut tag has no structure.
const ScriptStruct* GameData::findStruct(std::string_view kind, std::string_view tag) const {
    return source(kind, tag).structure;
}

ScriptSource GameData::source(std::string_view kind, std::string_view tag) const {
    ScriptSource from;
    from.table = table(kind);
    if (from.table)
        from.structure = from.table->find(cutTag(tag));
    return from;
}

// The first structure in the chain that holds the item wins, so a child's entry hides any entry of
// the same name in its ancestors.
const ScriptElement* GameData::findItem(const ScriptSource& from, std::string_view item) const {
    if (!from.structure)
        return nullptr;
    const ScriptElement* found = nullptr;
    walkChain(*from.table, from.structure, [&](const ScriptStruct& s) {
        found = s.find(item);
        return found != nullptr;
    });
    return found;
}

const ScriptElement* GameData::findItem(std::string_view kind, std::string_view tag,
                                        std::string_view item) const {
    return findItem(source(kind, tag), item);
}

// The nearest match is cast without searching further: if the nearest structure holds the item as
// a list, the result is null even when an ancestor holds it as a value.
const ScriptData* GameData::findData(std::string_view kind, std::string_view tag,
                                     std::string_view item) const {
    return dynamic_cast<const ScriptData*>(findItem(kind, tag, item));
}

const ScriptBlock* GameData::findList(std::string_view kind, std::string_view tag,
                                      std::string_view item) const {
    return dynamic_cast<const ScriptBlock*>(findItem(kind, tag, item));
}

ScriptData GameData::getStructValue(std::string_view kind, std::string_view tag,
                                    std::string_view item) const {
    const ScriptData* data = findData(kind, tag, item);
    return data ? ScriptData(data->text, data->number) : emptyData;
}

// An empty tag counts as absent before any table is searched.
bool GameData::hasStructValue(std::string_view kind, std::string_view tag) const {
    return !tag.empty() && findStruct(kind, tag);
}

bool GameData::hasStructValue(std::string_view kind, std::string_view tag, std::string_view item) const {
    return !tag.empty() && findItem(kind, tag, item);
}

// Mode 2 joins the lists of every level, child first, skipping non-list entries; mode 1 takes the
// first non-empty list; any other mode stops at the first entry with that name, yielding an empty
// list if that entry is not a list.
ScriptBlock GameData::getStructList(const ScriptSource& from, std::string_view item, int mode) const {
    ScriptBlock result;
    if (!from.structure)
        return result;
    walkChain(*from.table, from.structure, [&](const ScriptStruct& s) {
        const ScriptElement* element = s.find(item);
        if (!element)
            return false;
        const auto* list = dynamic_cast<const ScriptBlock*>(element);
        if (mode == 2) {
            if (list)
                result.elements.insert(result.elements.end(), list->elements.begin(), list->elements.end());
            return false;
        }
        if (mode == 1 && (!list || list->elements.empty()))
            return false;
        if (list)
            result.elements = list->elements;
        return true;
    });
    return result;
}

ScriptBlock GameData::getStructList(std::string_view kind, std::string_view tag, std::string_view item,
                                    int mode) const {
    return getStructList(source(kind, tag), item, mode);
}

ScriptSet GameData::getStructSet(std::string_view kind, std::string_view tag, std::string_view item) const {
    ScriptSet result;
    if (const auto* set = dynamic_cast<const ScriptSet*>(findItem(kind, tag, item)))
        result.names = set->names;
    return result;
}

// Reads "change" from the structure itself only; unlike the other list lookups, ancestors are not
// searched.
ScriptBlock GameData::getChangeList(std::string_view kind, std::string_view tag) const {
    ScriptBlock result;
    if (const ScriptStruct* s = findStruct(kind, tag)) {
        if (const auto* list = dynamic_cast<const ScriptBlock*>(s->find("change")))
            result.elements = list->elements;
    }
    return result;
}

// For item "name" in scenario "main" this builds "name@main".
std::string GameData::scenarioKey(std::string_view item) const {
    std::string key;
    key.reserve(item.size() + 1 + scenarioName.size());
    key.append(item);
    key += '@';
    key += scenarioName;
    return key;
}

// The scenario key is preferred if any structure in the chain holds it; otherwise the plain item
// is read, itself through the whole chain.
ScriptData GameData::getScenarioStructValue(std::string_view kind, std::string_view tag,
                                            std::string_view item) const {
    const std::string key = scenarioKey(item);
    return getStructValue(kind, tag, hasStructValue(kind, tag, key) ? std::string_view(key) : item);
}

ScriptBlock GameData::getScenarioStructList(const ScriptSource& from, std::string_view item) const {
    const std::string key = scenarioKey(item);
    // Mode 0 is used, so the nearest entry of the chosen name decides, even an empty list.
    return getStructList(from, findItem(from, key) ? std::string_view(key) : item, 0);
}

ScriptBlock GameData::getScenarioStructList(std::string_view kind, std::string_view tag,
                                            std::string_view item) const {
    if (tag.empty())
        return ScriptBlock();
    return getScenarioStructList(source(kind, tag), item);
}

ScriptSet GameData::getScenarioStructSet(const ScriptSource& from, std::string_view item) const {
    const std::string key = scenarioKey(item);
    ScriptSet result;
    if (const auto* set = dynamic_cast<const ScriptSet*>(
            findItem(from, findItem(from, key) ? std::string_view(key) : item)))
        result.names = set->names;
    return result;
}

ScriptSet GameData::getScenarioStructSet(std::string_view kind, std::string_view tag,
                                         std::string_view item) const {
    if (tag.empty())
        return ScriptSet();
    return getScenarioStructSet(source(kind, tag), item);
}

// The unit structure and its ancestors are checked first; only when none holds the item is the
// class of the same tag read.
ScriptData GameData::getUnitOrClassValue(std::string_view tag, std::string_view item) const {
    if (hasStructValue("unit", tag, item))
        return getStructValue("unit", tag, item);
    return getStructValue("class", tag, item);
}

ScriptBlock GameData::getScenarioBlock(std::string_view scenarioTag) const {
    return getStructList("scenario", scenarioTag, "block", 1);
}

ScriptBlock GameData::getVoiceList(std::string_view voiceTag, std::string_view item) const {
    return getStructList("voice", voiceTag, item, 2);
}

bool GameData::isKnownSkill(std::string_view name, const ScriptPlace& where, std::string_view item) const {
    if (findStruct("skillset", name) || findStruct("skill", name))
        return true;
    // Persons' skills are built again and again; one box per written name is enough.
    if (debugMode && toldMissingSkills_.emplace(std::string(item) + '\n' + std::string(name)).second) {
        std::string text = "未設定スキル" + std::string(name) + "が記されてます。ユニットの" +
                           std::string(item) + "欄の記述を見直してください";
        if (where.file)
            text += "\n\nファイル名：" + *where.file + "\n行：" + std::to_string(where.line);
        plat::showMessage(text);
    }
    return false;
}

std::string GameData::getSkillDisplayName(std::string_view name) const {
    // A skillset is checked before a skill of the same name, and a skillset with no members,
    // counting inherited ones, gets the same placeholder name as an unknown skill.
    if (findStruct("skillset", name)) {
        if (getStructList("skillset", name, "member", 0).elements.empty())
            return "不正スキル";
        return getStructValue("skillset", name, "name").text;
    }
    if (findStruct("skill", name))
        return getStructValue("skill", name, "name").text;
    return "不正スキル";
}

std::vector<SkillData*> GameData::expandSkillset(std::string_view name) {
    std::vector<SkillData*> result;
    if (findStruct("skillset", name)) {
        const ScriptBlock members = getStructList("skillset", name, "member", 0);
        result.reserve(members.elements.size());
        for (const ScriptElement* e : members.elements) {
            // Members that are not plain values are skipped; each value's text is passed to
            // getSkill.
            if (const auto* entry = dynamic_cast<const ScriptData*>(e))
                result.push_back(getSkill(entry->text));
        }
        return result;
    }
    if (findStruct("skill", name))
        result.push_back(getSkill(name));
    return result;
}

std::string GameData::findSkillsetItem(std::string_view skill, std::string_view item) const {
    const ScriptStructTable* table = scripts.findKind("skillset");
    if (!table)
        return std::string();
    // The first skillset in table order whose members, including inherited ones, list the skill
    // supplies the item; later matches are never looked at.
    for (const auto& [tag, s] : table->structs()) {
        const ScriptBlock members = getStructList("skillset", tag, "member", 0);
        const bool holds =
            std::any_of(members.elements.begin(), members.elements.end(), [&](const ScriptElement* e) {
                const auto* entry = dynamic_cast<const ScriptData*>(e);
                return entry && entry->text == skill;
            });
        if (holds)
            return getStructValue("skillset", tag, item).text;
    }
    return std::string();
}

std::string GameData::getAttributeName(std::string_view key) const {
    return getStructValue("attribute", "attribute", key).text;
}

std::map<std::string, int32_t> GameData::getMovetypeConsti(std::string_view movetype) const {
    std::map<std::string, int32_t> levels;
    for (const ScriptElement* e : getStructList("movetype", movetype, "consti", 0).elements) {
        if (const auto* entry = dynamic_cast<const ScriptData*>(e))
            levels.emplace(entry->text, std::clamp(entry->number, 0, 10));
    }
    return levels;
}

const ScriptStruct::Items& GameData::getSoundStruct() const {
    // A static empty set stands in when no sound structure exists, so the returned reference stays
    // valid after the call.
    static const ScriptStruct::Items none;
    const ScriptStruct* s = scripts.findStruct("sound", "sound");
    return s ? s->items() : none;
}

const std::vector<ScriptBlock*>& GameData::getStoryBlocks(bool fight) {
    // The shared vector is refilled on every call, so a reference kept from an earlier call sees
    // the new result.
    storyBlocks_.clear();
    const ScriptStructTable* table = scripts.findKind("story");
    if (!table)
        return storyBlocks_;
    for (const auto& [tag, s] : table->structs()) {
        const auto* fightValue = dynamic_cast<const ScriptData*>(s->find("fight"));
        // Only a text "on" marks a fight story; a missing or other value makes the story a
        // non-fight one.
        if ((fightValue && fightValue->text == "on") != fight)
            continue;
        // Without a "friend" set a story applies to every scenario; with one, only to the
        // scenarios it names.
        if (const auto* friends = dynamic_cast<const ScriptSet*>(s->find("friend"))) {
            if (!friends->names.count(scenarioName))
                continue;
        }
        if (auto* block = dynamic_cast<ScriptBlock*>(s->find("block")))
            storyBlocks_.push_back(block);
    }
    return storyBlocks_;
}

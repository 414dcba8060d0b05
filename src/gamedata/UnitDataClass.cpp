// Class application, set level and the normal form of skill lists.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Removes only the first match, so one deletion takes away one copy of a repeated name; a name not
// in the list leaves it unchanged.
void eraseFirst(std::vector<std::string>& list, const std::string& name) {
    const auto it = std::find(list.begin(), list.end(), name);
    if (it != list.end())
        list.erase(it);
}

} // namespace

// Rebuilds skills in stages: fixed and drawn class skills, the unit's own lists, talent
// substitution, deletions, added skills, then normalizeSkillList. Unless skillsOnly is set, it
// goes on to constitution, moveType and the parameters, and downChange only matters in that later
// part.
void UnitData::applyClass(bool skillsOnly, bool downChange) {
    GameData& g = *gameData;
    const Sources from = sources(!skillsOnly);
    // Taken before the clear so the draw below can tell which pool entries the person already
    // held.
    const std::set<std::string> previous(skills.begin(), skills.end());
    skills.clear();

    const auto expand = [&](const std::string& name) {
        std::vector<std::string> expanded;
        for (const SkillData* skill : g.expandSkillset(name))
            expanded.push_back(skill->name);
        return expanded;
    };
    // An entry counts only when it names a skill or a skillset.
    const auto names = [&](const ScriptData& entry) {
        return g.isKnownSkill(entry.text, entry.place()) ? expand(entry.text) : std::vector<std::string>();
    };
    const auto appendAll = [&](const ScriptBlock& list) {
        for (const ScriptElement* e : list.elements) {
            if (const ScriptData* entry = asData(e)) {
                const std::vector<std::string> expanded = names(*entry);
                skills.insert(skills.end(), expanded.begin(), expanded.end());
            }
        }
    };

    const ScriptBlock classSkills = g.getStructList(from.cls, "skill", 0);
    const ScriptBlock classDrawn = g.getStructList(from.cls, "skill2", 0);
    // The first skill2 element is a header. Its magnitude is how many pool entries to draw, and
    // its sign puts the fixed class skills before the drawn ones (zero or more) or after them
    // (negative). A header that is not data reads as 0, so nothing is drawn.
    const ScriptData* head = classDrawn.elements.empty() ? nullptr : asData(classDrawn.elements.front());
    const int32_t headNumber = head ? head->number : 0;
    if (classDrawn.elements.empty() || headNumber >= 0)
        appendAll(classSkills);
    if (!classDrawn.elements.empty()) {
        // Widened before llabs so a header of INT32_MIN does not overflow.
        int64_t count = std::llabs(static_cast<int64_t>(headNumber));
        std::vector<const ScriptData*> pool;
        for (size_t i = 1; i < classDrawn.elements.size(); ++i) {
            if (const ScriptData* entry = asData(classDrawn.elements[i]))
                pool.push_back(entry);
        }
        randomShuffle(pool);
        // Skills drawn before stay as long as they are in the pool.
        std::vector<std::vector<std::string>> rest;
        // Entries sharing any skill with the previous list are taken first; the others wait in
        // rest in shuffled order, and unknown names use no draw. Example: count 2, shuffled pool
        // A, B, C, with only C held before. A and B go to rest, C is taken (count 1), then A fills
        // the last draw, giving C then A.
        for (size_t i = 0; i < pool.size() && count > 0; ++i) {
            if (!g.isKnownSkill(pool[i]->text, pool[i]->place()))
                continue;
            std::vector<std::string> expanded = expand(pool[i]->text);
            const bool kept = std::any_of(expanded.begin(), expanded.end(),
                                          [&](const std::string& s) { return previous.count(s) > 0; });
            if (kept) {
                skills.insert(skills.end(), expanded.begin(), expanded.end());
                --count;
            } else {
                rest.push_back(std::move(expanded));
            }
        }
        for (size_t j = 0; j < rest.size() && count > 0; ++j, --count)
            skills.insert(skills.end(), rest[j].begin(), rest[j].end());
    }
    if (!classDrawn.elements.empty() && headNumber < 0)
        appendAll(classSkills);

    appendAll(g.getScenarioStructList(from.unit, "skill"));

    const ScriptBlock unitFront = g.getScenarioStructList(from.unit, "skill2");
    // j counts every element of the list, data or not, and is clamped to the current size, so
    // entry j lands at position j where possible. Each expanded name is inserted at the same
    // position, which leaves a skillset's members in reverse of expandSkillset's order.
    for (size_t j = 0; j < unitFront.elements.size(); ++j) {
        const ScriptData* entry = asData(unitFront.elements[j]);
        if (!entry)
            continue;
        for (const std::string& name : names(*entry)) {
            const size_t at = std::min(j, skills.size());
            skills.insert(skills.begin() + static_cast<std::ptrdiff_t>(at), name);
        }
    }

    // Masters and talents keep their skills as given. For others, a skill whose talent is "on" is
    // dropped, and any other non-empty talent text replaces the skill's name. i is not advanced
    // after an erase because the next skill has moved into slot i.
    if (!isMaster && !isTalent) {
        for (size_t i = 0; i < skills.size();) {
            const std::string talent = g.getSkill(skills[i])->talent;
            if (talent == "on") {
                skills.erase(skills.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (!talent.empty())
                skills[i] = talent;
            ++i;
        }
    }

    // Skillsets are expanded, and each member loses one copy.
    for (const std::string& name : g.getScenarioStructSet(from.unit, "delskill").names) {
        for (const SkillData* skill : g.expandSkillset(name))
            eraseFirst(skills, skill->name);
    }
    // Added skills come after the deletions, so delskill never removes them; their final place is
    // set by the sort in normalizeSkillList.
    skills.insert(skills.end(), addedSkills.begin(), addedSkills.end());
    skills.insert(skills.end(), addedFrontSkills.begin(), addedFrontSkills.end());
    normalizeSkillList(g, skills);
    // A leader skill is looked up by its name in battle; one that names no skill does nothing there.
    for (const ScriptElement* e : g.getScenarioStructList(from.unit, "leader_skill").elements) {
        if (const ScriptData* entry = asData(e))
            g.isKnownSkill(entry->text, entry->place(), "leader_skill");
    }
    if (skillsOnly)
        return;

    // emplace leaves an existing key alone, so the unit's scenario values win over the class's,
    // and the class's win over the race's.
    constitution.clear();
    const ScriptBlock consti[] = {g.getScenarioStructList(from.unit, "consti"),
                                  g.getStructList(from.cls, "consti", 0),
                                  g.getStructList(from.race, "consti", 0)};
    for (const ScriptBlock& list : consti) {
        for (const ScriptElement* e : list.elements) {
            if (const ScriptData* entry = asData(e))
                constitution.emplace(entry->text, entry->number);
        }
    }

    if (const ScriptElement* e = scenarioItem(from.unit, "movetype"))
        moveType = textOf(e);
    else if (const ScriptElement* c = plainItem(from.cls, "movetype"))
        moveType = textOf(c);
    else
        moveType = textOf(plainItem(from.race, "movetype"));

    // down_change is a percentage. With downChange false, or a down_change of 0, the factor is 0
    // and the class can only raise a parameter.
    const double down = downChange ? numberOf(plainItem(from.cls, "down_change")) * 0.01 : 0.0;
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string_view key = parameterKeys[i];
        const ScriptElement* e = plainItem(from.cls, key);
        if (!e)
            continue;
        const int32_t v = numberOf(e);
        int32_t& value = parameter(i);
        // speed and move take the class value outright. Otherwise a higher or equal class value
        // replaces the current one, and a lower one scales the current value by the factor,
        // rounded half up. Example: current 120, class 100, down_change 80 gives 120 * 0.8 + 0.5 =
        // 96.5, so 96.
        if (key == "speed" || key == "move")
            value = v;
        else if (down == 0.0)
            value = std::max(value, v);
        else if (v >= value)
            value = v;
        else
            value = truncToInt32(value * down + 0.5);
    }
}

// Recomputes every parameter from the unit's or class's base and growth, so earlier gains are
// replaced, not kept.
void UnitData::setLevel(int32_t newLevel, bool addBaseLevel) {
    GameData& g = *gameData;
    const Sources from = sources();
    if (newLevel == kNoneValue)
        newLevel = numberOf(plainItem(from.cls, "level"));
    // Example: newLevel 0 and base_level 4 give 1, then 5, which is then capped at kLevelLimit and
    // saturated into int32.
    int64_t target = std::max(newLevel, 1);
    if (addBaseLevel)
        target += g.getStructValue("scenario", g.scenarioName, "base_level").number;
    level = saturateInt32(std::min<int64_t>(target, kLevelLimit));

    const std::map<std::string, double> factors = growthFactors(from);
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string_view key = parameterKeys[i];
        const int32_t base = numberOf(unitElseClassItem(from, key));
        const int64_t growth = growthOf(from, key, factors, base);
        // Example: base hp 100, growth 5, level 10 gives 100 + 5 * 9 = 145, then lowered to hpMax
        // if the unit or class gives one.
        int64_t value = base + growth * (static_cast<int64_t>(level) - 1);
        if (const ScriptElement* cap = unitElseClassItem(from, std::string(key) + "Max"))
            value = std::min<int64_t>(value, numberOf(cap));
        parameter(i) = saturateInt32(value);
    }
    // exp is moved to the level's start first, so updateNextExp then finds no experience past that
    // start to trim.
    resetExpToLevelStart();
    updateNextExp();
}

// Removes duplicates, keeping the first copy, then keeps one skill per non-empty fkey text and
// sorts what is left with SkillData::comparePriority.
void normalizeSkillList(GameData& data, std::vector<std::string>& skills) {
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (std::string& name : skills) {
        if (seen.insert(name).second)
            unique.push_back(std::move(name));
    }

    struct Best {
        std::string name;
        int32_t rank;
    };
    std::map<std::string, Best> groups;
    std::set<std::string> dropped;
    for (const std::string& name : unique) {
        const ScriptData* fkey = data.findData("skill", name, "fkey");
        if (!fkey || fkey->text.empty())
            continue;
        auto [it, first] = groups.emplace(fkey->text, Best{name, fkey->number});
        if (first)
            continue;
        // Only a strictly greater rank replaces the group's holder, so on a tie the earlier skill
        // stays. Example: A rank 2 then B rank 5 under one key drops A; two skills of rank 3 drop
        // the second.
        if (fkey->number > it->second.rank) {
            dropped.insert(it->second.name);
            it->second = Best{name, fkey->number};
        } else {
            dropped.insert(name);
        }
    }
    std::vector<SkillData*> records;
    records.reserve(unique.size());
    for (const std::string& name : unique) {
        if (dropped.count(name))
            continue;
        SkillData* skill = data.getSkill(name);
        // tieBreak is written on the shared SkillData record as the position among survivors, so
        // each call overwrites it before sorting.
        skill->tieBreak = static_cast<int32_t>(records.size());
        records.push_back(skill);
    }
    std::sort(records.begin(), records.end(), SkillData::comparePriority);
    skills.clear();
    for (const SkillData* skill : records)
        skills.push_back(skill->name);
}

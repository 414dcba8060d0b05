/*
 * Writes the help popup text of a skill into one function-static string. HelpWriter appends a line
 * on where the skill comes from, the skillset name and a special prefix. It then writes one
 * section per described skill: the skill itself and those skills along its next chain that earn
 * one. Each section is followed by its tags, and sections are joined by arrow separators.
 * buildChainSet must run before sections, because sections skips next-chain members absent from
 * chain_. With hide_help on, the text stops at the first section's help line, and a trailing plain
 * arrow separator is cut at the end.
 */
#include "gamedata/SkillData.h"

#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/SkillTargeting.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Indexed by strKind; index 0 also serves any kind outside 0..5.
const char* const kStrengthLabels[6] = {"無効×",           "Attack×",        "Magic×",
                                        "(Attack+Magic)×", "(Attack+Dext)×", "(Magic+Dext)×"};
// Indexed by the non-negative results of healTargetIndex.
const char* const kHealTargetNames[19] = {"HP",         "MP",       "攻撃力",   "防御力",    "魔力",
                                          "魔法抵抗力", "素早さ",   "技術",     "移動力",    "HP回復力",
                                          "MP回復力",   "毒治療",   "麻痺治療", "沈黙治療",  "混乱治療",
                                          "幻覚治療",   "石化治療", "恐慌治療", "全異常治療"};
// Parallel to UnitData::parameterKeys: entry i labels the key at position i.
const char* const kRaiseLabels[UnitData::kParameterCount] = {
    "HPアップ", "MPアップ", "攻撃力UP", "防御力UP",   "魔力UP",    "魔法抵抗力UP",
    "素早さUP", "技術UP",   "移動力UP", "HP回復力UP", "MP回復力UP"};

std::string num(int64_t v) {
    return std::to_string(v);
}

// Rounds half up for non-negative factors, so 0.336 gives 34.
int64_t percent(double factor) {
    return static_cast<int64_t>(factor * 100.0 + 0.5);
}

const char* strengthLabel(int32_t kind) {
    return kStrengthLabels[kind >= 0 && kind < 6 ? kind : 0];
}

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Each name followed by ", ", the last ", " taken off again.
std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += n + ", ";
    if (out.size() >= 2)
        out.resize(out.size() - 2);
    return out;
}

class HelpWriter {
  public:
    // hide_help is read straight from the structure, not from SkillData. The constructor
    // dereferences gameData, which getHelpText checks first.
    HelpWriter(const SkillData& described, std::string& out)
        : s_(described), data_(*described.gameData), out_(out),
          hide_(helpOf(described, "hide_help") == "on") {}

    void write(const UnitData* person) {
        sourceLine(person);
        const std::string setName = data_.findSkillsetItem(s_.name, "name");
        if (!setName.empty())
            out_ += setName + "\n";
        // special 0 or negative adds no prefix. The values 1, 2..99 (shown with its count) and 100
        // and above each get their own prefix.
        if (s_.special == 1)
            out_ += "必殺技：";
        else if (s_.special >= 2 && s_.special <= 99)
            out_ += "必殺技（" + num(s_.special) + "回）：";
        else if (s_.special >= 100)
            out_ += "射撃技：";
        buildChainSet();
        sections();
        // A chained missile writes nothing before its hide_help stop, which can leave a plain
        // separator last. Only that separator is cut; the jump separators are not.
        if (endsWith(out_, "↓\n"))
            out_.resize(out_.size() - std::string_view("↓\n").size());
    }

  private:
    std::string helpOf(const SkillData& skill, std::string_view item) const {
        return data_.getStructValue("skill", skill.name, item).text;
    }
    std::string attrName(std::string_view key) const { return data_.getAttributeName(key); }

    // For a leader skill of the person, the level from the map is shown with its sign dropped, so
    // -3 shows as 3. A skill the person lacks is marked as added by the leader. Either case ends
    // the line.
    void sourceLine(const UnitData* person) {
        if (person) {
            const auto& leaderSkills = person->getLeaderSkills();
            const auto it = leaderSkills.find(s_.name);
            if (it != leaderSkills.end()) {
                out_ += "リーダースキル（レベル" + num(std::llabs(int64_t{it->second})) +
                        "以上のメンバーに付加）\n";
                return;
            }
            if (std::find(person->skills.begin(), person->skills.end(), s_.name) == person->skills.end()) {
                out_ += "リーダーから付加されたスキル\n";
                return;
            }
            // The person's own skill: its type line as without a person.
        }
        // Only status skills get a type line, chosen by the structure's type number 0, 1 or 2;
        // other numbers add nothing.
        if (s_.func != SkillData::kStatus)
            return;
        switch (data_.getStructValue("skill", s_.name, "type").number) {
        case 0:
            out_ += "リーダースキル（全メンバーに付加）\n";
            break;
        case 1:
            out_ += "アイテムスキル（自分に付加）\n";
            break;
        case 2:
            out_ += "部隊スキル（自分と全メンバーに付加）\n";
            break;
        default:
            break;
        }
    }

    // A chained skill earns its own section when its kind is neither none nor missile, when it
    // damages through a strength kind, or when it offsets attributes.
    static bool earnsSection(const SkillData& b) {
        return (b.func != 0 && b.func != SkillData::kMissile) || (b.damage >= 0 && b.strKind != 0) ||
               !b.offset.empty();
    }

    // The described skill always has a section. Walking next stops at the first repeat, so a loop
    // in the chain ends the walk.
    void buildChainSet() {
        chain_.insert(&s_);
        std::set<const SkillData*> passed{&s_};
        const SkillData* cur = &s_;
        while (!cur->next.empty()) {
            cur = data_.getSkill(cur->next);
            if (!passed.insert(cur).second)
                break;
            if (earnsSection(*cur))
                chain_.insert(cur);
        }
    }

    // A chained skill with no func is described as a missile.
    static int32_t chainedKind(const SkillData& b) { return b.func == 0 ? SkillData::kMissile : b.func; }

    // A line that ended without a newline, such as the movetype status line, gets one before the
    // separator.
    void separator(std::string_view sep) {
        if (!out_.empty() && !endsWith(out_, "\n"))
            out_ += "\n";
        out_ += sep;
    }

    // The first section uses the skill's own func, so func 0 hits the default case and writes
    // nothing. When a skill has no next, next2 is taken once: the front entry with next_order,
    // otherwise a random one. After that jump the walk ends, even if the target has a next.
    // Otherwise the next chain is followed past skills not in chain_ to the first one that is, and
    // visited stops any cycle.
    void sections() {
        const SkillData* b = &s_;
        int32_t kind = s_.func;
        bool jumped = false;
        std::set<const SkillData*> visited{&s_};
        for (;;) {
            if (!section(*b, kind))
                return;
            tags(*b, kind);
            if (b->next.empty()) {
                if (b->next2.empty() || jumped)
                    return;
                jumped = true;
                const std::string* target = nullptr;
                if (b->nextOrder) {
                    target = &b->next2.front();
                    separator("↓↓先頭\n");
                } else {
                    target =
                        &b->next2[static_cast<size_t>(randomInt(0, static_cast<int32_t>(b->next2.size())))];
                    separator("↓↓ランダム\n");
                }
                b = data_.getSkill(*target);
                if (!visited.insert(b).second)
                    return;
                kind = chainedKind(*b);
                continue;
            }
            if (jumped)
                return;
            const SkillData* nextSkill = data_.getSkill(b->next);
            if (!visited.insert(nextSkill).second)
                return;
            while (!chain_.count(nextSkill)) {
                if (nextSkill->next.empty())
                    return;
                nextSkill = data_.getSkill(nextSkill->next);
                if (!visited.insert(nextSkill).second)
                    return;
            }
            b = nextSkill;
            kind = chainedKind(*b);
            separator("↓\n");
        }
    }

    void addLines(const SkillData& b) {
        if (!b.add.empty()) {
            out_ += "付加：" + attrName(b.add) + "\n";
        } else if (!b.add2.empty()) {
            std::vector<std::string> names;
            for (const std::string& a : b.add2)
                names.push_back(attrName(a));
            out_ += "ﾗﾝﾀﾞﾑ付加：" + joinNames(names) + "\n";
        }
    }

    void attrLine(const SkillData& b) {
        if (!b.attr.empty())
            out_ += "属性：" + attrName(b.attr) + "\n";
    }

    std::string strength(const SkillData& b) const {
        return strengthLabel(b.strKind) + num(percent(b.strFactor));
    }

    // False when the text ends here.
    bool section(const SkillData& b, int32_t kind) {
        // self marks the described skill. Only it shows its own help under missile, heal and
        // summon, only it shows the activation distance instead of the range for missiles, and
        // some tags depend on it.
        const bool self = &b == &s_;
        switch (kind) {
        case SkillData::kSword:
            out_ += b.getName() + "（接近攻撃）\n" + helpOf(b, "help") + "\n";
            if (hide_)
                return false;
            out_ += "攻撃力：" + strength(b) + "%\n";
            attrLine(b);
            addLines(b);
            // The MP line is gated by the described skill's mp but shows the section's mp, floored
            // at 0.
            if (s_.mp != 0)
                out_ += "消費MP" + num(std::max(b.mp, 0)) + "\n";
            return true;
        case SkillData::kMissile:
            if (self) {
                out_ += b.getName();
                out_ += b.mp != 0 ? "（星幽投射）消費MP" + num(std::max(b.mp, 0)) + "\n"
                                  : std::string("（遠距離攻撃）\n");
                out_ += helpOf(b, "help") + "\n";
            }
            if (hide_)
                return false;
            out_ += "攻撃力：" + strength(b) + "%   ";
            out_ += self ? "発動距離：" + num(b.check) + "\n" : "射程：" + num(b.range) + "\n";
            out_ += "命中率：" + num(hitRate(b)) + "％\n";
            if (b.damageRangeAdjust >= 1)
                out_ += "ﾀﾞﾒｰｼﾞ減衰距離：" + num(b.damageRangeAdjust) + "\n";
            if (b.gunDelay >= 1)
                out_ += "装填時間：" + num(b.gunDelay) + "\n";
            attrLine(b);
            if (!b.offset.empty()) {
                std::vector<std::string> names;
                for (const std::string& o : b.offset)
                    names.push_back(attrName(o));
                out_ += "相殺属性： " + joinNames(names) + "\n";
            }
            addLines(b);
            return true;
        // The sign of strFactor picks the raise or the lowering wording. The lowering figure is
        // truncated, not rounded, so -0.555 shows 55. The probability appears only when add_per
        // isn't the default 100.
        case SkillData::kHeal: {
            out_ += b.getName();
            if (b.strFactor >= 0)
                out_ +=
                    b.mp != 0 ? "（治癒・強化魔法）消費MP" + num(b.mp) + "\n" : std::string("（回復技）\n");
            else
                out_ +=
                    b.mp != 0 ? "（能力低下魔法）消費MP" + num(b.mp) + "\n" : std::string("（能力低下技）\n");
            if (self)
                out_ += helpOf(b, "help") + "\n";
            if (hide_)
                return false;
            if (b.strFactor >= 0)
                out_ += "回復・上昇力：" + strength(b) + "%   ";
            else
                out_ += "低下力：" + std::string(strengthLabel(b.strKind)) +
                        num(static_cast<int64_t>(-b.strFactor * 100.0)) + "%   ";
            if (b.addPer != 100)
                out_ += "確率：" + num(b.addPer) + "%　";
            out_ += "射程：" + num(b.range) + "\n";
            std::vector<std::string> names;
            // Heal targets come from add2 when it is set, otherwise from attr alone. Keys that
            // healTargetIndex doesn't know are left out, so the list after the label can be empty.
            const std::vector<std::string> keys = b.add2.empty() ? std::vector<std::string>{b.attr} : b.add2;
            for (const std::string& k : keys) {
                const int index = healTargetIndex(k);
                if (index >= 0)
                    names.push_back(kHealTargetNames[index]);
            }
            out_ += "属性：" + joinNames(names) + "\n";
            return true;
        }
        case SkillData::kSummon:
            out_ += b.getName();
            out_ += b.mp != 0 ? "（召喚魔法）消費MP" + num(b.mp) + "\n" : std::string("（召集技）\n");
            if (self)
                out_ += helpOf(b, "help") + "\n";
            if (hide_)
                return false;
            // Gated by the described skill's check, but shows the section's check.
            if (s_.check != 0)
                out_ += "発動射程：" + num(b.check) + "\n";
            if (!b.add.empty()) {
                out_ += "召喚：" + summonedClassName(b.add) + "\n";
            } else if (!b.add2.empty()) {
                std::vector<std::string> names;
                for (const std::string& a : b.add2)
                    names.push_back(summonedClassName(a));
                out_ += "ﾗﾝﾀﾞﾑ召喚：" + joinNames(names) + "\n";
            }
            return true;
        case SkillData::kCharge:
            out_ += b.getName() + "（突撃攻撃）\n" + helpOf(b, "help") + "\n";
            if (hide_)
                return false;
            out_ += "攻撃力：" + strength(b) + "%  ";
            // height is widened to 64 bits before multiplying by 32, so height 3 shows 96.
            out_ += "必要助走：" + num(int64_t{b.height} * 32) + "ﾄﾞｯﾄ\n";
            attrLine(b);
            addLines(b);
            return true;
        case SkillData::kStatus:
            out_ += b.getName() + "\n" + helpOf(b, "help") + "\n";
            if (hide_)
                return false;
            statusLine(b);
            return true;
        default:
            return !hide_;
        }
    }

    void statusLine(const SkillData& b) {
        for (int i = 0; i < UnitData::kParameterCount; ++i) {
            // The first parameter key equal to attr picks the raise label, and direct picks an
            // absolute value over a percent.
            if (b.attr == UnitData::parameterKeys[i]) {
                out_ += "属性：" + std::string(kRaiseLabels[i]) + "  ";
                out_ += b.direct ? "上昇値：" + num(b.time) + "\n" : "上昇率：" + num(b.time) + "%\n";
                return;
            }
        }
        if (b.attr == "summon_max")
            out_ += "属性：召喚可能数  上昇値：" + num(b.time) + "\n";
        else if (b.attr == "training")
            out_ += "属性：訓練効果ＵＰ  上昇値：" + num(b.time) + "\n";
        else if (b.attr == "movetype")
            out_ += "属性：移動タイプを" + data_.getStructValue("movetype", b.add, "name").text + "に変更";
        else
            out_ += "属性：" + attrName(b.attr) + "耐性  " + (b.direct ? "修正値：" : "上昇値：") +
                    num(b.time) + "\n";
    }

    static int32_t hitRate(const SkillData& b) {
        // Spreads up to three degrees always give 100. Wider spreads scale down inversely, so 6
        // degrees (0.10471976) gives 50.
        constexpr double kThreeDegrees = 0.05235988;
        if (b.startRandomDegree <= kThreeDegrees)
            return 100;
        return static_cast<int32_t>(kThreeDegrees / b.startRandomDegree * 100.0 + 0.5);
    }

    std::string summonedClassName(const std::string& tag) {
        // A temporary person is built from the tag only to read its class name.
        UnitData person;
        data_.makeTempPerson(tag, false, person);
        return data_.getStructValue("class", person.className, "name").text;
    }

    void tags(const SkillData& b, int32_t kind) {
        const bool self = &b == &s_;
        if (b.allfunc)
            out_ += "「全体型」";
        if (b.rush >= 1)
            out_ += "「" + num(b.rush) + "連射」";
        if (kind == SkillData::kMissile) {
            if (self && !b.forceFire)
                out_ += "「味方遮蔽」";
            if (b.bom)
                out_ += "「範囲攻撃」";
            if (b.homing != 0)
                out_ += "「誘導」";
            if (b.hard != 0)
                out_ += "「貫通」";
            if (b.hard2 != 0)
                out_ += "「相殺lv " + num(b.hard2) + "」";
        }
        // slowPer was forced to 1.0 for kinds other than missile, heal and summon, so these speed
        // tags can only come from those kinds. Example: 0.5 gives a 50% slow tag and 1.25 a 25%
        // speed-up, while a negative value gives the stop-after-firing tag.
        if (self) {
            if (b.slowPer < 0 && b.slowTime >= 1) {
                out_ += "「発射後停止」";
            } else if (b.slowPer != 1.0 && b.slowTime >= 1) {
                const int64_t hundredths = static_cast<int64_t>(b.slowPer * 100.0);
                if (b.slowPer < 1.0)
                    out_ += "「減速" + num(100 - hundredths) + "%」";
                else
                    out_ += "「加速" + num(hundredths - 100) + "%」";
            }
            if (b.far)
                out_ += "「近接使用不可」";
            if (b.forward)
                out_ += "「前進型」";
        }
        // The add chance shows for sword, missile and charge sections only when something is
        // added.
        if ((kind == SkillData::kSword || kind == SkillData::kMissile || kind == SkillData::kCharge) &&
            (!b.add.empty() || !b.add2.empty()))
            out_ += "「付加発動" + num(b.addPer) + "%」";
    }

    const SkillData& s_;
    GameData& data_;
    std::string& out_;
    const bool hide_;
    std::set<const SkillData*> chain_;
};

} // namespace

const char* SkillData::getHelpText(const UnitData* person) const {
    // One buffer is shared by every call: each call clears it, so a pointer returned earlier then
    // sees the new text. Without game data the text is empty.
    static std::string text;
    text.clear();
    if (gameData) {
        HelpWriter writer(*this, text);
        writer.write(person);
    }
    return text.c_str();
}

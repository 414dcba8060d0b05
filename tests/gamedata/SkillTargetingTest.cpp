// Whom heal skills treat first, the order of a unit's skills, tie-breaks and queue entries.
#include "gamedata/GameDataTestUtil.h"

#include "battle/Enemy.h"
#include "battle/Unit.h"
#include "gamedata/SkillData.h"
#include "battle/SkillTargets.h"
#include "gamedata/SkillTargeting.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using gdtest::load;

// Five units A..E; E is the one no heal can help. Their doubles order them E, D, C, B, A.
struct Field {
    // Units are indexed A..E. Their stats, bounds and ailments are chosen so that each heal
    // attribute keeps its own subset in a distinct order.
    Unit units[5];
    // The list starts in A..E order, which is what an unrecognised attribute leaves untouched. The
    // second member is the tie-break value.
    std::vector<TargetCandidate> candidates() {
        std::vector<TargetCandidate> out;
        const double orders[5] = {0.4, 0.3, 0.2, 0.1, 0.0};
        for (int i = 0; i < 5; ++i)
            out.push_back({&units[i], orders[i]});
        return out;
    }
    // Letters come from pointer difference against units, so this works only for candidates that
    // point into this same Field.
    std::string names(const std::vector<TargetCandidate>& list) const {
        std::string out;
        for (const TargetCandidate& c : list)
            out += static_cast<char>('A' + (c.unit - units));
        return out;
    }
    Field() {
        Unit& a = units[0];
        Unit& b = units[1];
        Unit& c = units[2];
        Unit& d = units[3];
        Unit& e = units[4];
        // counter lands in healCap; only E gets 0.
        const auto vitals = [](Unit& u, int hp, int maxHp, int counter, int mp, int maxMp) {
            u.hp = hp;
            u.maxHp = maxHp;
            u.healCap = counter;
            u.mp = mp;
            u.maxMp = maxMp;
        };
        vitals(a, 50, 100, 1, 10, 10);
        vitals(b, 20, 100, 1, 3, 10);
        vitals(c, 100, 100, 1, 5, 10);
        vitals(d, 20, 100, 1, 1, 2);
        vitals(e, 1, 100, 0, 0, 0);
        // The first column is the current value of every stat, the second its bound. For attack
        // and the other stats, B (9 of 9) and E (0 of 0) sit at their bound and drop out. The rest
        // come out D, C, A by their doubles, not by how far each is from the bound.
        const int values[5][2] = {{5, 9}, {9, 9}, {7, 10}, {7, 8}, {0, 0}};
        for (int i = 0; i < 5; ++i) {
            // The pointer-to-member table sets all nine stats and their bounds from the same pair,
            // without naming each member.
            for (auto [v, m] : params) {
                units[i].*v = values[i][0];
                units[i].statUpper[m] = values[i][1];
            }
        }
        a.ailment[Unit::kPoison] = 1;
        b.ailment[Unit::kParalysis] = 1;
        c.ailment[Unit::kSilence] = c.ailment[Unit::kConfusion] = c.ailment[Unit::kIllusion] = 1;
        d.ailment[Unit::kStone] = d.ailment[Unit::kFear] = 1;
        std::fill(std::begin(e.ailment), std::end(e.ailment), 1);
    }
    // Each entry pairs a stat member with its index into statUpper; the loop above depends on the
    // two lining up.
    static constexpr std::pair<int32_t Unit::*, Unit::Bound> params[9] = {
        {&Unit::attack, Unit::kAttack}, {&Unit::defense, Unit::kDefense}, {&Unit::magic, Unit::kMagic},
        {&Unit::magdef, Unit::kMagdef}, {&Unit::speed, Unit::kSpeed},     {&Unit::dext, Unit::kDext},
        {&Unit::move, Unit::kMove},     {&Unit::hprec, Unit::kHprec},     {&Unit::mprec, Unit::kMprec}};
};

TEST(SkillTargeting, EveryTargetPair) {
    struct Case {
        const char* attr;
        const char* order;
    };
    // Worked example for hp: C is full and E is left out. B and D both stand at 20/100, so their
    // doubles decide: D (0.1) goes before B (0.2), and A at 50/100 comes last, giving DBA. For mp,
    // A is full; B at 0.3 leads, while C and D tie at 0.5 and D's smaller double puts it first,
    // giving BDC.
    const Case cases[] = {
        {"hp", "DBA"},
        {"mp", "BDC"},
        {"attack", "DCA"},
        {"defense", "DCA"},
        {"magic", "DCA"},
        {"magdef", "DCA"},
        {"speed", "DCA"},
        {"dext", "DCA"},
        {"move", "DCA"},
        {"hprec", "DCA"},
        {"mprec", "DCA"},
        {"poi", "DCB"},
        {"para", "DCA"},
        {"sil", "DBA"},
        {"conf", "DBA"},
        {"ill", "DBA"},
        {"stone", "CBA"},
        {"fear", "CBA"},
        {"all", "DCBA"},
        // Not a key: neither filtered nor sorted.
        {"HP", "ABCDE"},
        {"", "ABCDE"},
        {"hp ", "ABCDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        // A fresh Field for each case keeps one case's sorting from affecting the next.
        Field field;
        SkillData skill;
        skill.attr = c.attr;
        // Called after attr is assigned, because the attribute decides which filter and comparator
        // the skill gets.
        skill.bindTargetOrder();
        std::vector<TargetCandidate> list = field.candidates();
        orderTargets(skill, list);
        EXPECT_EQ(field.names(list), c.order);
    }
}

// A unit whose maximum is zero or below counts as ratio 1. In "no maximum after none left", a (9
// of 0) is full and b (0 of 10) is empty, so b goes first. In "no maximum ties with full", the
// ratios match and a's smaller double wins.
TEST(SkillTargeting, RatiosAgainstAMaximumOfZeroOrLessCountAsFull) {
    struct Vitals {
        int32_t value, maximum;
    };
    struct Case {
        const char* name;
        Vitals a, b;
        // The doubles decide only on equal ratios: a's is 0.0, b's 1.0.
        bool aFirst;
    };
    // Nothing to fill: such a unit goes after every wounded one, level with the unhurt.
    const Case cases[] = {
        {"no maximum after half", {-3, 0}, {5, 10}, false},
        {"half before no maximum", {5, 10}, {-3, 0}, true},
        {"negative maximum after a tenth", {7, -5}, {1, 10}, false},
        {"no maximum ties with full", {7, 0}, {7, 7}, true},
        {"full ties with no maximum", {7, 7}, {-2, 0}, true},
        {"no maximum after none left", {9, 0}, {0, 10}, false},
        {"none left before no maximum", {0, 10}, {9, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same table runs through both comparators, since each reads only its own pair: hp
        // with maxHp, or mp with maxMp.
        for (const bool magic : {false, true}) {
            Unit a;
            Unit b;
            a.hp = a.mp = c.a.value;
            a.maxHp = a.maxMp = c.a.maximum;
            b.hp = b.mp = c.b.value;
            b.maxHp = b.maxMp = c.b.maximum;
            const auto less = magic ? &targetLessMp : &targetLessHp;
            EXPECT_EQ(less({&a, 0.0}, {&b, 1.0}), c.aFirst) << (magic ? "mp" : "hp");
            // Both argument orders are checked, so a comparator that answered true both ways would
            // fail.
            EXPECT_EQ(less({&b, 1.0}, {&a, 0.0}), !c.aFirst) << (magic ? "mp" : "hp");
        }
    }
}

// Only a heal skill with an exact lowercase key gets a filter and comparator at load. A missile
// with hp, and a heal with HP, keep both members null.
TEST(SkillTargeting, OnlyHealSkillsGetAPair) {
    const auto w = load(R"(
skill heal_poi
{
	func = heal
	attr = poi
}
skill missile_hp
{
	func = missile
	attr = hp
}
skill heal_upper
{
	func = heal
	attr = HP
}
)");
    const SkillData* heal = w->data->getSkill("heal_poi");
    EXPECT_EQ(heal->targetLess, &targetLessRandom);
    EXPECT_EQ(heal->targetSkip, &targetSkipPoison);
    for (const char* name : {"missile_hp", "heal_upper"}) {
        const SkillData* s = w->data->getSkill(name);
        EXPECT_EQ(s->targetLess, nullptr) << name;
        EXPECT_EQ(s->targetSkip, nullptr) << name;
    }
}

// With a comparator that always answers true, the sort must still end, keep every element and give
// the same result for the same input. The pair check below confirms stability: the two 1s and the
// two 3s keep their input indices 1, 3 and 0, 4.
TEST(SkillTargeting, SortEndsWhateverTheComparatorAnswers) {
    std::vector<int> items = {5, 1, 4, 2, 3, 9, 0};
    stableSortBy(items, [](int, int) { return true; });
    std::multiset<int> seen(items.begin(), items.end());
    EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3, 4, 5, 9}));
    std::vector<int> again = {5, 1, 4, 2, 3, 9, 0};
    stableSortBy(again, [](int, int) { return true; });
    EXPECT_EQ(items, again);
    std::vector<int> stable = {3, 1, 2, 1, 3};
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 5; ++i)
        pairs.push_back({stable[i], i});
    stableSortBy(pairs, [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 2}, {3, 0}, {3, 4}}));
}

// Every field defaults to zero or an empty string, so each case names only what differs through
// designated initializers.
struct SkillSetup {
    int32_t p1 = 0, p2 = 0, tie = 0, func = 0, special = 0, range = 0, check = 0;
    const char* attr = "";
    const char* talent = "";
};

SkillUseRequest req(int32_t mode, int32_t kind, const char* attribute) {
    SkillUseRequest r;
    r.mode = mode;
    r.kind = kind;
    r.attribute = attribute;
    return r;
}

SkillData make(const SkillSetup& s) {
    SkillData d;
    d.priority1 = s.p1;
    d.priority2 = s.p2;
    d.tieBreak = s.tie;
    d.func = s.func;
    d.special = s.special;
    d.range = s.range;
    d.check = s.check;
    d.attr = s.attr;
    d.talent = s.talent;
    return d;
}

// compareForUse(a, b, r) true means a goes first; false both ways means neither is preferred. The
// rows build up the precedence. Talent comes first, then the requested kind, then the requested
// attribute (over special), then special, then priority plus tie-break, and last the smaller
// reach. "tie-break added" gives 10 - 4 = 6 < 7, so b wins. In "no overflow at the top", INT_MAX +
// 3 must not wrap below INT_MAX. A skill with no priority loses even when it is special. Two equal
// no-priority values fall through to reach, while two different ones give neither.
TEST(SkillTargeting, CompareForUse) {
    struct Case {
        const char* label;
        SkillSetup a;
        SkillSetup b;
        SkillUseRequest request;
        bool aFirst;
        bool bFirst;
    };
    const Case cases[] = {
        {"no difference: smaller reach", {.range = 3}, {.range = 5}, {}, true, false},
        {"reach is the larger of range and check", {.range = 1, .check = 8}, {.range = 5}, {}, false, true},
        {"all equal: neither", {.range = 4}, {.check = 4}, {}, false, false},
        {"none priority after a priority", {.p2 = INT_MIN, .special = 1}, {.p2 = -5}, {}, false, true},
        {"none value itself", {.p2 = kNoPriority}, {.p2 = 0, .range = 9}, {}, false, true},
        {"two equal nones go on", {.p2 = INT_MIN, .range = 1}, {.p2 = INT_MIN, .range = 2}, {}, true, false},
        {"two different nones: neither", {.p2 = INT_MIN}, {.p2 = INT_MIN + 1}, {}, false, false},
        {"higher priority", {.p2 = 5}, {.p2 = 4}, {}, true, false},
        {"tie-break added", {.p2 = 10, .tie = -4}, {.p2 = 7}, {}, false, true},
        {"no tie-break on none", {.p2 = kNoPriority, .tie = 3}, {.p2 = kNoPriority}, {}, false, false},
        {"mode 2 reads the first priority",
         {.p1 = 1, .p2 = 9},
         {.p1 = 2, .p2 = 0},
         req(2, 0, ""),
         false,
         true},
        {"no overflow at the top", {.p2 = INT_MAX, .tie = 3}, {.p2 = INT_MAX}, {}, true, false},
        {"special first", {.p2 = 0, .special = 2}, {.p2 = 50}, {}, true, false},
        {"both special: priority", {.p2 = 0, .special = 2}, {.p2 = 50, .special = 1}, {}, false, true},
        {"requested kind first", {.p2 = 0, .func = 3}, {.p2 = 9, .func = 1}, req(0, 3, ""), true, false},
        {"requested attribute beats special",
         {.func = 3, .attr = "mp"},
         {.func = 3, .special = 1, .attr = "hp"},
         req(0, 3, "mp"),
         true,
         false},
        {"talent first", {.range = 9, .talent = "on"}, {.range = 1}, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SkillData a = make(c.a);
        const SkillData b = make(c.b);
        EXPECT_EQ(SkillData::compareForUse(a, b, c.request), c.aFirst);
        EXPECT_EQ(SkillData::compareForUse(b, a, c.request), c.bFirst);
    }
}

TEST(SkillTargeting, NoneComesAfterEverySkillWithAPriority) {
    // The no-priority skill goes last even with special 5 and the smallest reach. The other two
    // are ordered by priority, highest first.
    SkillData none = make({.p2 = INT_MIN, .special = 5, .range = 0});
    SkillData low = make({.p2 = -1000, .range = 50});
    SkillData high = make({.p2 = 1000, .range = 50});
    std::vector<SkillData*> skills = {&none, &low, &high};
    orderSkillsForUse(skills, {});
    EXPECT_EQ(skills, (std::vector<SkillData*>{&high, &low, &none}));
}

// 3000 draws from a fixed seed must cover exactly -4 through 3.
TEST(SkillTargeting, RandomDrawsStayInTheirRanges) {
    plat::srand15(12345);
    std::set<int32_t> ties;
    SkillData s;
    for (int i = 0; i < 3000; ++i) {
        s.randomizeTieBreak();
        ties.insert(s.tieBreak);
    }
    EXPECT_EQ(ties, (std::set<int32_t>{-4, -3, -2, -1, 0, 1, 2, 3}));

    Enemy side(2);
    side.sideIndex = 7;
    Unit unit;
    // sideValue is read through the unit's side, so 7 must come from sideIndex.
    unit.side = &side;
    std::set<int32_t> randoms;
    for (int i = 0; i < 5000; ++i) {
        const SkillCandidate c = makeSkillCandidate(&unit, 3, "cure");
        ASSERT_EQ(c.unit, &unit);
        ASSERT_EQ(c.sideValue, 7);
        ASSERT_EQ(c.kind, 3);
        ASSERT_EQ(c.skill, "cure");
        randoms.insert(c.random);
    }
    // The 5000 draws must reach both ends of 0..99; ASSERTs above stop at the first bad copy of
    // the inputs.
    EXPECT_EQ(*randoms.begin(), 0);
    EXPECT_EQ(*randoms.rbegin(), 99);
}

} // namespace

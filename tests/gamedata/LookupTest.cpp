// Look-ups along "super" chains, scenario overrides and the fixed-purpose look-ups.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;
using gdtest::load;

TEST(Lookup, FollowsParentsCutsPlusAndOverridesByScenario) {
    // The second argument names the scenario, S, whose @S items count in scenario look-ups.
    const auto w = load(R"(
unit a : b
{
	hp = 1
	own = a
	hp@S = 11
}
unit b : c
{
	from_b = b
	mp@S = 22
}
unit c
{
	deep = c
	mp = 3
}
unit d : a
{
	name = d
}
)",
                        "S");
    GameData& g = *w->data;
    struct Case {
        const char* tag;
        const char* item;
        const char* text;
    };
    // Everything from the first "+" of a requested tag is cut, so "a+2" and "a+7+1" read as a; d
    // reaches c's deep through a and b; an unknown tag or item gives empty text.
    const Case cases[] = {
        {"a", "deep", "c"}, {"a+2", "deep", "c"}, {"a", "own", "a"},  {"a+7+1", "from_b", "b"},
        {"d", "deep", "c"}, {"d", "name", "d"},   {"zz", "deep", ""}, {"a", "missing", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.getStructValue("unit", c.tag, c.item).text, c.text) << c.tag << " " << c.item;
        // hasStructValue is true exactly where the text is non-empty.
        EXPECT_EQ(g.hasStructValue("unit", c.tag, c.item), *c.text != 0) << c.tag << " " << c.item;
    }
    EXPECT_EQ(g.getScenarioStructValue("unit", "a", "hp").number, 11);
    // A suffixed item of an ancestor beats the plain item of the structure itself.
    EXPECT_EQ(g.getScenarioStructValue("unit", "a", "mp").number, 22);
    g.scenarioName = "T";
    // Under another scenario name the @S items drop out, and mp comes from c's plain 3.
    EXPECT_EQ(g.getScenarioStructValue("unit", "a", "mp").number, 3);
    EXPECT_FALSE(g.hasStructValue("unit", "", "hp"));
    // With no item, hasStructValue asks only whether the structure exists, and the "+" cut applies
    // here too.
    EXPECT_FALSE(g.hasStructValue("unit", ""));
    EXPECT_TRUE(g.hasStructValue("unit", "a+3"));
    EXPECT_FALSE(g.hasStructValue("nokind", "a"));

    // A parent tag is taken as written: "a+2" is no structure.
    auto* parent = dynamic_cast<ScriptData*>(g.scripts.findStruct("unit", "d")->find("super"));
    parent->text = "a+2";
    EXPECT_FALSE(g.hasStructValue("unit", "d", "deep"));
    // The cut still applies to the requested tag, so "d+1" finds d's own name.
    EXPECT_TRUE(g.hasStructValue("unit", "d+1", "name"));
}

// Builds units u1 to u<length>, each with the next as super and one item n<i> = i; with loop set
// the last points back to u1, so chainScript(3, true) links u1, u2, u3 in a ring.
std::string chainScript(int length, bool loop) {
    std::string text;
    for (int i = 1; i <= length; ++i) {
        text += "unit u" + std::to_string(i);
        if (i < length || loop)
            text += " : u" + std::to_string(i < length ? i + 1 : 1);
        text += "\n{\n\tn" + std::to_string(i) + " = " + std::to_string(i) + "\n}\n";
    }
    return text;
}

TEST(Lookup, ChainsEndAfterFiftyStructures) {
    const auto w = load(chainScript(51, false));
    // Counting u1 itself, u50 is the fiftieth structure, so n50 is found but u51's n51 is not;
    // from u2, u51 is the fiftieth.
    EXPECT_EQ(w->data->getStructValue("unit", "u1", "n50").number, 50);
    EXPECT_FALSE(w->data->hasStructValue("unit", "u1", "n51"));
    EXPECT_TRUE(w->data->hasStructValue("unit", "u2", "n51"));

    // A three-unit ring and a unit that is its own parent: look-ups of an absent item still end,
    // finding nothing.
    const auto looped = load(chainScript(3, true) + "unit self : self\n{\n\tx = 1\n}\n");
    EXPECT_FALSE(looped->data->hasStructValue("unit", "u1", "absent"));
    EXPECT_EQ(looped->data->getStructList("unit", "u1", "absent", 2).elements.size(), 0u);
    EXPECT_FALSE(looped->data->hasStructValue("unit", "self", "absent"));

    // An empty parent tag ends the chain there, although a structure with the empty tag exists.
    const auto w2 = load("");
    w2->data->scripts.findKind("unit")->add("")->add("deep", ScriptElementPtr(new ScriptData("1", 1)));
    ScriptStruct* e = w2->data->scripts.findKind("unit")->add("e");
    e->add("super", ScriptElementPtr(new ScriptData("", 0)));
    EXPECT_FALSE(w2->data->hasStructValue("unit", "e", "deep"));
}

TEST(Lookup, ListModesSetsAndChangeLists) {
    const auto w = load(R"(
class child : parent
{
	skill = @
	friend = x, y
}
class parent : root
{
	skill = p1, p2
	change = c1*5
	friend = z
}
class root
{
	skill = r1
}
voice v : vp
{
	sound = a1, a2
}
voice vp
{
	sound = b1
}
scenario s : sp
{
}
scenario sp
{
	go(1)
}
)");
    GameData& g = *w->data;
    // child's own skill is "@", read as empty in mode 0; mode 1 gives parent's list alone, and
    // mode 2 joins the whole chain, where "@" adds nothing.
    EXPECT_EQ(joined(g.getStructList("class", "child", "skill", 0)), "");
    EXPECT_EQ(joined(g.getStructList("class", "child", "skill", 1)), "p1, p2");
    EXPECT_EQ(joined(g.getStructList("class", "child", "skill", 2)), "p1, p2, r1");
    // Voice lists join the structure's own entries, then its parent's.
    EXPECT_EQ(joined(g.getVoiceList("v", "sound")), "a1, a2, b1");
    // s has no body of its own, so sp's single go(1) is its block.
    EXPECT_EQ(g.getScenarioBlock("s").elements.size(), 1u);
    // A set takes only the structure's own list: child's x and y without parent's z; root has
    // none.
    EXPECT_EQ(g.getStructSet("class", "child", "friend").names, (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(g.getStructSet("class", "root", "friend").names.size(), 0u);
    // The change list keeps only the names, without the *5, and child inherits no change list from
    // parent.
    EXPECT_EQ(joined(g.getChangeList("class", "parent")), "c1");
    EXPECT_EQ(joined(g.getChangeList("class", "child")), "");
    // A copy of a list leaves the database intact.
    { ScriptBlock copy = g.getStructList("class", "parent", "skill", 0); }
    EXPECT_EQ(joined(g.getStructList("class", "parent", "skill", 0)), "p1, p2");
}

TEST(Lookup, FixedPurposeLookups) {
    const auto w = load(R"(
attribute
{
	frost = 凍結
}
movetype m
{
	consti = fire*12, fire*3, water*-2, wind
}
skill a
{
	name = 甲
}
skill b
{
	name = 乙
}
skillset set1
{
	name = 組
	member = b, a, nothing
	back = back1.png
}
skillset set0
{
	name = 空
	member = @
}
unit uu
{
	hp = 5
}
class uu
{
	hp = 6
	mp = 7
}
sound
{
	click = se_click
}
)");
    GameData& g = *w->data;
    // poi has no attribute entry in the script yet gets a name, while the unknown none gets empty
    // text.
    EXPECT_EQ(g.getAttributeName("poi"), "毒");
    EXPECT_EQ(g.getAttributeName("frost"), "凍結");
    EXPECT_EQ(g.getAttributeName("none"), "");
    // fire*12 and fire*3 give fire 10; water*-2 becomes 0, and wind, given no number, 0.
    EXPECT_EQ(g.getMovetypeConsti("m"),
              (std::map<std::string, int32_t>{{"fire", 10}, {"water", 0}, {"wind", 0}}));
    EXPECT_EQ(g.getSkillDisplayName("set1"), "組");
    // set0, whose member list is @, gets the same text as the unknown zz, though isKnownSkill
    // below counts it as known.
    EXPECT_EQ(g.getSkillDisplayName("set0"), "不正スキル");
    EXPECT_EQ(g.getSkillDisplayName("a"), "甲");
    EXPECT_EQ(g.getSkillDisplayName("zz"), "不正スキル");
    std::vector<std::string> names;
    // Members come in listed order, and nothing, which has no skill structure, still yields an
    // entry named nothing.
    for (const SkillData* s : g.expandSkillset("set1"))
        names.push_back(s->name);
    EXPECT_EQ(joined(names), "b, a, nothing");
    EXPECT_EQ(g.expandSkillset("a").size(), 1u);
    EXPECT_EQ(g.expandSkillset("zz").size(), 0u);
    EXPECT_TRUE(g.isKnownSkill("set0"));
    EXPECT_FALSE(g.isKnownSkill("zz"));
    // For a skill, the item is read from a skillset that has it as a member: a sits in set1.
    EXPECT_EQ(g.findSkillsetItem("a", "back"), "back1.png");
    EXPECT_EQ(g.findSkillsetItem("zz", "back"), "");
    EXPECT_EQ(g.getUnitOrClassValue("uu", "hp").number, 5);
    // mp is absent from the unit uu, so it comes from the class with the same tag.
    EXPECT_EQ(g.getUnitOrClassValue("uu", "mp").number, 7);
    EXPECT_EQ(g.getSoundStruct().size(), 1u);
    EXPECT_EQ(load("")->data->getSoundStruct().size(), 0u);
}

TEST(Lookup, StoryBlocksByFightFlagAndScenario) {
    const auto w = load(R"(
story s1
{
	fight = on
	talk(1)
}
story s2
{
	fight = On
	talk(2)
}
story s3
{
	friend = S, T
	talk(3)
}
story s4
{
	friend = T
	talk(4)
}
)",
                        "S");
    GameData& g = *w->data;
    // Turns each block's first call into its first number, or "?" when the first element is not a
    // call.
    const auto numbersOf = [](const std::vector<ScriptBlock*>& blocks) {
        std::string out;
        for (const ScriptBlock* b : blocks) {
            const auto* call = dynamic_cast<const ScriptFunc*>(b->elements.at(0));
            out += call ? std::to_string(dynamic_cast<const ExpresNum&>(*call->arguments.at(0)).value) : "?";
        }
        return out;
    };
    // Only s1's exact "on" counts as a fight; s2's "On" does not.
    EXPECT_EQ(numbersOf(g.getStoryBlocks(true)), "1");
    // The non-fight blocks keep s2 and s3, whose friend list names the scenario S, and drop s4,
    // which names only T.
    EXPECT_EQ(numbersOf(g.getStoryBlocks(false)), "23");
}

} // namespace

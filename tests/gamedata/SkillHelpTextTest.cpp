// The help popup's text of a skill and of the skills it chains into, compared byte for byte.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using gdtest::load;

// The script every test here loads: skills of each func kind, chains through next and next2
// (including two that loop), a hidden skill in a skillset, and a leader whose own skills are
// slash, ring and resist, with aura as its leader skill.
const char* const kSkillHelpScript = R"(
attribute
{
	fire = 炎
	ice = 氷
	poi = 毒
	para = 麻痺
	dark = 闇
}
movetype fly
{
	name = 飛行
}
class c_wolf
{
	name = 狼
}
class c_bat
{
	name = 蝙蝠
}
unit u_lead
{
	class = c_wolf
	leader_skill = aura*-3
	skill = slash, ring, resist
}
skillset swords
{
	name = 剣技
	member = secret
}
skill slash
{
	name = 斬撃
	help = 鋭い一撃
	func = sword
	str = magic*120
	attr = fire
	add = poi
	mp = 5
	special = 5
}
skill secret
{
	name = 秘密技
	help = 秘密
	hide_help = on
	func = sword
	str = attack*100
	special = on
	next = cure
}
skill bow
{
	name = 弓矢
	help = 遠くを射る
	func = missile
	str = attack*100
	range = 150
	check = 200
	start_random_degree = 6
	damage_range_adjust = 3
	attr = fire
	offset = ice, fire
	force_fire = off
	slow_per = 70
	slow_time = 3
	next = plain
}
skill plain
{
	func = missile
	next = cure
}
skill cure
{
	name = 解毒
	help = 見えない
	func = heal
	str = magic*50
	mp = 3
	range = 80
	attr = poi
	add2 = poi, para, fire, hp
}
skill weaken
{
	name = 呪い
	func = heal
	str = magic*-13
	add_per = 30
	range = 40
	attr = dark
}
skill ring
{
	name = 力の指輪
	help = 力が増す
	func = status
	type = 1
	attr = attack
	time = 20
}
skill wings
{
	name = 翼
	help = 飛べる
	func = status
	type = 5
	attr = movetype
	add = fly
}
skill resist
{
	name = 火除け
	func = status
	type = 0
	attr = fire
	direct = on
	time = -10
}
skill call
{
	name = 呼び声
	help = 仲間を呼ぶ
	func = summon
	add = c_wolf
}
skill call2
{
	name = 群れ
	func = summon
	mp = 9
	check = 60
	add2 = c_wolf, c_bat
}
skill charge
{
	name = 突進
	help = 走る
	func = charge
	str = attack_dext*150
	height = 3
	rush = 2
	allfunc = on
	add2 = poi, para
	add_per = 40
}
skill loop_a
{
	name = 甲
	func = sword
	next = loop_b
}
skill loop_b
{
	name = 乙
	func = heal
	next = loop_a
}
skill self_loop
{
	name = 丙
	func = sword
	next = self_loop
}
skill jump
{
	name = 跳
	func = sword
	next2 = ring, cure
	next_order = on
}
skill jump_random
{
	name = 賭
	func = sword
	next2 = ring, resist
}
skill aura
{
	name = 気
	func = status
}
)";

// Each row compares the whole text read with no person, so every separator, blank help line and
// trailing newline counts.
TEST(SkillHelpText, Texts) {
    // g refers into the world that w owns, so it is valid only while w lives.
    const auto w = load(kSkillHelpScript);
    GameData& g = *w->data;
    struct Case {
        const char* skill;
        const char* text;
    };
    // Rows with no help line still keep its newline, as weaken and loop_a show. A chained section
    // drops the linked skill's help line: cure's text never appears in bow's or plain's chain. A
    // negative str, as on weaken, is printed without its sign.
    const Case cases[] = {
        {"slash", "必殺技（5回）：斬撃（接近攻撃）\n鋭い一撃\n攻撃力：Magic×120%"
                  "\n属性：炎\n付加：毒\n消費MP5\n「付加発動100%」"},
        {"secret", "剣技\n必殺技：秘密技（接近攻撃）\n秘密\n"},
        // The plain missile between earns no section of its own.
        {"bow",
         "弓矢（遠距離攻撃）\n遠くを射る\n攻撃力：Attack×100%   "
         "発動距離：200\n命中率：50％\nﾀﾞﾒｰｼﾞ減衰距離：3\n"
         "属性：炎\n相殺属性： 炎, 氷\n「味方遮蔽」「減速30%」\n↓\n"
         "解毒（治癒・強化魔法）消費MP3\n回復・上昇力：Magic×50%   射程：80\n属性：毒治療, 麻痺治療, HP\n"},
        {"weaken", "呪い（能力低下技）\n\n低下力：Magic×13%   確率：30%　射程：40\n属性：\n「減速25%」"},
        {"ring", "アイテムスキル（自分に付加）\n力の指輪\n力が増す\n属性：攻撃力UP  上昇率：20%\n"},
        {"wings", "翼\n飛べる\n属性：移動タイプを飛行に変更"},
        {"resist", "リーダースキル（全メンバーに付加）\n火除け\n\n属性：炎耐性  修正値：-10\n"},
        {"call", "呼び声（召集技）\n仲間を呼ぶ\n召喚：狼\n「減速25%」"},
        {"call2", "群れ（召喚魔法）消費MP9\n\n発動射程：60\nﾗﾝﾀﾞﾑ召喚：狼, 蝙蝠\n「減速25%」"},
        {"charge",
         "突進（突撃攻撃）\n走る\n攻撃力：(Attack+Dext)×150%  必要助走：96ﾄﾞｯﾄ\nﾗﾝﾀﾞﾑ付加：毒, 麻痺\n"
         "「全体型」「2連射」「付加発動40%」"},
        // A chain that comes back stops at the first skill seen again.
        {"loop_a",
         "甲（接近攻撃）\n\n攻撃力：無効×0%\n↓\n乙（回復技）\n回復・上昇力：無効×0%   射程：0\n属性：\n"},
        {"self_loop", "丙（接近攻撃）\n\n攻撃力：無効×0%\n"},
        {"jump",
         "跳（接近攻撃）\n\n攻撃力：無効×0%\n↓↓先頭\n力の指輪\n力が増す\n属性：攻撃力UP  上昇率：20%\n"},
        // Missiles, heals and summons slow by the context's default fraction.
        {"plain",
         "（遠距離攻撃）\n\n攻撃力：無効×0%   発動距離：0\n命中率：100％\n「減速25%」\n↓\n"
         "解毒（治癒・強化魔法）消費MP3\n回復・上昇力：Magic×50%   射程：80\n属性：毒治療, 麻痺治療, HP\n"},
    };
    // SCOPED_TRACE tags any failure with the skill id, so a mismatch points to its row in the
    // table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        // Building a std::string makes EXPECT_EQ compare the text itself rather than two pointers.
        EXPECT_EQ(std::string(g.getSkill(c.skill)->getHelpText(nullptr)), c.text);
    }
}

// Passing a person changes only the first line. aura, the person's leader skill, gets the level 3
// from aura*-3. call, which is not among the person's skills, is marked as coming from the leader.
TEST(SkillHelpText, SourceLineForAPerson) {
    const auto w = load(kSkillHelpScript);
    GameData& g = *w->data;
    // Asserting here means the calls below get a real person rather than null, which would take
    // the person-free path that Texts already covers.
    UnitData* lead = g.createPerson("u_lead", false, false);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(std::string(g.getSkill("aura")->getHelpText(lead)),
              "リーダースキル（レベル3以上のメンバーに付加）\n気\n\n属性：耐性  上昇値：0\n");
    EXPECT_EQ(std::string(g.getSkill("call")->getHelpText(lead)),
              "リーダーから付加されたスキル\n呼び声（召集技）\n仲間を呼ぶ\n召喚：狼\n「減速25%」");
    // Only the prefix is checked: rfind from position 0 returns 0 exactly when the text starts
    // with it.
    EXPECT_EQ(std::string(g.getSkill("slash")->getHelpText(lead)).rfind("必殺技（5回）：斬撃", 0), 0u);
    // The person's own status skills keep their type line, as the status window shows them.
    EXPECT_EQ(std::string(g.getSkill("ring")->getHelpText(lead)),
              "アイテムスキル（自分に付加）\n力の指輪\n力が増す\n属性：攻撃力UP  上昇率：20%\n");
    EXPECT_EQ(std::string(g.getSkill("resist")->getHelpText(lead)),
              "リーダースキル（全メンバーに付加）\n火除け\n\n属性：炎耐性  修正値：-10\n");
}

// Without next_order, next2 shows one of its entries at random. The test therefore collects many
// texts and checks that both entries appear and nothing else does.
TEST(SkillHelpText, RandomNext2ShowsOneOfItsEntries) {
    const auto w = load(kSkillHelpScript);
    GameData& g = *w->data;
    const std::string head = "賭（接近攻撃）\n\n攻撃力：無効×0%\n↓↓ランダム\n";
    const std::set<std::string> allowed = {
        head + "力の指輪\n力が増す\n属性：攻撃力UP  上昇率：20%\n",
        head + "火除け\n\n属性：炎耐性  修正値：-10\n",
    };
    // The fixed seed makes the 64 draws repeat from run to run, and this seed reaches both
    // entries.
    plat::srand15(7);
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
        seen.insert(g.getSkill("jump_random")->getHelpText(nullptr));
    // The sets must be equal, not one a subset of the other, so a draw that only ever picks one
    // entry also fails.
    EXPECT_EQ(seen, allowed);
}

} // namespace

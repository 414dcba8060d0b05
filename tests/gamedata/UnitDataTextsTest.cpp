// The texts that describe a person: who may join its troop, its employment outlook, its scream and
// the retreat message keys.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using gdtest::buildRecords;
using gdtest::load;

// u_picky's friend list mixes sexes, races, a class and a unit, and loner turns same_friend off,
// giving the help text one case each.
const char* const kUnitTextsScript = R"(
race human
{
	name = 人間
}
race elf
{
	name = エルフ
}
class plain
{
	race = human
}
class loner
{
	race = human
	same_friend = off
}
class knight
{
	name = 騎士
	race = elf
	fkey = knight_fam
}
class knight_fam
{
	name = 騎士族
}
unit u_hero
{
	name = 勇者
	class = plain
}
unit u_picky
{
	class = knight
	race = elf
	friend = male, female, human, knight, u_hero
}
unit u_open
{
	class = loner
	friend = allclass
	scream = aah
}
unit u_lord
{
	class = plain
}
spot full
{
	member = u_lord
}
spot wild
{
	member = u_hero
}
power p
{
	member = full
	master = u_lord
}
)";

TEST(UnitDataTexts, MemberHelpText) {
    const auto w = load(kUnitTextsScript);
    GameData& g = *w->data;
    struct Case {
        const char* person;
        const char* text;
    };
    // Without a friend list only the same race and class may join, same_friend = off allows none,
    // u_picky's sexes show only the female entry, knight's fkey adds the knight_fam family, and
    // u_hero appears by its name in angle brackets.
    const Case cases[] = {
        {"plain", "メンバーに出来るユニット\n同種族かつ同クラスのユニットのみ"},
        {"loner", "メンバーに出来るユニット\n無し"},
        {"u_picky", "メンバーに出来るユニット\n以下の種族とクラスの両方に一致してれば可能です\n種族の一覧\n"
                    "女性のみ  エルフ  人間  \nクラスの一覧\n騎士系  騎士族系  <勇者> "},
        {"u_open", "メンバーに出来るユニット\n以下の種族とクラスの両方に一致してれば可能です\n種族の一覧\n\n"
                   "クラスの一覧\n全てのクラス  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        UnitData* p = g.createPerson(c.person, false, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getMemberHelpText(), c.text);
    }
}

TEST(UnitDataTexts, EmploymentOutlook) {
    const auto w = load(kUnitTextsScript);
    GameData& g = *w->data;
    buildRecords(g, {"full", "wild"}, {"p"});
    // full, p's spot, already holds u_lord, which a capacity of 1 fills; wild holds one person too
    // but belongs to no power, and gives no note.
    g.spotCapacity = 1;
    UnitData* roamer = g.createPerson("u_open", false, false);
    roamer->locationSpot = "wild";
    EXPECT_EQ(roamer->getEmploymentOutlook(), nullptr);
    roamer->locationSpot = "full";
    const std::string* note = roamer->getEmploymentOutlook();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(*note, "この領地は定員一杯の為、登用される可能性はありません");
}

TEST(UnitDataTexts, ScreamVoice) {
    const auto w = load(kUnitTextsScript);
    GameData& g = *w->data;
    struct Case {
        const char* person;
        int32_t sex;
        const char* key;
    };
    // An own scream key wins over sex; otherwise 0, 1 and 2 pick scream_n, scream and scream_f,
    // and 7 falls back to scream.
    const Case cases[] = {
        {"u_open", 2, "aah"},     {"plain", 0, "scream_n"}, {"plain", 1, "scream"},
        {"plain", 2, "scream_f"}, {"plain", 7, "scream"},
    };
    for (const Case& c : cases) {
        UnitData* p = g.createPerson(c.person, false, false);
        p->sex = c.sex;
        EXPECT_EQ(p->getScreamVoice(), c.key) << c.person << " " << c.sex;
    }
}

TEST(UnitDataTexts, RetreatMessageKeys) {
    std::set<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.insert("t_retmsg" + std::to_string(i));
        expected.insert("t_retmsgf" + std::to_string(i));
    }
    // 4000 draws from seed 99 must reach all twenty keys and no other.
    plat::srand15(99);
    std::set<std::string> seen;
    for (int i = 0; i < 4000; ++i)
        seen.insert(randomRetreatMessageKey());
    EXPECT_EQ(seen, expected);
}

} // namespace

// A battle unit built from its person record: sizes, parameters, skills passed by the leader,
// status skills, resistances, bounds, pictures and the lists it joins.
#include "battle/BuiltinSkills.h"
#include "battle/Enemy.h"
#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "flow/GameEvent.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every unit below takes class ubSoldier and so the picture base sol, and each record sets only
// the keys a test reads. Status skills carry attr, time, direct and type; the other skills differ
// only in func, forward, mp or special.
const char* const kUnitBuildWorld = R"(
class ubSoldier
{
	image = sol
}
unit ubPlain
{
	class = ubSoldier
	hasexp = 7
}
unit ubTall
{
	class = ubSoldier
	w = 48
	h = 64
}
unit ubHuge
{
	class = ubSoldier
	w = 100
	h = 100
}
unit ubThin
{
	class = ubSoldier
	w = 4
	h = 20
}
unit ubPressed
{
	class = ubSoldier
	w = 40
	h = 40
	radius = 20
	radius_press = 10
}
unit ubSquare
{
	class = ubSoldier
	w = 64
	h = 64
	radius = 20
}
unit ubRanged
{
	class = ubSoldier
	attack_range = 450
	hand_range = 40
	no_escape = on
	satellite = 90
	heal_max = 150
	attack_max = 150
	hprec_max = 300
}
unit ubChief
{
	class = ubSoldier
	leader_skill = ubFront*-3, ubBack*5
	member_brave = 77
	cavalry_range = 64
}
movetype ubWalk
{
	consti = forest*2, swamp*9
}
skill ubFront
{
	func = sword
}
skill ubBack
{
	func = missile
}
skill ubOwn
{
	func = missile
}
skill ubSlash
{
	func = sword
}
skill ubPush
{
	func = missile
	forward = on
}
skill ubBolt
{
	func = missile
	mp = 5
}
skill ubCure
{
	func = heal
}
skill ubCall
{
	func = summon
}
skill ubRush
{
	func = charge
	special = 1
}
skill ubUp
{
	func = status
	attr = attack
	time = 20
	type = 1
}
skill ubUpDirect
{
	func = status
	attr = attack
	time = 20
	direct = on
	type = 1
}
skill ubTrain
{
	func = status
	attr = training
	time = 20
	type = 1
}
skill ubFire3
{
	func = status
	attr = fire
	time = 3
	type = 1
}
skill ubFireDown3
{
	func = status
	attr = fire
	time = -3
	type = 1
}
skill ubFireDown200
{
	func = status
	attr = fire
	time = -200
	type = 1
}
skill ubFire200
{
	func = status
	attr = fire
	time = 200
	type = 1
}
skill ubFireSet3
{
	func = status
	attr = fire
	time = 3
	direct = on
	type = 1
}
skill ubFireSet12
{
	func = status
	attr = fire
	time = 12
	direct = on
	type = 1
}
skill ubGiant
{
	func = status
	attr = attack
	time = 2147483647
	direct = on
	type = 1
}
skill ubSummons
{
	func = status
	attr = summon_max
	time = 2
	type = 1
}
skill ubWings
{
	func = status
	attr = movetype
	movetype = fly
	time = 0
	type = 1
}
skill ubType0
{
	func = status
	attr = defense
	time = 5
	direct = on
	type = 0
}
skill ubType1
{
	func = status
	attr = defense
	time = 5
	direct = on
	type = 1
}
skill ubType2
{
	func = status
	attr = defense
	time = 5
	direct = on
	type = 2
}
)";

struct UnitBuildWorld {
    std::unique_ptr<gdtest::World> world = gdtest::load(kUnitBuildWorld);
    // Every unit a test builds joins this one side, and some tests change its sideIndex between
    // builds.
    Enemy side{Person::kMainComputerKind};

    UnitData* person(const std::string& tag) { return world->data->createPerson(tag, false, false); }

    // Owned by the side, as every unit of a battle is.
    Unit* build(UnitData* record) {
        return new Unit(nullptr, world->data.get(), &world->event, nullptr, record, &side, nullptr);
    }
};

// Joins skill names in list order with ", ", so a unit with no skills gives the empty string that
// the cases compare against.
std::string unitBuildSkillNames(const Unit& unit) {
    std::string names;
    for (const SkillData* skill : unit.skills)
        names += (names.empty() ? "" : ", ") + skill->name;
    return names;
}

// Radius is three quarters of the width held in 4..60: ubTall 48 × 3/4 = 36, ubHuge 100 × 3/4 = 75
// → 60, ubThin 4 × 3/4 = 3 → 4. A record radius such as ubSquare's 20 is used as given. Without
// radius_press the pressed radius is half the radius, so 24 gives 12 and 20 gives 10.
TEST(UnitBuild, RadiusPressRadiusAndHitSizeFollowThePicture) {
    const struct {
        const char* tag;
        int32_t radius;
        int32_t pressRadius;
        int32_t hitHalfSize;
    } cases[] = {
        {"ubPlain", 24, 12, 0},
        {"ubTall", 36, 18, 0},
        // 75 is clamped to 60.
        {"ubHuge", 60, 30, 0},
        // 3 is clamped up to 4, and so is its half.
        {"ubThin", 4, 4, 4},
        {"ubPressed", 20, 4, 0},
        {"ubSquare", 20, 10, 20},
    };
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const Unit* unit = w.build(w.person(c.tag));
        EXPECT_EQ(unit->radius, c.radius);
        EXPECT_EQ(unit->pressRadius, c.pressRadius);
        EXPECT_EQ(unit->hitHalfSize, c.hitHalfSize);
        // With no satellite key the distance follows the radius: ubTall's 36 gives 2 × 36 + 32 =
        // 104.
        EXPECT_EQ(unit->satelliteDistance, 2 * c.radius + 32);
    }
}

// The 48 × 64 box is centred on (16, 16): 16 − 24 = −8 and 16 + 24 = 40 across, 16 − 32 = −16 and
// 16 + 32 = 48 down.
TEST(UnitBuild, SizesKeepTheCentreOfTheFirstRectangle) {
    UnitBuildWorld w;
    const Unit* unit = w.build(w.person("ubTall"));
    EXPECT_EQ(unit->left, -8);
    EXPECT_EQ(unit->right, 40);
    EXPECT_EQ(unit->top, -16);
    EXPECT_EQ(unit->bottom, 48);
}

// In ubChief's leader_skill each skill carries a number whose size is the lowest member level it
// reaches; a minus sign puts the skill before the member's own. So level 2 gets neither, level 3
// gets ubFront only, and level 5 gets both.
TEST(UnitBuild, LeaderSkillsReachMembersOfTheirLevel) {
    const struct {
        int32_t memberLevel;
        bool memberLeads;
        const char* skills;
    } cases[] = {
        {2, false, "ubOwn"},
        // -3 reaches level 3 and goes first; 5 does not.
        {3, false, "ubFront, ubOwn"},
        {5, false, "ubFront, ubOwn, ubBack"},
        // A leader of its own takes nothing.
        {5, true, "ubOwn"},
    };
    UnitBuildWorld w;
    UnitData* chief = w.person("ubChief");
    // The result order at level 5 follows the signs in leader_skill, not the order of this list.
    chief->skills = {"ubBack", "ubFront"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memberLevel);
        UnitData* member = w.person("ubPlain");
        member->level = c.memberLevel;
        member->isLeader = c.memberLeads;
        member->skills = {"ubOwn"};
        Unit* unit = w.build(member);
        // The leader is set after construction, so loadParameters runs again to apply the leader's
        // skills and values.
        unit->leaderRecord = chief;
        unit->loadParameters();
        EXPECT_EQ(unitBuildSkillNames(*unit), c.skills);
    }
}

// Passing the troop to the constructor is enough: the member takes the troop's first unit's record
// as leaderRecord. From it the member gets ubFront (level 3 meets the −3), member_brave 77 as
// morale, and cavalry_range 64.
TEST(UnitBuild, MembersOfATroopFollowItsFirstMember) {
    UnitBuildWorld w;
    GameData* data = w.world->data.get();
    // The side owns the troop and its units.
    auto* troop = new Troop(nullptr, &w.side);
    UnitData* chief = w.person("ubChief");
    chief->isLeader = true;
    chief->skills = {"ubFront"};
    Unit* leader = new Unit(nullptr, data, &w.world->event, nullptr, chief, &w.side, troop);
    EXPECT_EQ(leader->leaderRecord, chief);
    leader->isGeneral = 1;
    // The leader joins the troop before the member is built, so the member finds it there.
    troop->addUnit(leader);

    UnitData* record = w.person("ubRanged");
    record->level = 3;
    const Unit* member = new Unit(nullptr, data, &w.world->event, nullptr, record, &w.side, troop);
    EXPECT_EQ(member->leaderRecord, chief);
    EXPECT_EQ(unitBuildSkillNames(*member), "ubFront");
    // ubRanged has satellite = 90; in a troop its satelliteOwner is the troop's leader, while a
    // lone ubRanged owns itself (see the ranges test).
    EXPECT_EQ(member->satelliteOwner, leader);
    EXPECT_TRUE(member->isGuard);
    EXPECT_EQ(member->morale, 77);
    EXPECT_EQ(member->cavalryRange, 64);
}

// ubUp's time of 20 raises attack 50 by 20 %, to 60, while the direct ubUpDirect adds 20 outright,
// giving 70. ubGiant's 50 + INT32_MAX would overflow int32, and the unit stops it at INT32_MAX.
// The training attribute leaves attack alone.
TEST(UnitBuild, StatusSkillsChangeStatisticsAndResistances) {
    const struct {
        const char* skill;
        int32_t attack;
        // -1: no such resistance.
        int32_t fire;
        int32_t expectedAttack;
        int32_t expectedFire;
    } cases[] = {
        {"ubUp", 50, 5, 60, 5},
        {"ubUpDirect", 50, 5, 70, 5},
        {"ubTrain", 50, 5, 50, 5},
        {"ubGiant", 50, 5, INT32_MAX, 5},
        // A resistance of 10 or more only drops.
        {"ubFire3", 50, 10, 50, 10},
        {"ubFireDown3", 50, 10, 50, 7},
        {"ubFire3", 50, 4, 50, 7},
        {"ubFireDown200", 50, -1, 50, 0},
        {"ubFire200", 50, -1, 50, 10},
        // A new resistance starts from 5; a direct one is the time alone, held in 1..9.
        {"ubFire3", 50, -1, 50, 8},
        {"ubFireSet3", 50, 4, 50, 3},
        {"ubFireSet12", 50, 4, 50, 9},
    };
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skill << " " << c.fire);
        UnitData* record = w.person("ubPlain");
        record->attack = c.attack;
        record->skills = {c.skill};
        // A fire of −1 leaves the key out of constitution. Traced steps: 4 + 3 = 7 and 10 − 3 = 7;
        // a new resistance goes 5 + 3 = 8, 5 − 200 held at 0, 5 + 200 held at 10.
        if (c.fire >= 0)
            record->constitution["fire"] = c.fire;
        const Unit* unit = w.build(record);
        EXPECT_EQ(unit->attack, c.expectedAttack);
        const auto fire = unit->resistances.find("fire");
        EXPECT_EQ(fire == unit->resistances.end() ? -1 : fire->second, c.expectedFire);
        // Status skills are applied, not known.
        EXPECT_TRUE(unit->skills.empty());
    }
}

// Type 0 reaches a unit only through its leader, type 1 only from the unit's own list, and type 2
// through the leader or, when the unit is itself a leader, from its own list. A skill that reaches
// adds its time of 5 to defense 10.
TEST(UnitBuild, StatusSkillTypesChooseWhomTheyReach) {
    const struct {
        bool fromLeader;
        const char* skill;
        bool unitIsLeader;
        int32_t defense;
    } cases[] = {
        {true, "ubType0", false, 15},  {true, "ubType1", false, 10},  {true, "ubType2", false, 15},
        {false, "ubType0", false, 10}, {false, "ubType1", false, 15}, {false, "ubType2", false, 10},
        {false, "ubType2", true, 15},
    };
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromLeader << c.skill << c.unitIsLeader);
        UnitData* chief = w.person("ubChief");
        UnitData* record = w.person("ubPlain");
        record->defense = 10;
        record->isLeader = c.unitIsLeader;
        (c.fromLeader ? chief : record)->skills = {c.skill};
        Unit* unit = w.build(record);
        unit->leaderRecord = chief;
        unit->loadParameters();
        EXPECT_EQ(unit->defense, c.defense);
    }
}

// The chief is its own leaderRecord, so its type 0 and type 2 skills arrive both as a leader's and
// as its own. Defense rising once to 15, not to 20, shows only one +5 is applied.
TEST(UnitBuild, StatusSkillsOfALeaderDoNotReachItsOwnUnitTwice) {
    UnitBuildWorld w;
    UnitData* chief = w.person("ubChief");
    chief->defense = 10;
    chief->isLeader = true;
    chief->skills = {"ubType0", "ubType2"};
    Unit* unit = w.build(chief);
    unit->leaderRecord = chief;
    unit->loadParameters();
    EXPECT_EQ(unit->defense, 15);
}

// summon_max with time 2 is added to the default summonMax of 1, giving 3. The movetype attribute
// replaces foot with fly even though its time is 0.
TEST(UnitBuild, StatusSkillsChangeSummonsAndMovement) {
    UnitBuildWorld w;
    UnitData* record = w.person("ubPlain");
    record->moveType = "foot";
    record->skills = {"ubSummons", "ubWings"};
    const Unit* unit = w.build(record);
    EXPECT_EQ(unit->summonMax, 3);
    EXPECT_EQ(unit->movetypeName, "fly");
}

// The first skill sets the stance: sword or a forward missile gives 0, a plain missile or no skill
// gives 1, and a missile with mp, heal or summon gives 2. The charge skill ubRush is kept out of
// skills, so the next skill decides, and it is held in chargeSkill instead.
TEST(UnitBuild, FirstSkillDecidesTheStanceAndEverySkillItsFlag) {
    const struct {
        std::vector<std::string> skills;
        int32_t stance;
        const char* known;
    } cases[] = {
        {{}, 1, ""},
        {{"ubSlash", "ubOwn"}, 0, "ubSlash, ubOwn"},
        {{"ubPush"}, 0, "ubPush"},
        {{"ubOwn", "ubSlash"}, 1, "ubOwn, ubSlash"},
        {{"ubBolt"}, 2, "ubBolt"},
        {{"ubCure"}, 2, "ubCure"},
        {{"ubCall"}, 2, "ubCall"},
        // The charge skill is kept apart and counts as special.
        {{"ubRush", "ubOwn"}, 1, "ubOwn"},
    };
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.known);
        UnitData* record = w.person("ubPlain");
        record->skills = c.skills;
        const Unit* unit = w.build(record);
        EXPECT_EQ(unit->stance, c.stance);
        EXPECT_EQ(unitBuildSkillNames(*unit), c.known);
        // After construction the usable list equals the learned list in each case.
        EXPECT_EQ(unit->usableSkills, unit->skills);
    }
    // One record with every kind of skill sets each kind's flag at once, and the charge skill sets
    // hasSpecial.
    UnitData* record = w.person("ubPlain");
    record->skills = {"ubSlash", "ubOwn", "ubBolt", "ubCure", "ubCall", "ubRush"};
    const Unit* unit = w.build(record);
    EXPECT_TRUE(unit->hasSword && unit->hasBow && unit->hasMagic && unit->hasHeal && unit->hasSummon);
    EXPECT_TRUE(unit->hasSpecial);
    ASSERT_NE(unit->chargeSkill, nullptr);
    EXPECT_EQ(unit->chargeSkill->name, "ubRush");
}

TEST(UnitBuild, BoundsComeFromTheMaximumKeysOrTheStatisticItself) {
    UnitBuildWorld w;
    UnitData* record = w.person("ubRanged");
    record->hp = 80;
    record->attack = 50;
    record->defense = 6;
    record->hprec = 4;
    const Unit* unit = w.build(record);
    // attack_max 150 makes the upper bound 50 × 150 / 100 = 75.
    EXPECT_EQ(unit->statUpper[Unit::kAttack], 75);
    EXPECT_EQ(unit->statLower[Unit::kAttack], 25);
    // Absent: the statistic is both bounds, the lower at least 10.
    EXPECT_EQ(unit->statUpper[Unit::kDefense], 6);
    EXPECT_EQ(unit->statLower[Unit::kDefense], 10);
    // hprec_max 300 gives 4 × 300 / 100 = 12.
    EXPECT_EQ(unit->statUpper[Unit::kHprec], 12);
    EXPECT_EQ(unit->statLower[Unit::kHprec], 0);
    // heal_max 150 scales hp: 80 × 150 / 100 = 120.
    EXPECT_EQ(unit->healCap, 120);
    EXPECT_EQ(unit->maxHp, 80);
    // The ailment cap is 100, and every ailment gauge starts full at it.
    EXPECT_EQ(unit->ailmentCap, 100);
    for (int32_t gauge : unit->ailment)
        EXPECT_EQ(gauge, 100);
}

// Records without attack_range, hand_range or no_escape take values from the settings, and
// ubRanged's own keys replace them. Its satellite 90 makes a lone unit its own satelliteOwner,
// with 90 as the distance rather than 2 × radius + 32.
TEST(UnitBuild, RangesAndFlagsTakeRecordValuesOrTheSettings) {
    UnitBuildWorld w;
    const Unit* plain = w.build(w.person("ubPlain"));
    const Unit* ranged = w.build(w.person("ubRanged"));
    EXPECT_EQ(plain->attackRange, 300);
    EXPECT_EQ(ranged->attackRange, 450);
    EXPECT_EQ(plain->handRange, 24);
    EXPECT_EQ(ranged->handRange, 40);
    EXPECT_EQ(plain->escapeRange, 300);
    EXPECT_EQ(plain->escapeRun, 100);
    EXPECT_EQ(plain->summonMax, 1);
    EXPECT_FALSE(plain->noEscape);
    EXPECT_TRUE(ranged->noEscape);
    EXPECT_EQ(plain->satelliteOwner, nullptr);
    EXPECT_EQ(ranged->satelliteOwner, ranged);
    EXPECT_EQ(ranged->satelliteDistance, 90);
}

// expValue is hasexp × level: 7 × 4 = 28. At level INT32_MAX the product would overflow int32, and
// the unit holds it at INT32_MAX.
TEST(UnitBuild, ExperienceWorthIsHasexpTimesLevelHeldInside32Bits) {
    const struct {
        int32_t level;
        int32_t expValue;
    } cases[] = {{1, 7}, {4, 28}, {UnitData::kLevelLimit, 700000}, {INT32_MAX, INT32_MAX}};
    UnitBuildWorld w;
    for (const auto& c : cases) {
        UnitData* record = w.person("ubPlain");
        record->level = c.level;
        EXPECT_EQ(w.build(record)->expValue, c.expValue);
    }
}

// Without a leader, morale is the unit's own 50. A leader's member_brave of 77 replaces both
// morale and maxMorale.
TEST(UnitBuild, MoraleOfAMemberComesFromItsLeaderThenItsOwnBravery) {
    UnitBuildWorld w;
    UnitData* chief = w.person("ubChief");
    Unit* member = w.build(w.person("ubPlain"));
    EXPECT_EQ(member->morale, 50);
    member->leaderRecord = chief;
    member->loadParameters();
    EXPECT_EQ(member->morale, 77);
    EXPECT_EQ(member->maxMorale, 77);
    EXPECT_EQ(member->cavalryRange, 64);
    // Player-controlled units keep their own bravery.
    member->record->isActor = true;
    member->loadParameters();
    EXPECT_TRUE(member->playerControlled);
    EXPECT_FALSE(member->isComputer);
    EXPECT_EQ(member->morale, 50);
}

// isBrigade needs both the brigade_mode variable set to 1 and side index 1; side 0 or mode 0
// leaves it false.
TEST(UnitBuild, BrigadeUnitsAreTheDefendersComputerUnitsInBrigadeMode) {
    UnitBuildWorld w;
    w.world->data->setVariableInt("brigade_mode", 1, true);
    w.side.sideIndex = 0;
    EXPECT_FALSE(w.build(w.person("ubPlain"))->isBrigade);
    w.side.sideIndex = 1;
    EXPECT_TRUE(w.build(w.person("ubPlain"))->isBrigade);
    w.world->data->setVariableInt("brigade_mode", 0, true);
    EXPECT_FALSE(w.build(w.person("ubPlain"))->isBrigade);
}

// Frames are indexed by direction, then step, and named from the class image sol, a direction
// letter and a frame number. The four steps cycle through frames 0, 1, 0, 2, so frames[4][3] is
// solS2. Building also clears hasFallen, isDead and battleWork on the record.
TEST(UnitBuild, ConstructionNamesPicturesJoinsTheSideAndTheIndex) {
    UnitBuildWorld w;
    UnitData* record = w.person("ubPlain");
    record->hasFallen = true;
    record->isDead = true;
    record->battleWork = 9;
    const Unit* first = w.build(record);
    const gdtest::RecordingImages& images = w.world->images;
    EXPECT_EQ(images.nameOf(first->frames[0][0]), "solN0");
    EXPECT_EQ(images.nameOf(first->frames[0][1]), "solN1");
    EXPECT_EQ(images.nameOf(first->frames[0][2]), "solN0");
    EXPECT_EQ(images.nameOf(first->frames[0][3]), "solN2");
    EXPECT_EQ(images.nameOf(first->frames[4][3]), "solS2");
    EXPECT_EQ(images.nameOf(first->frames[7][1]), "solW1");
    EXPECT_FALSE(record->hasFallen);
    EXPECT_FALSE(record->isDead);
    EXPECT_EQ(record->battleWork, 0);
    // A new unit decides and searches on its first frame.
    EXPECT_EQ(first->actionGauge, 3000);
    EXPECT_EQ(first->skillGauge, 3000);
    EXPECT_EQ(first->searchCounter, 100);
    EXPECT_EQ(first->leaderRecord, nullptr);
    // No skill chosen: the standard mode.
    EXPECT_EQ(first->skillMode, BuiltinSkills::emptySkill());
    EXPECT_EQ(first->previousSkillMode, BuiltinSkills::emptySkill());

    // A second unit from the same record leaves the event's battleUnits entry on the first unit,
    // while the side lists both and counts both as living.
    const Unit* second = w.build(record);
    EXPECT_EQ(w.world->event.battleUnits.at(record->id), first);
    ASSERT_EQ(w.side.units.size(), 2u);
    EXPECT_EQ(w.side.units[1], second);
    EXPECT_EQ(w.side.livingUnits, 2);
}

// Side 0 starts with circle colour 4 and life bar set 0, and side 1 with colour 3 and set 1. Each
// hit flash points back at its unit, with offsets 8 and 16, the negated left and top of ubTall's
// box.
TEST(UnitBuild, MembersStartWithTheColoursOfTheSide) {
    const struct {
        int32_t sideIndex;
        int32_t circleColour;
        int32_t lifeBarSet;
    } cases[] = {{0, 4, 0}, {1, 3, 1}};
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sideIndex);
        w.side.sideIndex = static_cast<uint8_t>(c.sideIndex);
        const Unit* unit = w.build(w.person("ubTall"));
        ASSERT_TRUE(unit->circleMark && unit->lifeBar && unit->minimapDot && unit->destinationMark);
        ASSERT_TRUE(unit->corpse && unit->ailmentIcon && unit->retreatSpeech && unit->headLabel);
        EXPECT_EQ(unit->circleMark->colourIndex, c.circleColour);
        EXPECT_EQ(unit->lifeBar->pictureSet, c.lifeBarSet);
        EXPECT_FALSE(unit->ailmentIcon->isShown());
        for (const auto& flash : unit->hitFlashes) {
            ASSERT_TRUE(flash);
            EXPECT_EQ(flash->unit, unit);
            EXPECT_EQ(flash->offsetX, 8);
            EXPECT_EQ(flash->offsetY, 16);
        }
    }
}

// A circle index other than kNoneValue is itself the colour. Without one, order mode 0 gives 6, or
// 0 when the troop is highlighted and 1 when the unit is also selected. Order mode 2 gives 7, or 2
// when highlighted or selected.
TEST(UnitBuild, CircleMarkColourFollowsSelectionTroopAndOrderMode) {
    const struct {
        bool player;
        int32_t index;
        int32_t orderMode;
        bool selected;
        bool highlighted;
        int32_t colour;
    } cases[] = {
        {true, 5, 0, false, false, 5},
        {true, kNoneValue, 0, false, false, 6},
        {true, kNoneValue, 0, false, true, 0},
        {true, kNoneValue, 0, true, true, 1},
        {true, kNoneValue, 2, false, false, 7},
        {true, kNoneValue, 2, false, true, 2},
        {true, kNoneValue, 2, true, false, 2},
        // A computer unit keeps the colour of its side.
        {false, 5, 0, true, false, 4},
    };
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " " << c.index << " " << c.orderMode);
        auto* troop = new Troop(nullptr, &w.side);
        troop->highlighted = c.highlighted;
        Unit* unit = new Unit(nullptr, w.world->data.get(), &w.world->event, nullptr, w.person("ubTall"),
                              &w.side, troop);
        unit->playerControlled = c.player;
        unit->orderMode = c.orderMode;
        unit->selected = c.selected;
        unit->updateCircleMark(c.index);
        EXPECT_EQ(unit->circleMark->colourIndex, c.colour);
        ASSERT_EQ(unit->circleShown, 1);
        ASSERT_FALSE(unit->links.empty());
        // 2.4 x 36 + 0.5 by 1.2 x 36 + 0.5: the circle's centre on the bottom edge.
        EXPECT_EQ(unit->links.front()->dx, (48 - 86) / 2);
        EXPECT_EQ(unit->links.front()->dy, 64 - 43 / 2);
    }
    // A dead unit hides its circle (circleShown 0) even when asked to update it.
    Unit* dead = w.build(w.person("ubTall"));
    dead->dead = 1;
    dead->updateCircleMark(kNoneValue);
    EXPECT_EQ(dead->circleShown, 0);
    // As at the end of a stage.
    ChildOwner::releaseAllLinks();
}

// addSkill with true inserts at the front and with false appends, even when the skill is already
// known. knownSkills keeps 2 entries for the three in skills, so the repeated ubOwn counts once
// there.
TEST(UnitBuild, AddedSkillsGoFirstOrLastEvenWhenKnown) {
    UnitBuildWorld w;
    UnitData* record = w.person("ubPlain");
    record->skills = {"ubOwn"};
    Unit* unit = w.build(record);
    GameData& data = *w.world->data;
    unit->addSkill(data.getSkill("ubSlash"), true);
    unit->addSkill(data.getSkill("ubOwn"), false);
    EXPECT_EQ(unitBuildSkillNames(*unit), "ubSlash, ubOwn, ubOwn");
    EXPECT_EQ(unit->usableSkills, unit->skills);
    EXPECT_EQ(unit->knownSkills.size(), 2u);
}

TEST(UnitBuild, TerrainFitnessReadsTheGroundUnderTheFoot) {
    const struct {
        const char* moveType;
        const char* ground;
        int32_t fitness;
    } cases[] = {
        {"ubWalk", "forest", 2},
        {"ubWalk", "swamp", 9},
        // No entry for the ground, or no movement type.
        {"ubWalk", "sand", 5},
        {"", "forest", 5},
    };
    UnitBuildWorld w;
    NewGameStage stage;
    stage.flat = true;
    stage.width = 2;
    stage.height = 1;
    stage.cells = std::make_unique<FieldData[]>(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveType << " " << c.ground);
        stage.cell(1, 0).attr = c.ground;
        UnitData* record = w.person("ubPlain");
        record->moveType = c.moveType;
        Unit* unit =
            new Unit(nullptr, w.world->data.get(), &w.world->event, &stage, record, &w.side, nullptr);
        // On the flat 2 × 1 stage a foot at x 40 reads cell (1, 0), the cell each case sets.
        // ubWalk's consti entry for that ground is the fitness; with no entry, or no movement
        // type, the fitness is 5.
        unit->footX = 40;
        unit->footY = 10;
        EXPECT_EQ(unit->terrainFitness(), c.fitness);
    }
}

// animCounter / 8 picks the step: 8 gives solW1, 16 gives solW0 and 24 gives solS2. Facings 4 and
// 6 are drawn mirrored, which swaps the u values of vertices 0 and 1. Traced shake: 104 & 7 = 0
// moves the quad 2 left, from −0.5 to −2.5. 100 & 7 = 4 moves it 2 right, to 1.5, at depth 2.
TEST(UnitBuild, QuadShowsTheFacingFrameShakenAndTinted) {
    const struct {
        int32_t facing;
        int32_t animCounter;
        int32_t hitTimer;
        bool escaping;
        int32_t reloadTimer;
        bool player;
        const char* picture;
        bool mirrored;
        float leftX;
        float depth;
        uint32_t colour;
    } cases[] = {
        {0, 0, 0, false, 0, false, "solN0", false, -0.5f, 0.0f, 0xFFFFFFFF},
        {2, 8, 0, false, 0, false, "solW1", false, -0.5f, 0.0f, 0xFFFFFFFF},
        {4, 24, 0, false, 0, false, "solS2", true, -0.5f, 0.0f, 0xFFFFFFFF},
        {6, 16, 0, false, 0, false, "solW0", true, -0.5f, 0.0f, 0xFFFFFFFF},
        // Before the first placement the facing is 8.
        {8, 0, 0, false, 0, false, "solN0", false, -0.5f, 0.0f, 0xFFFFFFFF},
        // The shake goes left while (timer & 7) < 4, else right and in front.
        {0, 0, 104, false, 0, false, "solN0", false, -2.5f, 0.0f, 0xFFFFFFFF},
        {0, 0, 100, false, 0, false, "solN0", false, 1.5f, 2.0f, 0xFFFFFFFF},
        {0, 0, 0, true, 0, false, "solN0", false, -0.5f, 0.0f, 0xFFA0A0FF},
        // Reloading shows only on the player's units and wins over escaping.
        {0, 0, 0, true, 3, true, "solN0", false, -0.5f, 0.0f, 0xFFFFD0A0},
        {0, 0, 0, false, 3, false, "solN0", false, -0.5f, 0.0f, 0xFFFFFFFF},
    };
    UnitBuildWorld w;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facing << " " << c.animCounter << " " << c.hitTimer);
        Unit* unit = w.build(w.person("ubPlain"));
        unit->facing = c.facing;
        unit->animCounter = c.animCounter;
        unit->hitTimer = c.hitTimer;
        unit->escaping = c.escaping;
        unit->reloadTimer = c.reloadTimer;
        unit->playerControlled = c.player;
        std::array<QuadVertex, 6> quad{};
        // buildQuad returns how many vertices it filled; a unit's picture uses all 6.
        ASSERT_EQ(unit->buildQuad(quad), 6);
        // The recording pictures number their names in the left coordinate.
        ImageUV shown{};
        shown.left = c.mirrored ? quad[1].u : quad[0].u;
        shown.width = 1;
        shown.height = 1;
        EXPECT_EQ(w.world->images.nameOf(shown), c.picture);
        EXPECT_EQ(c.mirrored ? quad[0].u : quad[1].u, 0.0f);
        EXPECT_FLOAT_EQ(quad[0].x, c.leftX);
        // The picture is 32 wide: vertex 5 sits 32 to the right of vertex 0.
        EXPECT_FLOAT_EQ(quad[5].x, c.leftX + 32.0f);
        EXPECT_FLOAT_EQ(quad[0].z, c.depth);
        EXPECT_EQ(quad[0].colour, c.colour);
        EXPECT_EQ(quad[3].u, quad[1].u);
    }
}

TEST(UnitBuild, LifeBarStepIsTheRatioOverFivePercentInDoubles) {
    // The ratio over 0.05 lands a hair under the whole step at 15, 30, 35, 60, 70 and 95 % of a
    // hundred (65 % lands a hair over).
    const struct {
        int32_t hp;
        int32_t maxHp;
        int32_t step;
    } cases[] = {
        {15, 100, 2},  {30, 100, 5},   {35, 100, 6},   {60, 100, 11}, {65, 100, 13}, {70, 100, 13},
        {95, 100, 18}, {20, 100, 4},   {50, 100, 10},  {100, 100, 20}, {99, 100, 19}, {1, 3, 6},
        {0, 100, 0},   {-5, 100, 0},   {150, 100, 20}, {5, 0, 0},      {5, -3, 0},    {INT32_MAX, 1, 20},
    };
    // Step is floor(hp / maxHp / 0.05), held in 0..20, and 0 when maxHp is 0 or less. Traced: 1/3
    // → 6.67 → 6, 99/100 → 19.8 → 19, 150/100 → 30 → 20, −5 → 0, and 15/100 → 2.999… → 2.
    for (const auto& c : cases)
        EXPECT_EQ(Unit::lifeBarStep(c.hp, c.maxHp), c.step) << c.hp << "/" << c.maxHp;
}

} // namespace

// Skill records: every key with its conversion and default, pictures, and icons.
#include "gamedata/GameDataTestUtil.h"

#include "base/Utility.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;
using gdtest::load;

// Every key is set, most of them to a value that differs from the default, and each field is
// checked after the conversion the loader applies.
TEST(SkillData, EveryKey) {
    // every inherits name and sortkey from base; its record name stays every, while getName gives
    // the inherited text.
    const auto w = load(R"(
skill base
{
	name = 全部
	sortkey = 7
}
skill every : base
{
	w = 32
	h = 48
	a = 128
	sound = s1, s2*2
	color = 255, 0, 0
	special = on
	talent = on
	attr = hp
	next = n1
	add = poi
	pair_next = pn
	collision = co
	afterdeath = ad
	mp = 12
	damage = 30
	damage_range_adjust = 5
	slide = 3
	slide_speed = 250
	slide_delay = 4
	shake = on
	cutin = c1*3, c1*5, c2
	speed = 350
	origin = on
	center = end
	start_degree = 90
	start_degree_type = 2
	start_degree_fix = 6
	start_random_degree = 180
	bom = on
	homing = on
	homing2 = 45
	hard = on
	hard2 = on
	onehit = on
	wait_time = 9
	send_target = on
	flash = 11
	far = on
	forward = on
	offset_on = on
	add_per = 0
	exp_per = 150
	slow_per = 40
	slow_time = 0
	delay = 13
	gun_delay = 14
	next_last = on
	next_first = on
	next_order = on
	next_interval = 15
	movetype = swing
	force_fire = off
	rush = 3
	rush_degree = 20
	rush_random_degree = 10
	rush_interval = -1
	random_space = 16
	random_space_min = 8
	offset = o1, o2
	func = missile
	allfunc = on
	str = magic_dext*120
	range = 400
	height = 17
	time = 18
	direct = on
	d360 = on
	rotate = 30
	d360_adj = 60
	resize_interval = 2
	resize_start = 3
	resize_w = 40
	resize_y = 50
	resize_a = 60
	resize_s = 70
	resize_w_max = 0
	resize_s_max = 300
	resize_x_min = 9
	resize_s_min = -50
	add2 = p1, p2
	next2 = q1
	anime = 40
	anime_interval = 0
	image = fire
	flash_anime = 2
	flash_image = spark
	yorozu = w*10, h*20
	ray = 1, 2, 3, 4
	force_ray = on
	troop_radian = on
	joint_skill = on
}
)");
    // Fields of different types are widened to double so that one table can check them all.
    const SkillData& s = *w->data->getSkill("every");
    struct Case {
        const char* key;
        double value;
        double expected;
    };
    // Per-hundred keys are read as fractions: speed 350 gives 3.5, slide_speed 250 gives 2.5,
    // exp_per 150 gives 1.5, slow_per 40 gives 0.4, resize_s 70 gives 0.7 and str magic_dext*120
    // gives a factor of 1.2; degree keys become radians; color 255, 0, 0 packs to 0xFF0000, and
    // ray 1, 2, 3, 4 packs to 0x01020304, one value per byte with the first value highest.
    const Case cases[] = {
        {"w", double(s.w), 32},
        {"h", double(s.h), 48},
        {"a", double(s.a), 128},
        {"color", double(s.color), 0xFF0000},
        {"special", double(s.special), 1},
        {"sortkey", double(s.sortkey), 7},
        {"mp", double(s.mp), 12},
        {"damage", double(s.damage), -3},
        {"damage_range_adjust", double(s.damageRangeAdjust), 5},
        {"slide", double(s.slide), 3},
        {"slide_speed", s.slideSpeed, 2.5},
        {"slide_delay", double(s.slideDelay), 4},
        {"shake", double(s.shake), 30},
        {"cutin", double(s.hasCutin), 1},
        {"speed", s.speed, 3.5},
        {"origin", double(s.origin), 1},
        {"center", double(s.center), 1},
        {"center end", double(s.centerAtEnd), 1},
        {"start_degree", s.startDegree, degreesToRadians(90)},
        {"start_degree_type", double(s.startDegreeType), 2},
        {"start_degree_fix", double(s.startDegreeFix), 6},
        {"start_random_degree", s.startRandomDegree, degreesToRadians(180)},
        {"bom", double(s.bom), 1},
        {"homing", double(s.homing), 360},
        {"homing2", s.homing2, degreesToRadians(45)},
        {"hard", double(s.hard), 4},
        {"hard2", double(s.hard2), 1},
        {"onehit", double(s.onehit), 1},
        {"wait_time", double(s.waitTime), 9},
        {"send_target", double(s.sendTarget), 1},
        {"flash", double(s.flash), 11},
        {"far", double(s.far), 1},
        {"forward", double(s.forward), 1},
        {"offset_on", double(s.offsetOn), 1},
        {"add_per", double(s.addPer), 100},
        {"exp_per", s.expPer, 1.5},
        {"slow_per", s.slowPer, 0.4},
        {"slow_time", double(s.slowTime), 1},
        {"delay", double(s.delay), 13},
        {"gun_delay", double(s.gunDelay), 14},
        {"next_last", double(s.nextLast), 1},
        {"next_first", double(s.nextFirst), 1},
        {"next_order", double(s.nextOrder), 1},
        {"next_interval", double(s.nextInterval), 15},
        {"arc", double(s.moveArc), 0},
        {"drop", double(s.moveDrop), 0},
        {"circle", double(s.moveCircle), 1},
        {"swing", double(s.moveSwing), 1},
        {"force_fire", double(s.forceFire), 0},
        {"rush", double(s.rush), 3},
        {"rush_degree", double(s.rushDegree), 20},
        {"rush_random_degree", double(s.rushRandomDegree), 10},
        {"rush_interval", double(s.rushInterval), 0},
        {"random_space", double(s.randomSpace), 16},
        {"random_space_min", double(s.randomSpaceMin), 8},
        {"func", double(s.func), SkillData::kMissile},
        {"allfunc", double(s.allfunc), 1},
        {"str kind", double(s.strKind), SkillData::kStrMagicDext},
        {"str factor", s.strFactor, 1.2},
        {"range", double(s.range), 400},
        {"check", double(s.check), 400},
        {"height", double(s.height), 17},
        {"time", double(s.time), 18},
        {"direct", double(s.direct), 0},
        {"d360", double(s.d360), 1},
        {"rotate", s.rotate, degreesToRadians(30)},
        {"d360_adj", s.d360Adj, degreesToRadians(60)},
        {"resize_interval", double(s.resizeInterval), 2},
        {"resize_start", double(s.resizeStart), 3},
        {"resize_x", double(s.resizeX), 40},
        {"resize_y", double(s.resizeY), 50},
        {"resize_a", double(s.resizeA), 60},
        {"resize_s", s.resizeS, 0.7},
        {"resize_x_max", double(s.resizeXMax), 1000},
        {"resize_y_max", double(s.resizeYMax), 1000},
        {"resize_a_max", double(s.resizeAMax), 255},
        {"resize_s_max", s.resizeSMax, 3.0},
        {"resize_x_min", double(s.resizeXMin), 9},
        {"resize_y_min", double(s.resizeYMin), 4},
        {"resize_a_min", double(s.resizeAMin), 0},
        {"resize_s_min", s.resizeSMin, -0.5},
        {"anime", double(s.anime), 32},
        {"anime_interval", double(s.animeInterval), 4},
        {"flash_anime", double(s.flashAnime), 2},
        {"ray", double(s.ray), 0x01020304},
        {"force_ray", double(s.forceRay), 1},
        {"troop_radian", double(s.troopRadian), 1},
        {"joint_skill", double(s.jointSkill), 1},
    };
    // Several zeros read as defaults: add_per 0 gives 100, slow_time 0 gives 1, anime_interval 0
    // gives 4 and resize_w_max 0 gives 1000; check takes the range, 400, when it is not set;
    // resize_w sets resizeX, movetype swing sets both moveSwing and moveCircle, and center end
    // sets both center flags.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, c.expected) << c.key;
    EXPECT_EQ(s.name, "every");
    EXPECT_EQ(s.getName(), "全部");
    // A count repeats a sound, so s2*2 stands for two entries.
    EXPECT_EQ(joined(s.sound), "s1, s2, s2");
    EXPECT_EQ(s.talent, "on");
    EXPECT_EQ(s.attr, "hp");
    // The single-name keys are joined into one string so they can be checked together.
    EXPECT_EQ(s.next + s.add + s.pairNext + s.collision + s.afterdeath, "n1poipncoad");
    EXPECT_EQ(s.offset, (std::set<std::string>{"o1", "o2"}));
    EXPECT_EQ(joined(s.add2), "p1, p2");
    EXPECT_EQ(joined(s.next2), "q1");
    // For cutin, the first count of a repeated name is kept, so c1 keeps 3, and a name without a
    // count maps to 0; yorozu keeps its counts by name.
    EXPECT_EQ(s.cutin, (std::map<std::string, int32_t>{{"c1", 3}, {"c2", 0}}));
    EXPECT_EQ(s.yorozu, (std::map<std::string, int32_t>{{"h", 20}, {"w", 10}}));
    // Each frame is named by the image with the frame index appended, from fire0 upward, for all
    // kMaxFrames slots.
    for (int k = 0; k < SkillData::kMaxFrames; ++k)
        EXPECT_EQ(w->images.nameOf(s.images[k]), "fire" + std::to_string(k));
    // flash_anime 2 with flash_image spark fills two flash frames and leaves the third empty.
    EXPECT_EQ(w->images.nameOf(s.flashImages[0]), "spark0");
    EXPECT_EQ(w->images.nameOf(s.flashImages[1]), "spark1");
    EXPECT_EQ(w->images.nameOf(s.flashImages[2]), "");
    EXPECT_EQ(s.targetLess, nullptr);
    // The record points back at the data that loaded it.
    EXPECT_EQ(s.gameData, w->data.get());
}

// Records with few keys or none show the defaults, and how zero or out-of-range values fall back
// to them.
TEST(SkillData, DefaultsAndEdgeValues) {
    const auto w = load(R"(
skill none
{
}
skill a0
{
	a = 0
	special = 3
	check = 0
	range = 50
}
skill a300
{
	a = 300
}
skill sword
{
	func = sword
	slow_per = 50
}
skill missile
{
	func = missile
	speed = 100
}
skill circle
{
	movetype = circle
	speed = 100
}
skill joint
{
	damage = 40
	joint_skill = on
}
skill twins
{
	resize_x = 0
	resize_w = 7
	resize_h_min = 0
	resize_y_min = 0
}
)");
    GameData& g = *w->data;
    const SkillData& none = *g.getSkill("none");
    // The defaults of a record given no keys: alpha 255, white color, rush interval 5 and the
    // other values checked below.
    EXPECT_EQ(none.a, 255);
    EXPECT_EQ(none.color, 0xFFFFFF);
    EXPECT_EQ(none.rushInterval, 5);
    EXPECT_EQ(none.slowTime, 1);
    EXPECT_EQ(none.addPer, 100);
    EXPECT_DOUBLE_EQ(none.slowPer, 1.0);
    EXPECT_EQ(none.animeInterval, 4);
    EXPECT_EQ(none.resizeXMax, 1000);
    EXPECT_EQ(none.resizeAMax, 255);
    EXPECT_DOUBLE_EQ(none.resizeSMax, 1000.0);
    EXPECT_DOUBLE_EQ(none.resizeSMin, -1000.0);
    EXPECT_TRUE(none.forceFire);
    // An alpha of 0 and an alpha of 300 both read as 255; special 3 and check 0 are kept as
    // written, so check does not take the range 50.
    EXPECT_EQ(g.getSkill("a0")->a, 255);
    EXPECT_EQ(g.getSkill("a300")->a, 255);
    EXPECT_EQ(g.getSkill("a0")->special, 3);
    EXPECT_EQ(g.getSkill("a0")->check, 0);
    // The sword keeps 1.0 despite its slow_per 50, while the missile, given no slow_per, takes
    // 0.75.
    EXPECT_DOUBLE_EQ(g.getSkill("sword")->slowPer, 1.0);
    EXPECT_DOUBLE_EQ(g.getSkill("missile")->slowPer, 0.75);
    EXPECT_TRUE(g.getSkill("missile")->forceFire);
    EXPECT_EQ(g.getSkill("joint")->damage, -3);
    // resize_w 7 fills resizeX after resize_x 0, and resize_y_min 0 keeps the default 4.
    EXPECT_EQ(g.getSkill("twins")->resizeX, 7);
    EXPECT_EQ(g.getSkill("twins")->resizeYMin, 4);

    // The empty name gives the one default record, which no map holds.
    SkillData* blank = g.getSkill("");
    // Repeated calls with the empty name return the same record.
    EXPECT_EQ(blank, g.getSkill(""));
    EXPECT_EQ(blank->a, 255);
    // That record's color and rush interval are 0, unlike the white and the 5 that a loaded record
    // without keys gets.
    EXPECT_EQ(blank->color, 0);
    EXPECT_EQ(blank->rushInterval, 0);
    EXPECT_FALSE(g.skills.count(""));
    // A name with no record also gives a record, with func 0.
    EXPECT_EQ(g.getSkill("missing")->func, 0);

    // The context's force_fire off and unit_slow_per 60 change the defaults of the records loaded
    // after it.
    const auto off = load(R"(
context
{
	force_fire = off
	unit_slow_per = 60
}
skill missile
{
	func = missile
	speed = 100
}
skill circle
{
	movetype = circle
	speed = 0
}
skill arc
{
	movetype = arc
	speed = 100
}
skill still
{
}
)");
    // With force_fire off, the missile and the circle with speed 0 do not force fire, while the
    // arc and a record with no keys still do; the missile's default slow_per becomes 0.6.
    EXPECT_FALSE(off->data->getSkill("missile")->forceFire);
    EXPECT_DOUBLE_EQ(off->data->getSkill("missile")->slowPer, 0.6);
    EXPECT_FALSE(off->data->getSkill("circle")->forceFire);
    EXPECT_TRUE(off->data->getSkill("arc")->forceFire);
    EXPECT_TRUE(off->data->getSkill("still")->forceFire);
}

// How image and anime fill the frame pictures, and how direct pictures fill the corner slots.
TEST(SkillData, Pictures) {
    const auto w = load(R"(
skill three
{
	anime = 3
	image = fire
}
skill arrow
{
	direct = on
	image = arrow
}
skill single
{
	image = rock
	flash_anime = 1
}
)");
    GameData& g = *w->data;
    const SkillData& three = *g.getSkill("three");
    // anime 3 fills frames fire0 to fire2 and leaves frame 3 empty; with no flash keys, the flash
    // frames copy the frames and flashAnime copies anime.
    EXPECT_EQ(w->images.nameOf(three.images[2]), "fire2");
    EXPECT_EQ(w->images.nameOf(three.images[3]), "");
    EXPECT_EQ(w->images.nameOf(three.flashImages[2]), "fire2");
    EXPECT_EQ(three.flashAnime, 3);
    const SkillData& arrow = *g.getSkill("arrow");
    // With direct on, the slots alternate between arrowN and arrowNW, and each pair of slots
    // shares one corner order.
    const char* const names[] = {"arrowN", "arrowNW", "arrowN", "arrowNW",
                                 "arrowN", "arrowNW", "arrowN", "arrowNW"};
    const uint16_t corners[] = {0, 0, 0x1302, 0x1302, 0x3210, 0x3210, 0x2031, 0x2031};
    for (int k = 0; k < SkillData::kCornerCodes; ++k) {
        EXPECT_EQ(w->images.nameOf(arrow.images[k]), names[k]);
        EXPECT_EQ(arrow.cornerOrder[k], corners[k]);
    }
    const SkillData& single = *g.getSkill("single");
    // Without anime, a single picture keeps its name with no index, and flash_anime 1 uses that
    // same picture.
    EXPECT_EQ(w->images.nameOf(single.images[0]), "rock");
    EXPECT_EQ(single.flashAnime, 1);
    EXPECT_EQ(w->images.nameOf(single.flashImages[0]), "rock");
}

// getIconBitmap builds an icon from layers and records them under a key in the test images.
TEST(SkillData, IconLayers) {
    const auto w = load(R"(
skill plain
{
	icon = sword*0, glow*128
}
skill everything
{
	allfunc = on
	special = on
	icon = bow
}
skill aura
{
	func = status
	allfunc = on
}
skill extra
{
}
skillset pack
{
	member = plain
	back = back.png
}
unit captain
{
	skill = plain
	leader_skill = everything*1
}
)");
    GameData& g = *w->data;
    // captain has plain as a skill and everything as a leader skill.
    const UnitData* captain = g.createPerson("captain", false, false);
    g.getSkill("plain")->getIconBitmap(captain);
    g.getSkill("everything")->getIconBitmap(captain);
    g.getSkill("aura")->getIconBitmap(nullptr);
    g.getSkill("extra")->getIconBitmap(captain);
    g.getSkill("plain")->getIconBitmap(nullptr);
    // plain's layers are its two icons and the skillset's back picture, with alphas 0, 128 and 0;
    // everything gets the leader and special layers, aura the leader and all layers, and extra,
    // which captain does not have, the add layer; each of the last three ends in an empty name.
    const auto& layers = w->images.composedLayers;
    EXPECT_EQ(joined(layers.at("plain")), "sword, glow, back.png");
    EXPECT_EQ(w->images.composedAlphas.at("plain"), (std::vector<int32_t>{0, 128, 0}));
    EXPECT_EQ(joined(layers.at("@ld@everything")), "_leader.png, bow, @special.png, ");
    EXPECT_EQ(joined(layers.at("@ld@aura")), "_leader.png, _all.png, ");
    EXPECT_EQ(joined(layers.at("@add@extra")), "_add.png, ");
    // The second call for plain, made without a unit, adds no key, which leaves four keys in all.
    EXPECT_EQ(layers.size(), 4u);
}

} // namespace

// The event commands end to end at 1024 x 768, headless, in a small scenario beside the bundled one:
// one "world" event runs every scene, sound, map, diplomacy and world command, then saves. The
// pictures show the scene at its steps; the save holds what the commands changed; the save loaded
// back keeps the no-zone mode.
#include "e2e/RunGame.h"

#include "base/Globals.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Six powers: the played one, a rival that takes a fifth power in and changes master, one of one
// spot that falls when the spot goes, one that is made to fall, and one without spots. Two zones
// split the map, so that only the no-zone mode joins them.
const std::string kEventCommandsRecords = R"(
context {
 power_order = test
 zone0 = s_a, s_b
 zone1 = s_c, s_d, s_e, s_f, s_g
}
skill sk_a {
 func = status
 attr = training
 time = 10
}
skill sk_b {
 func = status
 attr = training
 time = 5
}
class c_knight {
 hp = 100
 exp = 10
 exp_mul = 100
}
class c_mage {
 hp = 60
 exp = 10
}
unit u_sold {
 class = c_knight
}
unit u_lord {
 name = ロード
 class = c_knight
 talent = on
 member = u_sold, u_sold
}
unit u_heir {
 name = ヘイル
 class = c_knight
 talent = on
 level = 1
 loyal = 60
 merits = 30
}
unit u_gone {
 name = ゴーン
 class = c_knight
 talent = on
}
unit u_wand {
 name = ワンド
 class = c_knight
 talent = on
}
unit u_rival {
 name = ライバル
 class = c_knight
}
unit u_rival2 {
 name = ライバル二世
 class = c_knight
 talent = on
 flag = green
 skill = sk_a
}
unit u_third {
 name = サード
 class = c_knight
}
unit u_fourth {
 name = フォース
 class = c_knight
}
unit u_fifth {
 name = フィフス
 class = c_knight
}
power p_one {
 name = 一の国
 master = u_lord
 flag = blue
 money = 100
 merce = u_sold
 staff = u_gone
 member = s_a, s_b
}
power p_two {
 name = 二の国
 master = u_rival
 flag = red
 money = 300
 member = s_c
}
power p_three {
 name = 三の国
 master = u_third
 member = s_d
}
power p_four {
 name = 四の国
 master = u_fourth
 member = s_f
}
power p_five {
 name = 五の国
 master = u_fifth
 money = 50
 member = s_g
}
spot s_a {
 name = 一の城
 x = 200
 y = 200
 image = castle
 member = u_lord
}
spot s_b {
 name = 一の砦
 x = 450
 y = 200
 image = fort
 member = u_heir, u_gone, u_wand
}
spot s_c {
 name = 二の町
 x = 700
 y = 200
 image = town
 member = u_rival, u_rival2
}
spot s_d {
 name = 三の町
 x = 700
 y = 420
 image = town
 member = u_third
}
spot s_e {
 name = 中立の村
 x = 450
 y = 420
 image = town
}
spot s_f {
 name = 四の村
 x = 200
 y = 420
 image = town
 member = u_fourth
}
spot s_g {
 name = 五の村
 x = 880
 y = 320
 image = town
 member = u_fifth
}
)";

// The world event: laid out at every start; the scene's steps and the world's changes once, each
// step held by a wait long enough for its picture; then the save, then the ending.
const std::string kEventCommandsWorld = R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_a) addSpot(s_b) addSpot(s_c) addSpot(s_d) addSpot(s_e) addSpot(s_f) addSpot(s_g)
  addPower(p_one) addPower(p_two) addPower(p_three) addPower(p_four) addPower(p_five)
  changePlayer(u_lord)
  setGameClear()
 }
 showSpot(s_a) showSpot(s_b) showSpot(s_c) showSpot(s_d) showSpot(s_e) showSpot(s_f) showSpot(s_g)
 if (done == 0) {
  set(done, 1)
  wait(30)
  set(step, 1)
  showImage(ev_mark.png, -50, -50, 3)
  showChara(soldier, 100, 560, 32, 32)
  linkSpot(s_a, s_b)
  linkEscape(s_e, s_b)
  showSpotMark(p_three, -1)
  wait(30)
  set(step, 2)
  showChara(soldier, 300, 600)
  reverseChara(soldier)
  wait(30)
  set(step, 3)
  shake(60, 16)
  wait(30)
  set(step, 4)
  wait(50)
  set(step, 5)
  fadeout()
  wait(60)
  set(step, 6)
  fadein()
  wait(40)
  set(step, 7)
  setbcg(ev_back.png)
  wait(40)
  set(step, 8)
  chgbcg()
  hideImage(ev_mark.png)
  hideChara(soldier)
  hideLink(s_b, s_e)
  hideSpot(s_g)
  hideSpotMark()
  zoom(100)
  scroll(s_c) scroll2(700, 420) backScroll() locate(u_lord) locate(512, 384)
  playBGM(world1) playBGM(fanfare, once) stopBGM() volume(80) loopBGM(world1, 5, world2)
  playWorld() playBattle() setWorldMusic() resetWorldMusic() playBGM() playSE(decide1)
  stext(イベント命令の試験)
  pb1() pb2() pb3() ppl1() reloadMenu()
  set(step, 9)
  setVar(trio, p_one) addVar(trio, p_two) addVar(trio, p_five) addVar(trio, p_none)
  setVar(pair, p_one) addVar(pair, p_three)
  setLeague(p_one, p_two, 5)
  setLeague(@trio, -1)
  resetLeague(p_two, p_five)
  setTruce(p_one, p_two, -1)
  setTruce(@pair, 4)
  resetTruce(p_two, p_one)
  addDiplo(p_one, p_two, 500)
  setDiplo(@pair, 30)
  addDiplo(@pair, -5)
  setCommon(p_one, p_two, 3)
  setCommon(p_five, p_two, 2)
  resetCommon(p_five)
  unionPower(p_two, p_five)
  changePowerName(p_two, 新二の国)
  changePowerFlag(p_two, red)
  changePowerFix(p_two, home)
  changeMaster(u_rival, u_rival2, flag)
  erasePowerMerce(p_one)
  addPowerMerce(p_one, u_sold, u_heir)
  erasePowerStaff(p_one)
  addPowerStaff(p_one, u_heir, u_wand)
  setMoney(p_one, 500)
  addMoney(p_one, 250)
  addMoney(p_two, 2147483647)
  setMoney(u_heir, 40)
  addMoney(u_heir, 2)
  changeSpotImage(s_b, town)
  addGain(s_a, 5)
  setGain(s_b, 40)
  addCastle(s_a, 7)
  setCastle(s_b, 30)
  changeMap(s_a, m_field)
  setDungeon(s_a, off)
  setDungeon(s_b, on)
  addUnit(u_sold, s_e)
  addUnit(u_sold, u_lord)
  addUnit(u_wand, p_one)
  eraseUnit(u_gone)
  roamUnit(u_heir)
  addUnit(u_heir, s_b)
  eraseUnit2(s_a, u_sold)
  addLoyal(u_heir, -500)
  addMerits(u_heir, -50)
  levelup(u_heir, 3)
  setLevel(u_rival2, 20)
  changeClass(u_heir, c_mage)
  addSkill(u_heir, sk_a)
  addSkill2(u_heir, sk_b)
  eraseSkill(u_rival2)
  eraseTroop(u_heir)
  resetZone()
  removeSpot(s_d)
  erasePower(p_four)
  set(step, 10)
  save()
  doGameEnding()
 }
}
)";

// Marker colours of the fixture's pictures: the picture laid over the scene and the background.
constexpr uint32_t kEventMarkColour = 0xFF00FF;
constexpr uint32_t kEventBackColour = 0x00C060;

std::string eventCommandsPicture(int width, int height, uint32_t colour) {
    plat::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, 0xFF000000u | colour);
    const std::vector<uint8_t> png = plat::encodePng(picture);
    return std::string(png.begin(), png.end());
}

// The frames of the pictures, each in the middle of the step it shows; the fire of the mark burns
// for a few frames only, so it is looked for in several.
constexpr int kEventShotBefore = 30;
constexpr int kEventShotFire[] = {50, 53, 56, 59, 62};
constexpr int kEventShotScene = 75;
constexpr int kEventShotMoved = 112;
constexpr int kEventShotShaking = 155;
constexpr int kEventShotShaken = 200;
constexpr int kEventShotBlack = 255;
constexpr int kEventShotBackground = 365;
constexpr int kEventShotHidden = 420;

// One run for every test: the screen text closes with a click, the battle caption with clicks
// beyond the map's lower left corner, where no spot stands.
struct EventCommandsRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;

    EventCommandsRun() {
        work.write("data/mine/image/ev_mark.png", eventCommandsPicture(64, 48, kEventMarkColour));
        work.write("data/mine/image/ev_back.png", eventCommandsPicture(32, 32, kEventBackColour));
        std::string input = "450 click left 512 360\n";
        for (int frame = 500; frame < 1000; frame += 40)
            input += std::to_string(frame) + " click left 30 740\n";
        std::vector<std::string> shots;
        for (int frame : {kEventShotBefore, kEventShotScene, kEventShotMoved, kEventShotShaking,
                          kEventShotShaken, kEventShotBlack, kEventShotBackground, kEventShotHidden})
            shots.insert(shots.end(),
                         {"--screenshot", std::to_string(frame) + ":shot" + std::to_string(frame) + ".png"});
        for (int frame : kEventShotFire)
            shots.insert(shots.end(),
                         {"--screenshot", std::to_string(frame) + ":shot" + std::to_string(frame) + ".png"});
        dump = e2e::runWorldEvent(work, kEventCommandsRecords + kEventCommandsWorld, input, 1100, r, shots);
    }

    plat::Bitmap shot(int frame) const {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/shot" + std::to_string(frame) + ".png", picture, error))
            << frame << ": " << error;
        return picture;
    }
    std::string field(const std::string& record, const std::string& name) const {
        return e2e::dumpRecordField(e2e::dumpRecord(dump, record), name);
    }
    // The variable's line in the dump: its text and number.
    std::string variable(const std::string& name) const {
        const std::string key = "\n  \"" + name + "\" = ";
        const size_t at = dump.find(key);
        return at == std::string::npos
                   ? std::string()
                   : dump.substr(at + key.size(), dump.find('\n', at + 1) - at - key.size());
    }
};

const EventCommandsRun& eventCommandsRun() {
    static const EventCommandsRun run;
    return run;
}

uint32_t eventRgb(const plat::Bitmap& shot, int x, int y) {
    return shot.pixel(x, y) & 0xFFFFFF;
}

// Pixels of the box that differ between two pictures.
int eventChanged(const plat::Bitmap& a, const plat::Bitmap& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += eventRgb(a, x, y) != eventRgb(b, x, y);
    return n;
}

int eventCount(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(eventRgb(shot, x, y));
    return n;
}

bool eventLit(uint32_t p) {
    return p != 0;
}
bool eventWhite(uint32_t p) {
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
}
bool eventMark(uint32_t p) {
    return p == kEventMarkColour;
}
bool eventBack(uint32_t p) {
    return p == kEventBackColour;
}

TEST(EventCommandsRun, TheSceneShowsEachStepOfTheWorldEvent) {
    const EventCommandsRun& run = eventCommandsRun();
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    // Debug mode: a command the dispatch did not know, or one that failed, would have said so.
    EXPECT_EQ(run.r.err.find("message:"), std::string::npos) << run.r.err;
    const plat::Bitmap before = run.shot(kEventShotBefore);
    const plat::Bitmap scene = run.shot(kEventShotScene);

    // The picture at (-50, -50): its top-left corner at the screen's centre, nothing of it left or
    // above; over the map, not on it, so that the shake leaves it where it is.
    EXPECT_EQ(eventCount(scene, 512, 384, 576, 432, eventMark), 64 * 48);
    EXPECT_EQ(eventCount(scene, 500, 372, 512, 444, eventMark), 0);
    EXPECT_EQ(eventCount(scene, 500, 372, 588, 384, eventMark), 0);
    EXPECT_EQ(eventCount(before, 512, 384, 576, 432, eventMark), 0);
    EXPECT_EQ(eventCount(run.shot(kEventShotShaking), 512, 384, 576, 432, eventMark), 64 * 48);

    // The sprite at its top-left corner (100, 560), then moved to (300, 600): it leaves the first
    // place as it was before and shows at the second.
    const plat::Bitmap moved = run.shot(kEventShotMoved);
    EXPECT_GT(eventChanged(before, scene, 100, 560, 132, 592), 100);
    EXPECT_EQ(eventChanged(before, moved, 100, 560, 132, 592), 0);
    EXPECT_GT(eventChanged(before, moved, 300, 600, 332, 632), 100);
    EXPECT_EQ(eventChanged(before, scene, 300, 600, 332, 632), 0);

    // The shake moves the map and the sprite on it, and leaves them as they were once it is over.
    const plat::Bitmap shaking = run.shot(kEventShotShaking);
    const plat::Bitmap shaken = run.shot(kEventShotShaken);
    EXPECT_GT(eventChanged(moved, shaking, 300, 600, 332, 632), 100);
    EXPECT_GT(eventChanged(moved, shaking, 180, 400, 220, 440), 50) << "the village of s_f";
    EXPECT_EQ(eventChanged(moved, shaken, 300, 600, 332, 632), 0);
    EXPECT_EQ(eventChanged(moved, shaken, 180, 400, 220, 440), 0);

    // The fire of showSpotMark(p_three, -1) over the power's town, for a few frames.
    int fire = 0;
    for (int frame : kEventShotFire)
        fire = std::max(fire, eventCount(run.shot(frame), 650, 370, 750, 470, eventWhite));
    EXPECT_GT(fire, 200);
    EXPECT_LT(eventCount(before, 650, 370, 750, 470, eventWhite), 100);

    // The route from s_a to s_b along y 200 and the escape route from s_b down to s_e along x 450.
    EXPECT_GT(eventCount(scene, 240, 196, 420, 204, eventLit), 300);
    EXPECT_EQ(eventCount(before, 240, 196, 420, 204, eventLit), 0);
    EXPECT_GT(eventCount(scene, 446, 240, 454, 380, eventLit), 40);
    EXPECT_EQ(eventCount(before, 446, 240, 454, 380, eventLit), 0);

    // The held fade: all black until the fade-in, the main menu too.
    EXPECT_EQ(eventCount(run.shot(kEventShotBlack), 0, 0, 1024, 768, eventLit), 0);

    // The background picture stretched over the whole map, under the spots.
    const plat::Bitmap background = run.shot(kEventShotBackground);
    EXPECT_EQ(eventCount(background, 0, 0, 600, 150, eventBack), 600 * 150);
    EXPECT_EQ(eventCount(scene, 0, 0, 600, 150, eventBack), 0);

    // After the hides the sprite and the escape route are gone; the route stays.
    const plat::Bitmap hidden = run.shot(kEventShotHidden);
    EXPECT_EQ(eventChanged(before, hidden, 300, 600, 332, 632), 0);
    EXPECT_GT(eventCount(scene, 446, 230, 454, 244, eventLit), 10);
    EXPECT_EQ(eventCount(hidden, 446, 230, 454, 244, eventLit), 0);
    EXPECT_GT(eventCount(hidden, 240, 196, 420, 204, eventLit), 300);
}

TEST(EventCommandsRun, TheSaveHoldsWhatTheWorldCommandsChanged) {
    const EventCommandsRun& run = eventCommandsRun();
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    ASSERT_FALSE(run.dump.empty()) << run.r.err;
    EXPECT_EQ(run.variable("step"), "\"\", 10");
    EXPECT_EQ(e2e::dumpNumber(run.dump, "[turn]", "turn"), 0) << run.dump;

    // Diplomacy at turn 0: pair and list forms, -1 without end, the resets at the turn, the
    // friendship held to 0..100, the common front and its reset.
    const struct {
        const char* name;
        const char* line;
    } variables[] = {
        {"@leg_p_onep_two", "\"\", -1"},
        {"@leg_p_fivep_one", "\"\", -1"},
        {"@leg_p_fivep_two", "\"\", 0"},
        {"@trc_p_onep_two", "\"\", -1"},
        {"@trc_p_twop_one", "\"\", 0"},
        {"@trc_p_onep_three", "\"\", 4"},
        {"@trc_p_threep_one", "\"\", 4"},
        {"@frd_p_onep_two", "\"\", 100"},
        {"@frd_p_onep_three", "\"\", 25"},
        {"@com_p_one", "\"p_two\", 3"},
        {"@com_p_five", ""},
        {"@dun_disable_s_a", "\"\", 1"},
        {"@dun_disable_s_b", "\"\", 0"},
        {"@mode_nozone", "\"\", 1"},
    };
    for (const auto& v : variables)
        EXPECT_EQ(run.variable(v.name), v.line) << v.name << "\n" << run.dump;

    // The powers: the union, the new name, flag from the new master, fix, master; money held to
    // the int32 range; merce and staff lists replaced.
    const struct {
        const char* record;
        const char* field;
        const char8_t* value;
    } fields[] = {
        {"p_two", "spots", u8"[\"s_c\", \"s_g\"]"},
        {"p_two", "money", u8"2147483647"},
        {"p_two", "nameKey", u8"\"新二の国\""},
        {"p_two", "flagImage", u8"\"green\""},
        {"p_two", "fix", u8"2"},
        {"p_two", "master", u8"\"u_rival2\""},
        {"p_five", "spots", u8"[]"},
        {"u_fifth", "isMaster", u8"0"},
        {"u_rival", "isMaster", u8"0"},
        {"u_rival2", "isMaster", u8"1"},
        {"u_rival2", "level", u8"20"},
        {"u_rival2", "skills", u8"[]"},
        {"p_one", "money", u8"750"},
        {"p_one", "merce", u8"[\"u_sold\", \"u_heir\"]"},
        {"p_one", "staff", u8"[\"u_heir\", \"u_wand\"]"},
        {"p_one", "playerControlled", u8"1"},
        // The spots' values.
        {"s_a", "gain", u8"5"},
        {"s_a", "castle", u8"7"},
        {"s_a", "mapName", u8"\"m_field\""},
        {"s_b", "gain", u8"40"},
        {"s_b", "castle", u8"30"},
        {"s_b", "spotImage", u8"\"town\""},
        // The persons: a hired generic unit in the village, the wanderer at the capital, the heir
        // back in the fort after roaming, its values held to their bounds, its class and skills.
        {"s_e", "members", u8"[\"u_sold+2\"]"},
        {"s_a", "members", u8"[\"u_lord\", \"u_wand\"]"},
        {"u_lord", "troopMembers", u8"[]"},
        {"s_b", "members", u8"[\"u_heir\"]"},
        {"u_heir", "loyal", u8"0"},
        {"u_heir", "merits", u8"0"},
        {"u_heir", "money", u8"42"},
        {"u_heir", "level", u8"4"},
        {"u_heir", "className", u8"\"c_mage\""},
        {"u_heir", "skills", u8"[\"sk_b\", \"sk_a\"]"},
        {"u_heir", "addedSkills", u8"[\"sk_a\"]"},
        {"u_heir", "addedFrontSkills", u8"[\"sk_b\"]"},
        // The fall of the power of the removed spot, and of the erased power: no spots, inactive,
        // their masters roaming where they stood.
        {"p_three", "active", u8"0"},
        {"p_three", "spots", u8"[]"},
        {"u_third", "locationSpot", u8"\"s_d\""},
        {"p_four", "active", u8"0"},
        {"p_four", "spots", u8"[]"},
        {"u_fourth", "locationSpot", u8"\"s_f\""},
        {"s_d", "members", u8"[]"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(run.field(f.record, f.field), e2e::utf8(f.value)) << f.record << " " << f.field << "\n"
                                                                    << run.dump;
    EXPECT_TRUE(e2e::dumpRecord(run.dump, "u_gone").empty()) << run.dump;

    // The falls were told in order, then the ending.
    const std::string told = e2e::utf8(u8"dialog: 三の国が滅亡しました [確認]\n");
    const size_t third = run.r.err.find(told);
    const size_t fourth = run.r.err.find(e2e::utf8(u8"dialog: 四の国が滅亡しました [確認]\n"));
    ASSERT_NE(third, std::string::npos) << run.r.err;
    ASSERT_NE(fourth, std::string::npos) << run.r.err;
    EXPECT_LT(third, fourth);
    EXPECT_NE(
        run.r.err.find(e2e::utf8(u8"dialog: 三の国のマスターが失われた為\\n全ての領地は消滅します [確認]\n")),
        std::string::npos)
        << run.r.err;
    EXPECT_NE(run.r.err.find(e2e::utf8(u8"dialog: 一の国は敵対勢力を全て倒しました！ [確認]\n"), fourth),
              std::string::npos)
        << run.r.err;
}

// The save loaded back into a world of the same scripts: the no-zone mode is on again, although
// the scripts split the map into two zones.
TEST(EventCommandsRun, TheNoZoneModeSurvivesTheSaveAndALoad) {
    const EventCommandsRun& run = eventCommandsRun();
    ASSERT_FALSE(run.dump.empty()) << run.r.err;
    const std::string savedFolder = scenarioFolderHost;
    const bool savedZonesOff = zonesOff;
    auto world = gdtest::load(kEventCommandsRecords + kEventCommandsWorld, "mine");
    GameData& data = *world->data;
    data.loadScenarioZones();
    EXPECT_FALSE(zonesOff);
    EXPECT_FALSE(data.isSameZone("s_a", "s_c"));
    scenarioFolderHost = run.work.path() + "/data/mine";
    EXPECT_NO_THROW(data.loadGame("auto.sav"));
    scenarioFolderHost = savedFolder;
    EXPECT_EQ(data.getVariable("@mode_nozone").value, 1);
    EXPECT_TRUE(zonesOff);
    EXPECT_TRUE(data.isSameZone("s_a", "s_c"));
    zonesOff = savedZonesOff;
}

// The bundled second scenario watched from the title: its opening darkens, puts the banners'
// picture up in the middle and brightens, the two powers ally against the wolves and the marshal
// hires guards; by the third turn the mill village has become a fort.
TEST(EventCommandsRun, TheBundledEasternMarchesUseTheCommands) {
    e2e::TempDir work;
    // Easy; the prologue's text; the second scenario; the selection notice; a double click
    // beside the spots watches; 決定.
    const e2e::BundledRun run =
        e2e::playBundled(work,
                         "20 move 512 481\n30 click left 512 481\n120 click left 512 350\n180 move 334 321\n"
                         "185 click left 334 321\n260 click left 512 404\n300 dblclick 600 650\n"
                         "360 click left 462 451\n",
                         1500, {.shots = {470, 600}, .maps = false});
    const e2e::RunResult& r = run.r;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(run.autoSave.empty()) << r.err;
    const std::string& dump = run.autoSave;

    const std::string opening = e2e::utf8(u8"msg: 狼の群れが谷を下りてきた。いまは石と剣を争う時ではない\n");
    const std::string grown = e2e::utf8(u8"msg: 里の守りが整った。これで狼も氏族も恐れるに足りぬ\n");
    ASSERT_NE(r.err.find(opening), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(grown, r.err.find(opening)), std::string::npos) << r.err;

    // The banners' picture of 800 x 600 in the middle of the screen over the map, gone later.
    ASSERT_TRUE(run.shotErrors.empty()) << run.shotErrors;
    const plat::Bitmap &shotOpening = run.shots.at(470), &shotMap = run.shots.at(600);
    EXPECT_GT(eventChanged(shotOpening, shotMap, 112, 84, 912, 584), 800 * 500 * 9 / 10);
    EXPECT_EQ(eventChanged(shotOpening, shotMap, 0, 0, 100, 500), 0);

    // The alliance of three turns from turn 0, the hired guards, the mill's new picture.
    EXPECT_NE(dump.find("\n  \"@leg_p_cragholtp_eastmarch\" = \"\", 3\n"), std::string::npos) << dump;
    EXPECT_FALSE(e2e::dumpRecord(dump, "c_guard").empty()) << dump;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(dump, "s_millbrook"), "spotImage"), "\"fort\"") << dump;
}

} // namespace

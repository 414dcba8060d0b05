// A raised banner played as a player plays it, headless at 1024 x 768, by the mouse. The bundled
// scenario from the title: EASY, 辺境の七王国, the roamer ヒルド chosen off the selection map's
// spots, the opening story answered, the hero menu's 旗上げ and 決定: she alone stands on the field
// under the player at the ownerless old watchtower, wins it, and plays on as her own power, whose
// main menu opens in its phase. A small world where the banner's spot has beasts: the hero and his
// two followers against the beasts, won; the power's turn ended through the turn window, and the
// world at peace ends with the power's ending.
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Screen points at 1024 x 768: the hero menu's 旗上げ and a question's 決定.
const char* const kBannerRaise = "912 701";
const char* const kBannerYes = "462 408";

std::string bannerClick(int frame, const char* point) {
    return std::to_string(frame) + " move " + point + "\n" + std::to_string(frame + 5) + " click left " +
           point + "\n";
}

// The battle's opening caption and the end captions clicked away, X making every own unit automatic.
std::string bannerBattleClicks(int from, int to) {
    std::string out;
    for (int frame = from; frame < to; frame += 50) {
        out += std::to_string(frame) + " click left 512 300\n";
        if (frame == from)
            out += std::to_string(frame + 40) + " key X\n";
    }
    return out;
}

// The army lines of the trace, in order.
std::vector<std::string> bannerArmies(const std::string& err) {
    std::vector<std::string> lines;
    for (size_t at = err.find("army: "); at != std::string::npos; at = err.find("army: ", at + 1))
        lines.push_back(err.substr(at, err.find('\n', at) - at));
    return lines;
}

// Where the line was traced at or after from; npos when it was not.
size_t bannerAt(const std::string& err, const char8_t* line, size_t from = 0) {
    return from == std::string::npos ? from : err.find(e2e::utf8(line), from);
}

plat::Bitmap bannerShot(const e2e::TempDir& work, const std::string& name) {
    plat::Bitmap picture;
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << name << ": " << error;
    return picture;
}

// Pixels drawn white in a box: a caption's letters.
int bannerWhite(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

// From the title to the world map with ヒルド, her opening story answered (as the dungeon run does).
const char* const kBannerToTheWorld =
    "20 move 512 481\n30 click left 512 481\n"
    "120 click left 512 350\n180 move 334 273\n185 click left 334 273\n260 click left 512 404\n"
    "280 move 600 600\n300 click left 600 600\n360 move 172 234\n365 click left 172 234\n"
    "420 click left 462 451\n"
    "720 click left 512 650\n800 click left 512 650\n880 click left 512 650\n960 click left 512 650\n"
    "1040 click left 512 650\n1120 click left 512 360\n1300 move 512 262\n1305 click left 512 262\n"
    "1400 click left 512 650\n1480 click left 512 650\n1560 click left 512 650\n"
    "1640 move 462 408\n1645 click left 462 408\n1720 move 512 438\n1725 click left 512 438\n";

TEST(BannerRun, ARoamersBannerFromTheTitleFoundsHerPowerAtTheWatchtower) {
    e2e::TempDir work;
    fs::create_directories(fs::path(work.path()) / "data");
    for (const char* folder : {"a_default", "a_system"})
        fs::copy(fs::path(MARCHLANDS_DATA_DIR) / folder, fs::path(work.path()) / "data" / folder,
                 fs::copy_options::recursive);
    work.write("input.txt", std::string(kBannerToTheWorld) + bannerClick(2100, kBannerRaise) +
                                bannerClick(2200, kBannerYes) + bannerBattleClicks(2500, 3050));
    const e2e::RunResult r =
        e2e::runGame(work.path(), {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames",
                                   "4500", "--screenshot", "2450:battle.png", "--screenshot",
                                   "4400:power.png", "s", "1024", "768"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Her banner, asked and answered, leads into the battle at the tower.
    const size_t menu = bannerAt(r.err, u8"heromenu: ヒルド 放浪中 浪人 400\n");
    const size_t asked = bannerAt(r.err, u8"dialog: この地で旗上げしますか？ [決定|取消]\n", menu);
    const size_t battle = bannerAt(r.err, u8"stage: 2\n", asked);
    ASSERT_NE(battle, std::string::npos) << r.err;
    // On the field she alone fights for the player: no warden of the scripts' army and no captain
    // of a power (ヴァルド, レン); nobody holds the tower, only the map's own placements stand there.
    const std::vector<std::string> armies = bannerArmies(r.err.substr(battle));
    ASSERT_FALSE(armies.empty()) << r.err;
    EXPECT_EQ(armies[0], e2e::utf8(u8"army: player 0: ヒルド"));
    for (size_t i = 1; i < armies.size(); ++i) {
        EXPECT_EQ(armies[i].rfind("army: computer 1:", 0), 0u) << armies[i];
        for (const char8_t* stranger : {u8"ヴァルド", u8"レン", u8"セラ"})
            EXPECT_EQ(armies[i].find(e2e::utf8(stranger)), std::string::npos) << armies[i];
    }
    // Won, and the world map comes back without her hero menu: she plays her power now.
    const size_t won = bannerAt(r.err, u8"caption: 戦闘終了\n", battle);
    const size_t back = bannerAt(r.err, u8"stage: 1\n", won);
    ASSERT_NE(back, std::string::npos) << r.err;
    EXPECT_EQ(bannerAt(r.err, u8"heromenu:", back), std::string::npos) << r.err;

    // The battle's save: her power holds the tower under the player, with a flag of its own, and its
    // phase (the fourth power's, after the three of the scenario) is running.
    const e2e::RunResult dump = e2e::runSavedump(work.path(), {"data/a_default/auto.sav"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::vector<std::string> power = e2e::dumpRecord(dump.out, "u_hild@np");
    ASSERT_FALSE(power.empty()) << dump.out.substr(0, 400);
    EXPECT_EQ(e2e::dumpRecordField(power, "playerControlled"), "1");
    EXPECT_EQ(e2e::dumpRecordField(power, "master"), "\"u_hild\"");
    EXPECT_EQ(e2e::dumpRecordField(power, "spots"), "[\"s_oldwatch\"]");
    EXPECT_NE(e2e::dumpRecordField(power, "flagImage"), "\"\"");
    const std::vector<std::string> hild = e2e::dumpRecord(dump.out, "u_hild");
    EXPECT_EQ(e2e::dumpRecordField(hild, "isMaster"), "1");
    EXPECT_EQ(e2e::dumpRecordField(hild, "locationSpot"), "\"\"");

    // The battle picture: the field, not the world map; the power's phase: the main menu at the
    // bottom right.
    EXPECT_GT(e2e::litPixels(bannerShot(work, "battle.png"), 0, 0, 1024, 600), 1024 * 600 * 9 / 10);
    EXPECT_GT(e2e::litPixels(bannerShot(work, "power.png"), 640, 600, 1000, 750), 360 * 150 * 9 / 10);
}

// A file of the copied bundled scripts with each replacement made once, bytes for bytes.
void bannerEdit(const std::string& path, const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string bytes = e2e::readFile(path);
    for (const auto& [from, to] : edits) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << path << ": " << from;
        bytes.replace(at, from.size(), to);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// 辺境の七王国 with アッシュフォード砦 left to nobody, two soldiers holding it and ヴァルド among them
// (a played roamer walks nowhere, so the fort comes to him).
void fortToNobody(const std::string& data) {
    bannerEdit(data + "/a_default/script/20_power_spot.dat",
               {{"member = s_bellmoor, s_ashford", "member = s_bellmoor"},
                {"member = u_brann, soldier*3, ranger, u_vald", "member = soldier*2, u_vald"}});
}

// From the title ヴァルド chosen in the list of neutral persons; 放浪 and 決定, 行動終了; in the next
// turn 旗上げ and 決定 at the fort, by frame 3505.
std::string valdsBanner() {
    std::string input = kBannerToTheWorld;
    // His row in the neutral persons' list is the second, not ヒルド's first.
    const std::string hild = "360 move 172 234\n365 click left 172 234\n";
    input.replace(input.find(hild), hild.size(), "360 move 172 274\n365 click left 172 274\n");
    // His picture beside the menu fades once the pointer has rested on it.
    input += "2250 move 912 701\n2320 click left 912 701\n" + bannerClick(2400, kBannerYes) +
             "2480 key Return\n" + "2550 move 792 701\n2600 click left 792 701\n" +
             bannerClick(2660, kBannerYes);
    for (int frame = 2760; frame < 3300; frame += 60)
        input += std::to_string(frame) + " key Return\n";
    return input + "3350 move 912 701\n3420 click left 912 701\n" + bannerClick(3500, kBannerYes);
}

// A battle's captions clicked away and its notices closed by Enter, X and Z at its start making every
// own unit automatic at the fastest speed.
void bannerFight(std::string& input, int from, int to) {
    for (int frame = from; frame < to; frame += 50) {
        input += std::to_string(frame) + " click left 512 300\n";
        input += frame == from
                     ? std::to_string(frame + 40) + " key X\n" + std::to_string(frame + 45) + " key Z\n"
                     : std::to_string(frame + 25) + " key Return\n";
    }
}

// The fort left to nobody; ヴァルド, whose unit says "actor = on", chosen at the title, raises his
// banner there. His troop alone fights the fort's soldiers, wins, raises his named power with its
// notice, and the game goes on as that power with the main menu.
TEST(BannerRun, ValdChosenAtTheTitleRaisesHisPowerAtAnOwnerlessFort) {
    std::string input = valdsBanner();
    bannerFight(input, 3800, 5900);
    e2e::TempDir work;
    const e2e::BundledRun run =
        e2e::playBundled(work, input, 6100, {.shots = {3600, 6000}, .prepare = fortToNobody});
    ASSERT_FALSE(run.data.empty());
    const std::string& err = run.r.err;
    ASSERT_EQ(run.r.exitCode, 0) << err;

    // Played alone, roaming from his fort, then his banner there in the next turn.
    const size_t roamed = bannerAt(err, u8"dialog: ヴァルドは放浪しました [確認]\n");
    const size_t turnEnd = bannerAt(err, u8"dialog: プレイヤーのターンを終了します [決定|取消]\n", roamed);
    const size_t asked = bannerAt(err, u8"dialog: この地で旗上げしますか？ [決定|取消]\n", turnEnd);
    const size_t battle = bannerAt(err, u8"stage: 2\n", asked);
    ASSERT_NE(battle, std::string::npos) << err;
    // His troop alone, under the player, against the fort's holders; no power's captain.
    EXPECT_EQ(bannerArmies(err.substr(battle)),
              (std::vector<std::string>{e2e::utf8(u8"army: player 0: ヴァルド セラ 槍兵 槍兵"),
                                        e2e::utf8(u8"army: computer 1: 兵士 兵士")}))
        << err;
    // Won: his power raised, announced, shown on the world map.
    const size_t raised =
        bannerAt(err, u8"notice: ヴァルドがアッシュフォード砦に新勢力を興しました\n", battle);
    const size_t won = bannerAt(err, u8"caption: （ヴァルドの勝利）\n", raised);
    const size_t back = bannerAt(err, u8"stage: 1\n", won);
    EXPECT_NE(bannerAt(err, u8"dialog: ヴァルドがアッシュフォード砦に新勢力を興しました [確認]\n", back),
              std::string::npos)
        << err;
    EXPECT_EQ(bannerAt(err, u8"heromenu:", back), std::string::npos) << err;

    // The save: his power holds the fort under the player; he is its master, played, and its actor.
    const std::vector<std::string> power = e2e::dumpRecord(run.autoSave, "u_vald@np");
    ASSERT_FALSE(power.empty()) << run.autoSave.substr(0, 400);
    EXPECT_EQ(e2e::dumpRecordField(power, "playerControlled"), "1");
    EXPECT_EQ(e2e::dumpRecordField(power, "master"), "\"u_vald\"");
    EXPECT_EQ(e2e::dumpRecordField(power, "spots"), "[\"s_ashford\"]");
    const std::vector<std::string> vald = e2e::dumpRecord(run.autoSave, "u_vald");
    EXPECT_EQ(e2e::dumpRecordField(vald, "isMaster"), "1");
    EXPECT_EQ(e2e::dumpRecordField(vald, "isPlayerPerson"), "1");

    // The battle's opening caption ("第1回戦闘", "ヴァルド　ｖｓ　アッシュフォード砦") in white over the
    // field; the power's main menu at the bottom right.
    EXPECT_GT(bannerWhite(run.shot(3600), 170, 360, 860, 410), 300);
    EXPECT_GT(e2e::litPixels(run.shot(6000), 640, 600, 1000, 750), 360 * 150 * 9 / 10);
}

// ヴァルド's power, raised at the fort as above, falls in its first turn: its turn ended, 虚ろの公国
// comes with twenty companies against his fort (in this copied world), his troop, made automatic,
// is beaten and the fort, his one spot, is taken. The bundled scripts have the master of a player's
// fallen power fall with it: he dies and the game is over. With that line taken out of the scripts
// the power's fall gives its master the game's own fate: he goes to the wild and is played alone
// again; in his next turn he raises a second banner at the fort, now the duchy's (which raises
// freely here), and stands on its field alone.
TEST(BannerRun, ValdsPowerFallenHeDiesByTheScriptsOrRoamsAndRaisesASecondBanner) {
    // The first battle, then the envoy's question taken and the power's turn ended by 終了 and 決定;
    // the duchy's raid and the notices of the fall.
    std::string input = valdsBanner();
    bannerFight(input, 3800, 5900);
    input += "6100 key Return\n" + bannerClick(6200, "969 719") + bannerClick(6260, kBannerYes);
    bannerFight(input, 6400, 8900);
    // His second banner, in turn 3.
    input += "9000 move 912 701\n9070 click left 912 701\n" + bannerClick(9150, kBannerYes);
    bannerFight(input, 9400, 9800);
    const struct {
        const char* name;
        bool scriptsErase;
    } cases[] = {{"the bundled scripts", true}, {"no erasure by the scripts", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto strongNeighbour = [&c](const std::string& data) {
            fortToNobody(data);
            bannerEdit(data + "/a_default/script/20_power_spot.dat",
                       {{"\tmaster = u_morvane\n", "\tmaster = u_morvane\n\tfree_raise = on\n"}});
            bannerEdit(data + "/a_default/script/62_war.dat",
                       {{"\tset(atk_min, 5)\n\tset(atk_max, 6)\n\t// EASY",
                         "\tset(atk_min, 1)\n\tset(atk_max, 1)\n\t// EASY"},
                        {"\tif (getMode() == 0) {\n\t\tset(def_min, 6)\n\t\tset(def_max, 8)",
                         "\tif (getMode() == 0) {\n\t\tset(def_min, 20)\n\t\tset(def_max, 20)"}});
            if (!c.scriptsErase)
                bannerEdit(
                    data + "/a_default/script/62_war.dat",
                    {{"\t\t\tstoreMasterOfPower(@war_holder, war_lord)\n\t\t\teraseUnit(@war_lord)\n", ""}});
        };
        e2e::TempDir work;
        const e2e::BundledRun run =
            e2e::playBundled(work, input, 9800, {.shots = {9380}, .prepare = strongNeighbour});
        ASSERT_FALSE(run.data.empty());
        const std::string& err = run.r.err;
        ASSERT_EQ(run.r.exitCode, 0) << err;

        // Raised, then beaten at his own fort: the power falls.
        const size_t raised =
            bannerAt(err, u8"dialog: ヴァルドがアッシュフォード砦に新勢力を興しました [確認]\n");
        const size_t beaten = bannerAt(err, u8"caption: （ヴァルドの敗北）\n", raised);
        const size_t lost = bannerAt(
            err, u8"dialog: ヴァルドのマスターが失われた為\\n全ての領地は消滅します [確認]\n", beaten);
        const size_t fallen = bannerAt(err, u8"dialog: ヴァルドが滅亡しました [確認]\n", lost);
        ASSERT_NE(fallen, std::string::npos) << err;
        if (c.scriptsErase) {
            EXPECT_NE(bannerAt(err,
                               u8"dialog: プレイヤーの担当ユニットが死亡しました\\nゲームオーバーです "
                               u8"[確認]\nstage: 0\n",
                               fallen),
                      std::string::npos)
                << err;
            EXPECT_EQ(bannerAt(err, u8"野に下りました", beaten), std::string::npos) << err;
            continue;
        }
        // He goes to the wild between the two notices and is played alone, roaming, in the next turn.
        EXPECT_NE(bannerAt(err, u8"dialog: ヴァルドは野に下りました [確認]\n", lost), std::string::npos)
            << err;
        EXPECT_LT(bannerAt(err, u8"dialog: ヴァルドは野に下りました [確認]\n", lost), fallen) << err;
        EXPECT_EQ(bannerAt(err, u8"ゲームオーバー"), std::string::npos) << err;
        const size_t roams = bannerAt(err, u8"heromenu: ヴァルド 放浪中 浪人 200\n", fallen);
        // His second banner: he alone, under the player, against the fort's new garrison.
        const size_t asked = bannerAt(err, u8"dialog: この地で旗上げしますか？ [決定|取消]\n", roams);
        const size_t battle = bannerAt(err, u8"stage: 2\n", asked);
        ASSERT_NE(battle, std::string::npos) << err;
        const std::vector<std::string> armies = bannerArmies(err.substr(battle));
        ASSERT_EQ(armies.size(), 2u) << err;
        EXPECT_EQ(armies[0], e2e::utf8(u8"army: player 0: ヴァルド"));
        EXPECT_EQ(armies[1].rfind("army: computer 1:", 0), 0u) << armies[1];
        // The second banner's opening caption ("第4回戦闘", "ヴァルド　ｖｓ　虚ろの公国") in white over the
        // field.
        EXPECT_GT(bannerWhite(run.shot(9380), 170, 360, 860, 410), 300);
    }
}

// The hero roams at the wild spot, which two beasts hold; his two followers roam with him. The far
// power's town is linked to nothing, so a world of the two is at peace. The battle ends when a side
// is gone.
const std::string kBannerWorld = R"(
skill bw_blade {
 func = sword
 str = attack*100
 range = 40
}
field grass {
 image = grass
 color = 60, 140, 60
}
class bw_foot {
 name = 歩兵
 image = soldier
 hp = 300
 attack = 40
 defense = 20
 speed = 10
 move = 300
 skill = bw_blade
}
class bw_bow {
 name = 弓兵
 image = archer
 hp = 200
 attack = 30
 defense = 10
 speed = 10
 move = 300
 skill = bw_blade
}
class bw_beast {
 name = 野獣
 image = lord
 hp = 20
 attack = 2
 defense = 1
 speed = 10
 move = 300
 skill = bw_blade
}
power p_far {
 name = 遠国
 master = u_far
 member = s_far
}
unit u_far {
 name = ファー
 class = bw_foot
}
unit u_hero {
 name = ヒーロー
 class = bw_foot
 talent = on
}
spot s_wild {
 name = 荒れ野
 x = 200
 y = 200
 image = castle
 member = u_hero
}
spot s_far {
 name = 遠い町
 x = 700
 y = 200
 image = castle
 member = u_far
}
event fight {
 battleEvent(fight_rules)
}
event fight_rules {
 if (isDefDead()) {
  endBattle(0)
 }
 if (isAtkDead()) {
  endBattle(1)
 }
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wild) addSpot(s_far)
  addPower(p_far)
  roamUnit(u_hero)
  addUnit(bw_foot, u_hero) addUnit(bw_bow, u_hero)
  addUnit(bw_beast, s_wild) addUnit(bw_beast, s_wild)
  changePlayer(u_hero)
 }
 showSpot(s_wild) showSpot(s_far)
}
)";

TEST(BannerRun, TheHeroAndHisFollowersTakeTheBeastsSpotAndHisPowerEndsTheWar) {
    e2e::TempDir work;
    work.write("data/mine/stage/test1.map", battletest::grassMapBytes(30));
    // The roaming notice closed by Enter; 旗上げ, 決定, the battle; in the power's phase the turn window and
    // 決定 of its question, then the ending's notices.
    std::string input = "80 key Return\n" + bannerClick(100, kBannerRaise) + bannerClick(140, kBannerYes) +
                        bannerBattleClicks(400, 1400);
    input += bannerClick(1600, "960 16") + bannerClick(1650, kBannerYes);
    for (int frame = 1750; frame < 2300; frame += 60)
        input += std::to_string(frame) + " key Return\n";
    e2e::RunResult r;
    e2e::runWorldEvent(work, kBannerWorld, input, 2400, r, {"--screenshot", "420:field.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const size_t battle = bannerAt(r.err, u8"dialog: この地で旗上げしますか？ [決定|取消]\nstage: 2\n");
    ASSERT_NE(battle, std::string::npos) << r.err;
    // The hero and his followers under the player; the spot's two beasts against them; nobody else.
    EXPECT_EQ(bannerArmies(r.err.substr(battle)),
              (std::vector<std::string>{e2e::utf8(u8"army: player 0: ヒーロー 歩兵 弓兵"),
                                        e2e::utf8(u8"army: computer 1: 野獣 野獣")}))
        << r.err;
    // Won; his power plays its phase, its turn is ended, and at the turn's end the world is at peace:
    // the power's ending, not a person's.
    const size_t won = bannerAt(r.err, u8"caption: 戦闘終了\n", battle);
    const size_t ended = bannerAt(r.err, u8"dialog: プレイヤーのターンを終了します [決定|取消]\n", won);
    const size_t ending = bannerAt(r.err, u8"dialog: ヒーローは敵対勢力を全て倒しました！ [確認]\n", ended);
    EXPECT_NE(
        bannerAt(r.err, u8"dialog: ヒーローは大陸の覇者として歴史に名を残しました！！ [確認]\n", ending),
        std::string::npos)
        << r.err;
    EXPECT_EQ(bannerAt(r.err, u8"浪人の身分のまま"), std::string::npos) << r.err;

    // On the field the hero's troop and the beasts stand apart, both lit over the grass.
    EXPECT_GT(e2e::litPixels(bannerShot(work, "field.png"), 0, 0, 1024, 600), 1024 * 600 * 9 / 10);
}

// A person played alone in a world of one power, which borders nobody and so is at peace: the
// person ends its first turn with the hero menu's 行動終了, and at the turn's end the war is over.
// A roamer stands at a spot of nobody's, linked to nothing, where no power offers it service.
std::string bannerEndingWorld(const std::string& hero, const std::string& opening, bool wild) {
    return R"(
class bw_foot {
 name = 歩兵
 image = soldier
}
power p_home {
 name = 西の国
 master = u_lord
 member = s_keep
}
unit u_lord {
 name = ロード
 class = bw_foot
}
unit u_hero {
 name = ヒーロー
 class = bw_foot
 talent = on
)" + hero + R"(
}
spot s_keep {
 name = 西の砦
 x = 200
 y = 200
 image = castle
 member = u_lord)" +
           (wild ? "" : ", u_hero") + R"(
}
spot s_wild {
 name = 荒れ野
 x = 600
 y = 200
 image = castle
)" + (wild ? " member = u_hero\n" : "") +
           R"(}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_keep) addSpot(s_wild)
  addPower(p_home)
  )" + opening +
           R"(
  changePlayer(u_hero)
 }
 showSpot(s_keep) showSpot(s_wild)
}
)";
}

TEST(BannerRun, APersonPlayedAloneReachesItsEndingWhenTheWarEnds) {
    const struct {
        const char* name;
        const char* hero;
        const char* opening;
        bool wild;
        std::vector<const char8_t*> lines;
    } cases[] = {
        {"still roaming",
         "",
         "roamUnit(u_hero)",
         true,
         {u8"dialog: 大陸の戦乱が終わりました [確認]\n",
          u8"dialog: ヒーローは浪人の身分のまま終わり、\\n世に聞こえる事なく歴史の中に姿を消しました "
          u8"[確認]\n"}},
        {"a nameless retainer",
         "",
         "",
         false,
         {u8"dialog: 主家の西の国が大陸を制覇しました [確認]\n",
          u8"dialog: "
          u8"しかし、ヒーローは\\n西の国の名も無き家臣のまま終り、\\n世に聞こえる事なく歴史の中に姿を消しまし"
          u8"た [確認]\n"}},
        {"a loyal retainer",
         " loyal = u_lord*90\n",
         "",
         false,
         {u8"dialog: 主家の西の国が大陸を制覇しました [確認]\n",
          u8"dialog: ヒーローは西の国の忠臣として\\n大陸の歴史に名を残しました！ [確認]\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir work;
        // The turn start's notices closed by Enter; 行動終了 and 決定; Enter for the ending's notices.
        std::string input =
            "60 key Return\n90 key Return\n" + bannerClick(120, "792 701") + bannerClick(170, kBannerYes);
        for (int frame = 300; frame < 1200; frame += 60)
            input += std::to_string(frame) + " key Return\n";
        e2e::RunResult r;
        e2e::runWorldEvent(work, bannerEndingWorld(c.hero, c.opening, c.wild), input, 1300, r);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        size_t at = bannerAt(r.err, u8"dialog: プレイヤーのターンを終了します [決定|取消]\n");
        for (const char8_t* line : c.lines) {
            at = bannerAt(r.err, line, at);
            ASSERT_NE(at, std::string::npos) << e2e::utf8(line) << r.err;
        }
    }
}

} // namespace

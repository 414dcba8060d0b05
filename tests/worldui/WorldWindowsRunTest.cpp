// The bundled world played as a newcomer plays it, headless at 1024 x 768 on easy, with the king's
// power: every world-map window it opens reads well (its text colours against the skin under its
// text) and hides what lies behind it, and the money the main menu shows is the power's treasury,
// spent by hiring and training on the first turn.
#include "e2e/RunGame.h"

#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The title's easy button; the prologue's text; the first scenario; the selection notice's 確認;
// Bellmoor's flag and the power window's button; 決定; the opening story's messages, screen text,
// choice, question and notice. The main menu of the first turn stands from about frame 1100.
const std::string kToFirstTurn = "20 move 512 481\n30 click left 512 481\n120 click left 512 350\n"
                                 "180 move 334 273\n185 click left 334 273\n260 click left 512 404\n"
                                 "280 move 120 340\n300 click left 120 340\n340 move 600 541\n"
                                 "345 click left 600 541\n400 click left 462 451\n440 click left 512 650\n"
                                 "480 click left 512 650\n520 click left 512 650\n560 click left 512 650\n"
                                 "600 click left 512 650\n700 click left 512 360\n760 move 512 262\n"
                                 "765 click left 512 262\n820 click left 512 650\n860 click left 512 650\n"
                                 "920 move 462 408\n925 click left 462 408\n1000 move 512 438\n"
                                 "1005 click left 512 438\n";

// Then 契約 (refused with its notice) and the notice's 確認; 雇用 and 編成; a left click on a member
// of the first troop (its status); 保存.
const std::string kWindowsInput = kToFirstTurn +
                                  "1160 move 850 719\n1165 click left 850 719\n1205 move 512 404\n"
                                  "1210 click left 512 404\n1240 move 790 719\n1245 click left 790 719\n"
                                  "1315 move 730 719\n1320 click left 730 719\n1375 move 175 205\n"
                                  "1380 click left 175 205\n1455 move 910 719\n1460 click left 910 719\n";

// Copies the built bundled folders into work's "data"; with a plain background, the world map's
// picture becomes one flat colour.
std::string copyBundled(const e2e::TempDir& work, const uint32_t* plainBackground) {
    const fs::path data = fs::path(work.path()) / "data";
    fs::create_directories(data);
    for (const char* folder : {"a_default", "a_system"})
        fs::copy(fs::path(MARCHLANDS_DATA_DIR) / folder, data / folder, fs::copy_options::recursive);
    if (plainBackground) {
        plat::Bitmap b(1024, 768);
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                b.setPixel(x, y, *plainBackground | 0xFF000000u);
        const std::vector<uint8_t> png = plat::encodePng(b);
        work.write("data/a_default/image/worldmap.jpg", std::string(png.begin(), png.end()));
    }
    return data.string();
}

double channelLinear(uint32_t c) {
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// Relative luminance of a 0xRRGGBB colour.
double luminance(uint32_t rgb) {
    return 0.2126 * channelLinear((rgb >> 16) & 0xFF) + 0.7152 * channelLinear((rgb >> 8) & 0xFF) +
           0.0722 * channelLinear(rgb & 0xFF);
}

double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The median of each channel over the rectangle, as 0xRRGGBB.
uint32_t medianColour(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        std::vector<uint8_t> values;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                values.push_back(static_cast<uint8_t>((shot.pixel(x, y) >> shift) & 0xFF));
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        out |= uint32_t{values[values.size() / 2]} << shift;
    }
    return out;
}

// Every world-map window the first turn opens: the frame of its screenshot, the text area where it
// stands then, and each text colour it draws there.
struct WindowShot {
    const char* window;
    int frame;
    int x0, y0, x1, y1;
    std::vector<uint32_t> colours;
};

const WindowShot kWindowShots[] = {
    {"message", 450, 110, 555, 770, 755, {0xFFFFFF, 0xFFFF00}},
    {"name label", 930, 795, 522, 900, 545, {0xFFFFFF}},
    {"dialog with a face", 930, 460, 315, 680, 420, {0xFFFFFF, 0xFFFF00}},
    {"main menu", 1150, 640, 660, 1000, 700, {0xFFFF00, 0xFF8080, 0xC8C8FF, 0xFFC8C8, 0xFFFFFF}},
    {"refusal notice", 1200, 350, 345, 680, 385, {0xFFFFFF}},
    {"formation", 1370, 80, 340, 495, 610, {0xFFFFFF, 0xFFFF00, 0x00FFFF}},
    {"hiring", 1370, 590, 190, 805, 510, {0xFFFF00, 0xFFFFFF, 0xFFA0A0}},
    {"status", 1440, 815, 110, 1010, 290,
     {0xFFFFFF, 0x00FFFF, 0xFFFF00, 0x00FF00, 0xE0FFE0, 0xFFE0E0, 0xE0E0FF, 0xFFC800, 0xC8FFFF}},
    {"help", 1525, 12, 12, 110, 58, {0xFFFFFF}},
    {"save", 1525, 305, 222, 700, 245, {0xFFFF00, 0xC8C8FF, 0xFFFFFF}},
};

void runWindows(const e2e::TempDir& work, const uint32_t* plainBackground, e2e::RunResult& r) {
    copyBundled(work, plainBackground);
    work.write("input.txt", kWindowsInput);
    std::vector<std::string> args = {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames", "1530"};
    std::vector<int> frames;
    for (const WindowShot& w : kWindowShots)
        if (std::find(frames.begin(), frames.end(), w.frame) == frames.end())
            frames.push_back(w.frame);
    for (int f : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":s" + std::to_string(f) + ".png");
    }
    for (const char* word : {"s", "1024", "768"})
        args.push_back(word);
    r = e2e::runGame(work.path(), args);
}

plat::Bitmap shotOf(const e2e::TempDir& work, int frame) {
    plat::Bitmap b;
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(work.path() + "/s" + std::to_string(frame) + ".png", b, error)) << error;
    return b;
}

// Each window's text colours stand out from the skin under its text by 4.5:1 or more, and the
// same run over a white world map shows the text areas pixel for pixel alike: nothing behind a
// window shows through it.
TEST(BundledWorldRun, EveryWorldWindowReadsWellAndHidesWhatIsBehindIt) {
    e2e::TempDir plain, white;
    e2e::RunResult r, rw;
    const uint32_t kWhite = 0xFFFFFF;
    runWindows(plain, nullptr, r);
    runWindows(white, &kWhite, rw);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(rw.exitCode, 0) << rw.err;
    // The windows were there to be photographed.
    for (const std::string& traced : {e2e::utf8(u8"dialog: 一傭兵の身分なのでまだ出来ません"),
                                      e2e::utf8(u8"merce: 傭兵の雇用"), std::string("chara: ")})
        EXPECT_NE(r.err.find(traced), std::string::npos) << traced << "\n" << r.err;
    for (const WindowShot& w : kWindowShots) {
        const plat::Bitmap shot = shotOf(plain, w.frame), other = shotOf(white, w.frame);
        ASSERT_EQ(shot.width(), 1024);
        ASSERT_EQ(other.width(), 1024);
        const uint32_t skin = medianColour(shot, w.x0, w.y0, w.x1, w.y1);
        for (uint32_t colour : w.colours)
            EXPECT_GE(contrast(colour, skin), 4.5)
                << w.window << ": text " << std::hex << colour << " on skin " << skin;
        int differing = 0;
        for (int y = w.y0; y < w.y1; ++y)
            for (int x = w.x0; x < w.x1; ++x)
                differing += (shot.pixel(x, y) & 0xFFFFFF) != (other.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differing, 0) << w.window << ": the world map shows through";
    }
}

// A number after "  NAME = " in the save dump's record, or -1.
int64_t recordNumber(const std::string& dump, const std::string& id, const std::string& name) {
    const std::string value = e2e::dumpRecordField(e2e::dumpRecord(dump, id), name);
    return value.empty() ? -1 : std::stoll(value);
}

// The value of a script variable in the save dump ("NAME" = "TEXT", NUMBER), or -1.
int64_t variableNumber(const std::string& dump, const std::string& name) {
    const std::string head = "  \"" + name + "\" = \"";
    const size_t at = dump.find(head);
    if (at == std::string::npos)
        return -1;
    const size_t comma = dump.find("\", ", at + head.size());
    return comma == std::string::npos ? -1 : std::stoll(dump.substr(comma + 3));
}

// On the first turn the main menu shows the king's treasury: 雇用 hires a spearman for his price,
// a left click on a level label in 編成 trains that member for the class's training price; after
// the turn ends, the next turn's money is the treasury again, the salaries and the income counted.
TEST(BundledWorldRun, TheFirstTurnHiresAndTrainsWithThePowersTreasury) {
    e2e::TempDir work;
    const fs::path data = copyBundled(work, nullptr);
    // 雇用 and 編成; the first entry hired with a left click; the third member's level label
    // trained with a left click; the turn window and 決定 end the turn. Then a neighbour's gift is
    // declined with 取消 (so that the treasury takes nothing else) and the notices are confirmed.
    std::string input = kToFirstTurn +
                        "1160 move 790 719\n1165 click left 790 719\n1240 move 730 719\n"
                        "1245 click left 730 719\n1300 move 555 233\n1305 click left 555 233\n"
                        "1340 move 223 249\n1345 click left 223 249\n1400 move 960 16\n"
                        "1405 click left 960 16\n1450 move 462 408\n1455 click left 462 408\n";
    for (int frame = 1600; frame <= 1800; frame += 50)
        input += std::to_string(frame - 3) + " move 562 408\n" + std::to_string(frame) + " click left 562 408\n" +
                 std::to_string(frame + 22) + " move 512 412\n" + std::to_string(frame + 25) +
                 " click left 512 412\n";
    // The swamp duchy's raid at the turn's end: its caption, the fast speed, then the battle's pages
    // and end captions until the king's troops have beaten it off.
    input += "2250 move 512 300\n2255 click left 512 300\n2305 key Z\n";
    for (int frame = 2345; frame < 3500; frame += 40)
        input += std::to_string(frame - 5) + " move 512 700\n" + std::to_string(frame) + " click left 512 700\n" +
                 std::to_string(frame + 20) + " key Return\n";
    work.write("input.txt", input);
    const e2e::RunResult r = e2e::runGame(work.path(), {"--data", "data", "--seed", "3", "--input", "input.txt",
                                                        "--frames", "3700", "s", "1024", "768"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("hire: m_spearman joins "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"１レベル上昇の必要金額は 20 です")), std::string::npos) << r.err;
    const std::string salariesHead = e2e::utf8(u8"dialog: 各人材に合計");
    const size_t salariesAt = r.err.find(salariesHead);
    ASSERT_NE(salariesAt, std::string::npos) << r.err;
    const int64_t salaries = std::stoll(r.err.substr(salariesAt + salariesHead.size()));

    const std::string save = (data / "a_default" / "auto.sav").string();
    const std::string dump = e2e::runSavedump(work.path(), {save}).out;
    ASSERT_FALSE(dump.empty());
    // The save of the second turn's start.
    ASSERT_EQ(e2e::dumpNumber(dump, "[turn]", "turn"), 1) << dump;
    const int64_t treasury = recordNumber(dump, "p_ardent", "money");
    EXPECT_EQ(variableNumber(dump, "money"), treasury) << dump;
    // The income at the default gain_per of 200: twice the gain of the king's two spots.
    const int64_t income = 2 * (recordNumber(dump, "s_bellmoor", "gain") + recordNumber(dump, "s_ashford", "gain"));
    // The raid's reward, paid for the raiders the king's troops struck down (none without a battle).
    const long reward = std::max(e2e::battleRewardCaption(r.err), 0L);
    EXPECT_EQ(treasury, 3000 - 60 - 20 - salaries + income + reward) << dump;

    // The turn's training raised the plain soldiers, archers and knights a level or so each, and
    // each level made them stronger: none of them jumped to the level cap with a recruit's values.
    const std::map<std::string, int64_t> baseHp = {{"soldier", 40}, {"ranger", 40}, {"knight", 60}};
    int grown = 0;
    std::istringstream lines(dump);
    std::string line, className;
    int64_t level = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("  className = \"", 0) == 0)
            className = line.substr(15, line.size() - 16);
        else if (line.rfind("  level = ", 0) == 0)
            level = std::stoll(line.substr(10));
        else if (line.rfind("  hp = ", 0) == 0 && baseHp.count(className)) {
            EXPECT_LT(level, 60) << className << "\n" << dump;
            grown += level > 1 && std::stoll(line.substr(7)) > baseHp.at(className);
            className.clear();
        }
    }
    EXPECT_GT(grown, 0) << dump;
}

} // namespace

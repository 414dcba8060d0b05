// The bundled battle photographed mid-fight, headless: one run with the bundled pictures beside one
// whose skill and weapon pictures are painted in flat marker colours. With one seed the two runs play
// the same battle frame by frame, so their screenshots differ only where such a picture is drawn: the
// marker tells which picture lies there, and the bundled run must show that picture's own colours.
#include "e2e/RunGame.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kShotsSeed = 3;
constexpr int kShotsFrames = 1970;
constexpr int kShotsFirst = 136;
constexpr int kShotsStep = 24;
constexpr int kShotsWidth = 1600;
constexpr int kShotsHeight = 1200;
// Texels at least this opaque are painted: the faint glow around a picture stays as it is.
constexpr uint32_t kShotsSolid = 160;

// The bundled world's battle without its story: the armies the bundled event sets, two powers, the
// player's king, and a world held so that no turn end closes the menu.
const char* const kShotsWorld = R"(
event world
{
	if (laid == 0) {
		set(laid, 1)
		addSpot(s_bellmoor) addSpot(s_greyfen) addSpot(s_runcamp)
		addPower(p_ardent) addPower(p_hollow)
		changePlayer(u_aldric)
		setGameClear()
		set(money, 1000)
		set(region, 5)
		set(region_tick, 2)
		setud(atk_power, p_ardent)
		setud(def_power, p_hollow)
		setud(atk_army, wardens)
		set(atk_min, 5)
		set(atk_max, 6)
		setud(def_army, raiders)
		set(def_min, 6)
		set(def_max, 8)
		set(battle_limit, 300)
	}
	showSpot(s_bellmoor) showSpot(s_greyfen)
}
)";

// Tamsin's bowmen join on the player's side.
const char* const kShotsCamp = R"(
spot s_runcamp
{
	name = 野営地
	x = 200
	y = 400
	image = fort
	member = u_tamsin
}
)";

// The raiders bring two shamans, so that heals and summons come early and often.
const char* const kShotsRaidersLine = "raiders = c_pikeman, c_bowman, c_shaman, c_pikeman";
const char* const kShotsTwoShamans = "raiders = c_shaman, c_bowman, c_shaman, c_pikeman";

enum ShotsEffect { kSummonShot, kHealShot, kArrowShot, kSwingShot, kBreakShot, kShotsEffectCount };

struct ShotsLook {
    const char* what;
    std::vector<std::string> pictures;
    uint32_t marker; // RGB
    // The bundled picture's own colours, as they show over the battlefield.
    std::function<bool(int r, int g, int b)> own;
};

const std::vector<ShotsLook>& shotsLooks() {
    static const std::vector<ShotsLook> looks = {
        {"a summon flash",
         {"summon0", "summon1", "summon2", "summon3"},
         0xFF00FF,
         [](int r, int g, int b) { return b >= 150 && r >= 110 && r >= g + 40; }},
        {"a heal", {"heal0", "heal1", "heal2", "heal3"}, 0x00FFFF,
         [](int r, int g, int b) { return g >= 170 && g >= r + 20 && g >= b + 10; }},
        {"an arrow in flight", {"arrowN", "arrowNW"}, 0xFFFF00,
         [](int r, int g, int b) { return (r >= 190 && g >= 190 && b >= 180) || (r >= b + 50 && g >= b + 20); }},
        {"a weapon swing", {"w_sword", "w_bow", "w_gun", "w_spear"}, 0x0000FF,
         [](int r, int g, int b) {
             return (r >= 180 && g >= 180 && b >= 180) || (r >= b + 40 && g >= b + 10) || (r < 70 && g < 70 && b < 70);
         }},
        {"a breaking wall or gate",
         {"o_break0", "o_break1", "o_break2", "o_break3", "o_break4", "o_break5", "o_break6", "o_break7"},
         0xFF0000,
         [](int r, int g, int b) { return r >= 170 && g >= 140 && r >= b + 20; }},
    };
    return looks;
}

// The effect whose marker a pixel of the marker run shows, or kShotsEffectCount. The markers are
// the corners of the colour cube, so that blending with the field or fading keeps them apart.
int shotsMarkerOf(uint32_t pixel) {
    const bool r = ((pixel >> 16) & 0xFF) >= 150, g = ((pixel >> 8) & 0xFF) >= 150, b = (pixel & 0xFF) >= 150;
    const bool rl = ((pixel >> 16) & 0xFF) <= 100, gl = ((pixel >> 8) & 0xFF) <= 100, bl = (pixel & 0xFF) <= 100;
    if (r && gl && b)
        return kSummonShot;
    if (rl && g && b)
        return kHealShot;
    if (r && g && bl)
        return kArrowShot;
    if (rl && gl && b)
        return kSwingShot;
    if (r && gl && bl)
        return kBreakShot;
    return kShotsEffectCount;
}

int32_t shotsLe32(const std::string& s, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Paints the solid texels of the looks' pictures in the bloom atlas with their marker colour, fully
// opaque. Empty on success, else what went wrong.
std::string paintShotsMarkers(const fs::path& image) {
    const std::string table = e2e::readFile((image / "imagedata2.dat").string());
    const std::string atlasBytes = e2e::readFile((image / "image2.dat").string());
    plat::Bitmap atlas;
    std::string error;
    if (!plat::decodeBmpKeepingAlpha(reinterpret_cast<const uint8_t*>(atlasBytes.data()), atlasBytes.size(), atlas,
                                     error))
        return "image2.dat: " + error;
    std::vector<bool> found(shotsLooks().size() * 8, false);
    for (size_t at = 12; at < table.size();) {
        const size_t end = table.find('\0', at);
        if (end == std::string::npos || end + 17 > table.size())
            break;
        const std::string name = table.substr(at, end - at);
        const int32_t left = shotsLe32(table, end + 1), top = shotsLe32(table, end + 5);
        const int32_t right = shotsLe32(table, end + 9), bottom = shotsLe32(table, end + 13);
        at = end + 17;
        for (size_t e = 0; e < shotsLooks().size(); ++e) {
            const ShotsLook& look = shotsLooks()[e];
            for (size_t p = 0; p < look.pictures.size(); ++p) {
                if (look.pictures[p] != name)
                    continue;
                found[e * 8 + p] = true;
                for (int32_t y = top; y < bottom; ++y)
                    for (int32_t x = left; x < right; ++x)
                        if ((atlas.pixel(x, y) >> 24) >= kShotsSolid)
                            atlas.setPixel(x, y, 0xFF000000u | look.marker);
            }
        }
    }
    for (size_t e = 0; e < shotsLooks().size(); ++e)
        for (size_t p = 0; p < shotsLooks()[e].pictures.size(); ++p)
            if (!found[e * 8 + p])
                return "no " + shotsLooks()[e].pictures[p] + " in imagedata2.dat";
    const std::vector<uint8_t> bmp = plat::encodeBmp32(atlas);
    std::ofstream((image / "image2.dat").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    return "";
}

struct ShotsRun {
    e2e::RunResult result;
    std::string setupError;
};

// The bundled battle from the world map's 出撃, with screenshots "shot<frame>.png" every few frames.
ShotsRun runShotsBattle(const e2e::TempDir& work, bool markers) {
    ShotsRun run;
    const fs::path data = fs::path(work.path()) / "data";
    fs::create_directories(data);
    fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_default", data / "mine", fs::copy_options::recursive);
    // The system folder is copied: the game refuses system paths that lead out of its data folder.
    fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_system", data / "a_system", fs::copy_options::recursive);
    // Only the small walled keep stays, where the armies meet at gates and weak walls.
    for (const fs::directory_entry& map : fs::directory_iterator(data / "mine" / "stage"))
        if (map.path().filename() != "test04.map")
            fs::remove(map.path());
    const fs::path context = data / "mine" / "script" / "00_context.dat";
    std::string text = e2e::readFile(context.string());
    const size_t at = text.find(kShotsRaidersLine);
    if (at == std::string::npos) {
        run.setupError = "no raiders line in " + context.string();
        return run;
    }
    text.replace(at, std::strlen(kShotsRaidersLine), kShotsTwoShamans);
    work.write("data/mine/script/00_context.dat", text);
    work.write("data/debug_paper.txt", "mine\n");
    work.write("data/mine/script/50_events.dat", kShotsWorld);
    work.write("data/mine/script/51_runcamp.dat", kShotsCamp);
    if (markers) {
        run.setupError = paintShotsMarkers(data / "mine" / "image");
        if (!run.setupError.empty())
            return run;
    }
    // 出撃, then every 40 frames a click beyond the keep's lower left corner and the Return key, which
    // pass the captions and messages without ordering anybody.
    std::string input = "40 click left 1246 1152\n";
    for (int frame = 100; frame < kShotsFrames; frame += 40)
        input += std::to_string(frame) + " click left 30 1180\n" + std::to_string(frame + 20) + " key Return\n";
    work.write("input.txt", input);
    std::vector<std::string> args = {"--data",  "data",      "--seed", std::to_string(kShotsSeed), "--new-game",
                                     "0",       "--input",   "input.txt", "--frames", std::to_string(kShotsFrames)};
    for (int frame = kShotsFirst; frame < kShotsFrames; frame += kShotsStep)
        args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":shot" + std::to_string(frame) + ".png"});
    args.insert(args.end(), {"s", std::to_string(kShotsWidth), std::to_string(kShotsHeight)});
    run.result = e2e::runGame(work.path(), args);
    return run;
}

// Where one effect showed best: its frame, the pixels its marker covered and how many of them show
// the bundled picture's own colours in the bundled run.
struct ShotsSighting {
    int frame = -1;
    int covered = 0;
    int own = 0;
};

TEST(BattleShotsRun, ScreenshotsMidBattleShowSwingsArrowsHealsASummonAndABreakingWall) {
    e2e::TempDir bundledWork, markedWork;
    auto marked = std::async(std::launch::async, [&] { return runShotsBattle(markedWork, true); });
    const ShotsRun bundled = runShotsBattle(bundledWork, false);
    const ShotsRun marker = marked.get();
    ASSERT_EQ(bundled.setupError, "");
    ASSERT_EQ(marker.setupError, "");
    ASSERT_EQ(bundled.result.exitCode, 0) << bundled.result.err;
    ASSERT_EQ(marker.result.exitCode, 0) << marker.result.err;
    // The pictures change nothing of the battle: both runs tell the same story.
    EXPECT_NE(bundled.result.err.find("\nstage: 2\n"), std::string::npos) << bundled.result.err;
    EXPECT_EQ(bundled.result.err, marker.result.err);

    std::vector<ShotsSighting> best(kShotsEffectCount);
    for (int frame = kShotsFirst; frame < kShotsFrames; frame += kShotsStep) {
        const std::string name = "shot" + std::to_string(frame) + ".png";
        plat::Bitmap a, b;
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(bundledWork.path() + "/" + name, a, error)) << name << ": " << error;
        ASSERT_TRUE(e2e::decodeFile(markedWork.path() + "/" + name, b, error)) << name << ": " << error;
        ASSERT_EQ(a.width(), kShotsWidth);
        ASSERT_EQ(b.width(), kShotsWidth);
        std::vector<ShotsSighting> here(kShotsEffectCount);
        for (int32_t y = 0; y < a.height(); ++y)
            for (int32_t x = 0; x < a.width(); ++x) {
                const uint32_t pa = a.pixel(x, y), pb = b.pixel(x, y);
                if (pa == pb)
                    continue;
                const int effect = shotsMarkerOf(pb);
                if (effect == kShotsEffectCount)
                    continue;
                ++here[size_t(effect)].covered;
                if (shotsLooks()[size_t(effect)].own(int((pa >> 16) & 0xFF), int((pa >> 8) & 0xFF), int(pa & 0xFF)))
                    ++here[size_t(effect)].own;
            }
        for (size_t e = 0; e < here.size(); ++e)
            if (here[e].own > best[e].own)
                best[e] = {frame, here[e].covered, here[e].own};
    }
    std::ostringstream seen;
    for (size_t e = 0; e < best.size(); ++e)
        seen << shotsLooks()[e].what << ": frame " << best[e].frame << ", " << best[e].own << " of "
             << best[e].covered << " pixels in its own colours\n";
    for (size_t e = 0; e < best.size(); ++e) {
        // At least a few dozen pixels, most of them the picture's own colours and not the field's.
        EXPECT_GE(best[e].own, 30) << shotsLooks()[e].what << "\n" << seen.str();
        EXPECT_GE(2 * best[e].own, best[e].covered) << shotsLooks()[e].what << "\n" << seen.str();
    }
}

} // namespace

// Dungeon floors: the definition with its per-floor values and bounds, and the generated map.
#include "battle/DungeonFloor.h"
#include "battle/Block.h"
#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Session.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how one dungeon floor is read from the game data and turned into map bytes.
// DungeonFloor::read fills a floor's values from a dungeon definition, where an "@n" entry
// overrides the dungeon's value for floor n (index n − 1), and pulls out-of-range values back in
// with a warning on standard error. generateMap turns those values into a byte stream of cells and
// layers. The fixture pins a headless session with seed 1234 before loading the definitions below,
// and decode, picture and countBlocks read the stream back so each test can check layout, seeding
// and placement. A derived fixture feeds generated bytes through NewGameStage::loadMap.
const char* const kDungeons = R"(
object o_box
{
	type = box
}
object o_out
{
	type = goal
}
object o_in
{
	type = start
}
object o_wall
{
	type = wall
}
object i_sword
{
	type = box
}
field dirt
{
	type = 0
}
dungeon dd
{
	home = 10, 12, 3, 99
	ray = 2, 3, 4, 5
	limit = 300
	floor = dirt
	wall = o_wall
	start = o_in
	goal = o_out
	box = o_box
	monster = m_a, m_b
	item = i_sword, 50
	home@2 = 8, 9, 2, 77
	ray@2 = 1, 0, 1, 0
	limit@2 = 0
	monster@2 = m_c
	item@2 = i_b
	map@3 = fixed
	wall@3 = o_in
}
dungeon dz
{
	limit = 0
}
dungeon d_scale0
{
	home = 20, 20, 0
}
dungeon d_huge
{
	home = 300, 300, 1
}
dungeon d_noray
{
	ray = 0, 0, 0, 0
}
dungeon d_wide
{
	home = 10, 10, 300
	ray = 40, -3, -1, 2
}
dungeon d_deep
{
	home = 255, 255, 1
	ray = 16, 0, 0, 1
}
dungeon d_one
{
	home = 1, 1, 5
}
)";

class DungeonFloorTest : public ::testing::Test {
  protected:
    // Saves the running session so TearDown can restore it. The definitions are then loaded under
    // a headless session whose seed, 1234, is the run's seed; the seeding test shows a seeded
    // floor hands the global generator back to it.
    void SetUp() override {
        savedSession_ = plat::session();
        plat::SessionOptions headless = savedSession_;
        headless.headless = true;
        headless.seed = 1234;
        plat::setSession(headless);
        world_ = gdtest::load(kDungeons);
    }
    // Restores the session saved in SetUp, so the headless flag and the seed don't carry into
    // other suites.
    void TearDown() override { plat::setSession(savedSession_); }

    // Reads floor number index (counted from 0) of dungeon tag into a fresh DungeonFloor. An
    // unknown tag still yields a floor of default values, as the "missing" case shows.
    DungeonFloor floorOf(const std::string& tag, int32_t index) {
        DungeonFloor f;
        f.read(*world_->data, tag, index);
        return f;
    }
    // Checks generateMap's success flag against expectMap and names the tag on a mismatch. The
    // bytes are returned either way, and a refused map leaves them empty.
    std::vector<uint8_t> generate(const DungeonFloor& f, bool expectMap = true) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(f.generateMap(*world_->data, bytes), expectMap) << f.tag;
        return bytes;
    }

    std::unique_ptr<gdtest::World> world_;

  private:
    plat::SessionOptions savedSession_;
};

// One map cell's layers: kind and name.
using Layers = std::vector<std::pair<uint8_t, std::string>>;

// Splits a map byte stream into cells. Bytes 0 and 1 are the width and height in cells. Each
// following cell is a run of layers: a kind byte, then name bytes ended by 0xFE when another layer
// follows or by 0xFF when the cell is done. For example, {1, 1, 1, 'd', 'g', 'B', 'o', 'x', 0xFF}
// is one cell holding one layer of kind 1 named dgBox.
std::vector<Layers> decode(const std::vector<uint8_t>& bytes) {
    std::vector<Layers> cells;
    // With fewer than two bytes there is no size header, so no cells are returned.
    if (bytes.size() < 2)
        return cells;
    size_t pos = 2;
    // The cell count is width times height, so a {0, 0} header expects no cells and passes the
    // final check with pos still at 2.
    const size_t count = size_t(bytes[0]) * bytes[1];
    while (cells.size() < count && pos < bytes.size()) {
        Layers layers;
        for (;;) {
            // Using at() makes a truncated stream throw inside the test instead of reading past
            // the end.
            const uint8_t kind = bytes.at(pos++);
            std::string name;
            while (bytes.at(pos) != 0xFE && bytes.at(pos) != 0xFF)
                name.push_back(static_cast<char>(bytes.at(pos++)));
            layers.emplace_back(kind, name);
            // Consumes the terminator: 0xFE goes on adding layers to this cell, and 0xFF closes
            // it.
            if (bytes.at(pos++) == 0xFF)
                break;
        }
        cells.push_back(layers);
    }
    // Every byte must belong to a cell, so any bytes after the last cell fail the test.
    EXPECT_EQ(pos, bytes.size());
    return cells;
}

TEST_F(DungeonFloorTest, ReadTakesTheFloorsOwnValuesOverTheDungeons) {
    struct Case {
        std::string tag;
        int32_t floor;
        int32_t width, height, scale, seed, digLimit, straight, branch, cross, limit;
        std::string map, wall, monsters, items;
    };
    // Home gives width, height, scale and seed; ray gives digLimit and the straight, branch and
    // cross counts. Floor index 1 takes dd's "@2" entries, so an override's number counts floors
    // from one. Floor index 2 keeps the dungeon's values but takes map@3 and wall@3. A limit of 0,
    // on a floor or on a whole dungeon, comes back as 500, the value an unknown tag also gets.
    const Case cases[] = {
        // Four numbers in the dungeon's home: no seed.
        {"dd", 0, 10, 12, 3, 0, 2, 3, 4, 5, 300, "", "o_wall", "m_a, m_b", "i_sword, 50"},
        // The second floor's own home with its seed, its ray, lists and a limit of 0.
        {"dd", 1, 8, 9, 2, 77, 1, 0, 1, 0, 500, "", "o_wall", "m_c", "i_b"},
        {"dd", 2, 10, 12, 3, 0, 2, 3, 4, 5, 300, "fixed", "o_in", "m_a, m_b", "i_sword, 50"},
        {"dz", 0, 20, 20, 5, 0, 1, 1, 1, 1, 500, "", "", "", ""},
        {"missing", 4, 20, 20, 5, 0, 1, 1, 1, 1, 500, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag + " " + std::to_string(c.floor));
        const DungeonFloor f = floorOf(c.tag, c.floor);
        EXPECT_EQ(f.tag, c.tag);
        EXPECT_EQ(f.floorIndex, c.floor);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.scale, c.scale);
        EXPECT_EQ(f.seed, c.seed);
        EXPECT_EQ(f.digLimit, c.digLimit);
        EXPECT_EQ(f.straightCount, c.straight);
        EXPECT_EQ(f.branchCount, c.branch);
        EXPECT_EQ(f.crossCount, c.cross);
        EXPECT_EQ(f.timeLimit, c.limit);
        EXPECT_EQ(f.map, c.map);
        EXPECT_EQ(f.wall, c.wall);
        EXPECT_EQ(gdtest::joined(f.monsters), c.monsters);
        EXPECT_EQ(gdtest::joined(f.items), c.items);
        // A freshly read floor starts with every item still remaining.
        EXPECT_EQ(f.remainingItems, f.items);
    }
    // These entries have no per-floor overrides in the definitions, so floor 0 alone checks that
    // they come from the dungeon's floor, start, goal and box entries.
    const DungeonFloor f = floorOf("dd", 0);
    EXPECT_EQ(f.floorChip, "dirt");
    EXPECT_EQ(f.start, "o_in");
    EXPECT_EQ(f.goal, "o_out");
    EXPECT_EQ(f.box, "o_box");
}

TEST_F(DungeonFloorTest, ValuesOutOfBoundsAreBroughtInAndTold) {
    struct Case {
        std::string tag;
        int32_t width, height, scale, digLimit, straight, branch, cross;
        std::vector<std::string> told; // items named on standard error
    };
    // Scale 0 becomes 1, a side of 300 becomes 255, digLimit stays between 1 and 16, and negative
    // counts become 0. d_wide's width 10 at scale 255 comes back as 1, and d_huge's 300 at scale 1
    // as 255. Both products of width and scale stay within 255, which the map's first size byte,
    // the width in cells, can hold. "told" names the entries a warning must mention; an empty list
    // means nothing may be printed.
    const Case cases[] = {
        {"d_scale0", 20, 20, 1, 1, 1, 1, 1, {"home"}},
        {"d_huge", 255, 255, 1, 1, 1, 1, 1, {"home"}},
        {"d_noray", 20, 20, 5, 1, 0, 0, 0, {"ray"}},
        {"d_wide", 1, 1, 255, 16, 0, 0, 2, {"home", "ray"}},
        {"dd", 10, 12, 3, 2, 3, 4, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Capture wraps only read, so the checks see only this floor's warnings.
        testing::internal::CaptureStderr();
        const DungeonFloor f = floorOf(c.tag, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.scale, c.scale);
        EXPECT_EQ(f.digLimit, c.digLimit);
        EXPECT_EQ(f.straightCount, c.straight);
        EXPECT_EQ(f.branchCount, c.branch);
        EXPECT_EQ(f.crossCount, c.cross);
        if (c.told.empty()) {
            EXPECT_EQ(err, "");
        }
        for (const std::string& item : c.told) {
            // Each warning must name both the dungeon, as "dungeon <tag>", and the offending
            // entry.
            EXPECT_NE(err.find("dungeon " + c.tag), std::string::npos) << err;
            EXPECT_NE(err.find(item), std::string::npos) << err;
        }
    }
}

// A map's cells as one character each: "#" solid, "." floor, "w" floor and wall, and a special
// before the floor: "@" start point, "m" placement, "b" item, "g" exit, "s" entrance.
std::vector<std::string> picture(const std::vector<uint8_t>& bytes) {
    // Decodes once, then builds bytes[1] rows and appends one character per cell, with cell i
    // going to row i / width. Any layer pattern not listed becomes '?', so an unexpected layer
    // shows up in the golden comparison.
    const std::vector<Layers> cells = decode(bytes);
    std::vector<std::string> rows(bytes.size() >= 2 ? bytes[1] : 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Layers& l = cells[i];
        char c = '?';
        if (l == Layers{{2, "#"}})
            c = '#';
        else if (l == Layers{{0, "f"}})
            c = '.';
        else if (l == Layers{{0, "f"}, {1, "w"}})
            c = 'w';
        else if (l.size() == 2 && l[1] == std::pair<uint8_t, std::string>{0, "f"}) {
            const std::map<std::pair<uint8_t, std::string>, char> specials = {
                {{2, "@"}, '@'}, {{2, "m"}, 'm'}, {{1, "b"}, 'b'}, {{1, "g"}, 'g'}, {{1, "s"}, 's'}};
            const auto found = specials.find(l[0]);
            c = found == specials.end() ? '?' : found->second;
        }
        rows[i / bytes[0]].push_back(c);
    }
    return rows;
}

TEST_F(DungeonFloorTest, ASeededFloorIsTheSameMapEveryTimeAndTheRunsSeedingFollows) {
    // Floor values are overwritten with one-character names so picture can read the cells back.
    // Seed 5 makes the layout independent of the global generator.
    DungeonFloor f = floorOf("dz", 0);
    f.width = 10;
    f.height = 6;
    f.scale = 4;
    f.seed = 5;
    f.floorChip = "f";
    f.wall = "w";
    f.start = "s";
    f.goal = "g";
    f.box = "b";
    f.monsters = {"m", "m"};
    f.items = {"50"};
    // The global generator is seeded differently before each run (1 here, 77 below) to show that
    // the map depends only on the floor's seed.
    plat::srand15(1);
    const std::vector<uint8_t> first = generate(f);
    // Afterwards the generator runs on from the run's seed.
    plat::srand15(1234);
    // Records the first number that seed 1234 produces. After the second generation the global
    // generator must give this same value, so generateMap leaves it as if freshly seeded with the
    // session seed, whatever it held before.
    const int32_t afterRunSeed = plat::rand15();
    plat::srand15(77);
    EXPECT_EQ(generate(f), first);
    EXPECT_EQ(plat::rand15(), afterRunSeed);

    // Width 10 and height 6 at scale 4 give 40 by 24 cells, with each grid block a 4-by-4 square.
    // The outer ring of blocks is wall, except the lower-right block, which stays solid "#".
    const std::vector<std::string> golden = {
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        "wwww............wwww....wwwwwwwwmb..wwww",
        "wwww............wwww....wwwwwwww....wwww",
        "wwww............wwww....wwwwwwww....wwww",
        "wwww............wwww....wwwwwwww....wwww",
        "wwwwwwwwwwww........@s..............wwww",
        "wwwwwwwwwwww........................wwww",
        "wwwwwwwwwwww........................wwww",
        "wwwwwwwwwwww........................wwww",
        "wwww....mg..........wwww............wwww",
        "wwww................wwww............wwww",
        "wwww................wwww............wwww",
        "wwww................wwww............wwww",
        "wwww....wwww....wwwwwwww........wwwwwwww",
        "wwww....wwww....wwwwwwww........wwwwwwww",
        "wwww....wwww....wwwwwwww........wwwwwwww",
        "wwww....wwww....wwwwwwww........wwwwwwww",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww####",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww####",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww####",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww####",
    };
    EXPECT_EQ(picture(first), golden);
}

TEST_F(DungeonFloorTest, WithoutASeedTheRunsSequenceDecides) {
    // dz has no seed of its own, so the layout comes from the global generator: the same global
    // seed gives identical bytes, and a different one gives different bytes.
    DungeonFloor f = floorOf("dz", 0);
    plat::srand15(42);
    const std::vector<uint8_t> first = generate(f);
    plat::srand15(42);
    EXPECT_EQ(generate(f), first);
    plat::srand15(43);
    EXPECT_NE(generate(f), first);
}

// Counts per grid block of the layers of a generated map.
struct BlockCounts {
    int32_t placements = 0;
    int32_t items = 0;
    int32_t exits = 0;
    int32_t entrances = 0;
    int32_t starts = 0;
};

// Buckets each cell's special layers by grid block, at index (row / scale) * gridWidth + column /
// scale. With scale 5 and grid width 12, the cell at column 37, row 12 falls in block 2 * 12 + 7 =
// 31. A kind 2 layer is the start "@", or else a placement unless it is solid "#". Kind 1 layers
// count as items, exits or entrances by name, using dd's goal o_out and start o_in.
std::map<int32_t, BlockCounts> countBlocks(const std::vector<uint8_t>& bytes, int32_t scale, int32_t gridWidth,
                                           const std::string& itemName) {
    std::map<int32_t, BlockCounts> blocks;
    const std::vector<Layers> cells = decode(bytes);
    const int32_t mapWidth = bytes[0];
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t column = static_cast<int32_t>(i) % mapWidth, row = static_cast<int32_t>(i) / mapWidth;
        BlockCounts& b = blocks[(row / scale) * gridWidth + column / scale];
        for (const auto& [kind, name] : cells[i]) {
            if (kind == 2 && name == "@")
                ++b.starts;
            else if (kind == 2 && name != "#")
                ++b.placements;
            else if (kind == 1 && name == itemName)
                ++b.items;
            else if (kind == 1 && name == "o_out")
                ++b.exits;
            else if (kind == 1 && name == "o_in")
                ++b.entrances;
        }
    }
    return blocks;
}

TEST_F(DungeonFloorTest, TheExitTakesNoItemAndEachCandidateKeepsOneMonster) {
    struct Case {
        int32_t scale;
        int32_t side;
        size_t monsters;
        size_t items;
    };
    // Each case gives scale, grid width (the height is two less), and the lengths of the monster
    // and item lists. 1000 is more than there are candidate blocks, while 3 items or 2 monsters
    // run out first.
    const Case cases[] = {{5, 12, 1000, 1000}, {2, 12, 1000, 3}, {1, 40, 1000, 1000}, {3, 12, 2, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        DungeonFloor f = floorOf("dd", 0);
        f.width = c.side;
        f.height = c.side - 2;
        f.scale = c.scale;
        f.monsters.assign(c.monsters, "m_x");
        f.items.assign(c.items, "i_sword");
        // A fixed global seed, because dd's floor 0 has no seed of its own.
        plat::srand15(9);
        const std::vector<uint8_t> bytes = generate(f);
        const std::map<int32_t, BlockCounts> blocks = countBlocks(bytes, f.scale, f.width, "i_sword");
        int32_t placements = 0, items = 0, exits = 0, entrances = 0, starts = 0;
        for (const auto& [index, b] : blocks) {
            // No block may hold more than one placement or one item, and the exit's block must
            // have its monster but no item.
            EXPECT_LE(b.placements, 1) << index;
            EXPECT_LE(b.items, 1) << index;
            if (b.exits) {
                EXPECT_EQ(b.items, 0) << "the exit's block";
                EXPECT_EQ(b.placements, 1) << "the exit's block";
            }
            placements += b.placements;
            items += b.items;
            exits += b.exits;
            entrances += b.entrances;
            starts += b.starts;
        }
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(entrances, 1);
        EXPECT_EQ(starts, 1);
        if (c.monsters >= 1000) {
            // Every candidate holds a monster; all but the exit's an item when there are enough.
            EXPECT_GE(placements, 1);
            // Every candidate block gets a placement, and all but the exit's take an item until
            // the items run out. With 3 items and 8 placements, for example, the expected count is
            // min(3, 7) = 3.
            EXPECT_EQ(items, static_cast<int32_t>(std::min<size_t>(c.items, size_t(placements - 1))));
        } else {
            // With only two monsters listed, exactly two placements appear.
            EXPECT_EQ(placements, static_cast<int32_t>(c.monsters));
        }
    }
}

TEST_F(DungeonFloorTest, DefinitionsAtTheirBoundsGenerateOrRefuseWithoutHarm) {
    struct Case {
        std::string tag;
        bool generated;
        int32_t side; // map cells along the first size byte
    };
    // d_scale0, d_huge and d_deep generate square maps of 20 and 255 cells a side. d_noray
    // (digLimit 1 with no straights, branches or crosses), d_wide (1 by 1 at scale 255) and d_one
    // (1 by 1 at scale 5) are refused and give no bytes.
    const Case cases[] = {
        {"d_scale0", true, 20}, {"d_huge", true, 255}, {"d_noray", false, 0}, {"d_wide", false, 0}, {"d_one", false, 0},
        {"d_deep", true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        testing::internal::CaptureStderr();
        const DungeonFloor f = floorOf(c.tag, 0);
        // The clamping warnings are expected here, so the captured output is thrown away.
        testing::internal::GetCapturedStderr();
        plat::srand15(3);
        const std::vector<uint8_t> bytes = generate(f, c.generated);
        if (!c.generated) {
            EXPECT_TRUE(bytes.empty());
            continue;
        }
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], c.side);
        // A map of side by side cells must decode to side squared cells with nothing left over.
        EXPECT_EQ(decode(bytes).size(), size_t(c.side) * size_t(c.side));
    }
}

TEST_F(DungeonFloorTest, AMissingFixedMapIsTheEmptyMap) {
    // Floor index 2 of dd names map "fixed". When no such fixed map is found, generation still
    // reports success and yields only a {0, 0} header. A name with parent-directory segments gives
    // the same empty map.
    DungeonFloor f = floorOf("dd", 2);
    EXPECT_EQ(generate(f), (std::vector<uint8_t>{0, 0}));
    f.map = "../../etc/passwd";
    EXPECT_EQ(generate(f), (std::vector<uint8_t>{0, 0}));
}

class DungeonMapLoadTest : public DungeonFloorTest {
  protected:
    // Runs the base SetUp first because readDefinitions needs the loaded world. The map loader
    // then works in flat view with a fresh block pool.
    void SetUp() override {
        DungeonFloorTest::SetUp();
        savedQuarter_ = quotaView;
        quotaView = false;
        Block::createPool();
        Block::resetPool();
        stage.readDefinitions(*world_->data);
    }
    // Undoes SetUp in reverse order: the pool, then the view flag, then the base session.
    void TearDown() override {
        Block::resetPool();
        quotaView = savedQuarter_;
        DungeonFloorTest::TearDown();
    }

    NewGameStage stage;

  private:
    bool savedQuarter_ = false;
};

TEST_F(DungeonMapLoadTest, TheBytesLoadWithTheMapLoader) {
    struct Case {
        int32_t side;
        int32_t scale;
        size_t nameBytes;
    };
    // Each case gives side, scale and name length. The third case replaces the monster list with a
    // 1000-byte name that ends in the 0xFE and 0xFF bytes that delimit layers.
    const Case cases[] = {{10, 3, 4}, {40, 1, 4}, {12, 5, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        DungeonFloor f = floorOf("dd", 0);
        f.width = f.height = c.side;
        f.scale = c.scale;
        if (c.nameBytes > 4)
            f.monsters = {std::string(c.nameBytes, 'm') + "\xFE\xFF", "m_b"};
        plat::srand15(11);
        const std::vector<uint8_t> bytes = generate(f);
        // The generated bytes must load with no messages and give a stage of width times scale
        // each way, for example 10 × 3 = 30.
        stage.loadMap(nullptr, nullptr, bytes, "dungeon");
        EXPECT_TRUE(stage.loadMessages.empty());
        EXPECT_EQ(stage.width, f.width * f.scale);
        EXPECT_EQ(stage.height, f.height * f.scale);
        // dd's two monster entries give two named placements. The over-long name comes back cut to
        // 255 'm's, so its trailing delimiter bytes never enter the stream.
        ASSERT_EQ(stage.namedPlacements.size(), 2u);
        for (const NamedPlacement& p : stage.namedPlacements)
            EXPECT_LE(p.name.size(), DungeonFloor::kMaxNameBytes);
        if (c.nameBytes > 4) {
            EXPECT_TRUE(stage.namedPlacements[0].name == std::string(255, 'm') ||
                        stage.namedPlacements[1].name == std::string(255, 'm'));
        }
        // The loader moves the start display point away from the display centre, which shows the
        // start was placed.
        EXPECT_TRUE(stage.startDisplayPoint.x != stage.displayCentre.x ||
                    stage.startDisplayPoint.y != stage.displayCentre.y);
    }
}

} // namespace

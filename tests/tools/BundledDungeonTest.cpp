// The bundled dungeon 古塚: its structure read floor by floor, every floor generated and loaded by
// the battle stage with its exit, entrance and boxes within reach of the start, the names its
// monsters and boxes call up, the spot that offers it, and the pictures its objects and floor draw.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "battle/Block.h"
#include "battle/DungeonFloor.h"
#include "battle/NewGameStage.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The dungeon tag that every test and helper here reads its structure and floors under.
const char* const kBarrow = "d_barrow";
// The map's layer kinds: floor, object, and the generator's markers.
constexpr uint8_t kBarrowFloorKind = 0, kBarrowObjectKind = 1, kBarrowMarkerKind = 2;

// Shorthand for the text of one item of a kind's structure; the tests use it for names, switches,
// object types and picture names.
std::string barrowText(const GameData& data, const std::string& kind, const std::string& tag, const char* item) {
    return data.getStructValue(kind, tag, item).text;
}

// The same lookup read as a whole number, used for the floor count, base levels and object sizes.
int32_t barrowNumber(const GameData& data, const std::string& kind, const std::string& tag, const char* item) {
    return data.getStructValue(kind, tag, item).number;
}

// A plain value's text, or a list's first.
std::string barrowFirstText(const ScriptElement* e) {
    // A list is narrowed to its first element, or to nothing when it is empty, so an empty list
    // reads like a missing item.
    if (const auto* list = dynamic_cast<const ScriptBlock*>(e))
        e = list->elements.empty() ? nullptr : list->elements.front();
    // A null or non-data element fails the cast and yields an empty string, which no structure
    // lookup will find.
    const auto* d = dynamic_cast<const ScriptData*>(e);
    return d ? d->text : std::string();
}

// "a*2, b" for a list of names, in the list's order.
std::string barrowCounted(const std::vector<std::string>& names) {
    std::string out;
    // Only neighbouring equal names are merged, so the list's order counts:
    // {"skeleton","skeleton","wraith"} gives "skeleton*2, wraith", while {"a","b","a"} gives "a,
    // b, a".
    for (size_t i = 0; i < names.size();) {
        size_t n = 1;
        while (i + n < names.size() && names[i + n] == names[i])
            ++n;
        // The first entry gets no separator, and a count suffix appears only for runs longer than
        // one, so "300" stays "300".
        out += (out.empty() ? "" : ", ") + names[i] + (n > 1 ? "*" + std::to_string(n) : "");
        i += n;
    }
    return out;
}

// The sum a box holds: a positive whole number; 0 for anything else.
int64_t barrowMoney(const std::string& name) {
    // Only 1 to 9 plain digits pass, so stoll can neither throw nor overflow; a sign or a letter
    // gives 0. "0" also gives 0, which the caller treats as no money, and "300" gives 300.
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(name);
}

using BarrowLayers = std::vector<std::pair<uint8_t, std::string>>;

// The cells of map bytes, each its layers; fails the test when the bytes do not hold the cells.
std::vector<BarrowLayers> barrowCells(const std::vector<uint8_t>& bytes) {
    // Map bytes start with the column and row counts, then hold each cell in turn. A cell is a run
    // of layers: a kind byte, name bytes below 0xFE, then 0xFE if another layer follows in the
    // same cell, or 0xFF to end the cell.
    std::vector<BarrowLayers> cells;
    // Without the two size bytes nothing can be read, so an empty result is returned and the
    // caller's size assertion stops the test.
    if (bytes.size() < 2) {
        ADD_FAILURE() << "no size bytes";
        return cells;
    }
    // For example, 48 columns and 48 rows give 2304 cells to read.
    const size_t count = size_t(bytes[0]) * bytes[1];
    size_t pos = 2;
    // With a count of zero no cell is read, and the bytes must then end right after the two size
    // bytes.
    while (cells.size() < count) {
        BarrowLayers layers;
        for (bool more = true; more;) {
            // A cell may not end inside its kind byte.
            if (pos >= bytes.size()) {
                ADD_FAILURE() << "the bytes end inside cell " << cells.size();
                return cells;
            }
            const uint8_t kind = bytes[pos++];
            std::string name;
            // A name may be empty when the terminator follows the kind byte at once.
            while (pos < bytes.size() && bytes[pos] < 0xFE)
                name.push_back(static_cast<char>(bytes[pos++]));
            // Running out of bytes without a terminator means the name was cut off.
            if (pos >= bytes.size()) {
                ADD_FAILURE() << "the bytes end inside a name of cell " << cells.size();
                return cells;
            }
            // Any terminator other than 0xFE is 0xFF, because only bytes of 0xFE or above stop the
            // name.
            more = bytes[pos++] == 0xFE;
            layers.emplace_back(kind, name);
        }
        cells.push_back(std::move(layers));
    }
    // Bytes left over are reported, but the cells read so far are still returned so the caller can
    // go on checking.
    EXPECT_EQ(pos, bytes.size()) << "bytes after the last cell";
    return cells;
}

// Runs each test headless with a fixed random seed, loads the bundled scenario, and reads the
// barrow's floor count once.
class BundledDungeonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The session is global, so it is saved here and restored in TearDown; otherwise later
        // tests would keep running headless with seed 4321.
        savedSession_ = plat::session();
        plat::SessionOptions headless = savedSession_;
        headless.headless = true;
        headless.seed = 4321;
        plat::setSession(headless);
        world_ = gdtest::loadBundled("sc_border");
        max_ = barrowNumber(data(), "dungeon", kBarrow, "max");
    }
    void TearDown() override { plat::setSession(savedSession_); }

    GameData& data() { return *world_->data; }

    // Floor indexes count from 0, while the structure's per-floor items count from 1: floor(0)
    // reads the items ending in "@1".
    DungeonFloor floor(int32_t index) {
        DungeonFloor f;
        f.read(data(), kBarrow, index);
        return f;
    }

    std::unique_ptr<gdtest::World> world_;
    int32_t max_ = 0;

  private:
    plat::SessionOptions savedSession_;
};

// Dungeon-wide items such as "open" apply to every floor unless a suffixed item such as "open@1"
// overrides them for one floor.
TEST_F(BundledDungeonTest, TheStructureHoldsItsNameFloorsAndSwitches) {
    EXPECT_EQ(barrowText(data(), "dungeon", kBarrow, "name"), "古塚");
    EXPECT_EQ(max_, 3);
    EXPECT_EQ(barrowText(data(), "dungeon", kBarrow, "map"), "") << "the floors are generated";
    EXPECT_EQ(barrowText(data(), "dungeon", kBarrow, "open"), "off");
    EXPECT_EQ(barrowText(data(), "dungeon", kBarrow, "open@1"), "on");
    EXPECT_EQ(barrowText(data(), "dungeon", kBarrow, "gold"), "on");
    EXPECT_EQ(barrowNumber(data(), "dungeon", kBarrow, "base_level"), 1);
    EXPECT_EQ(barrowNumber(data(), "dungeon", kBarrow, "base_level@3"), 3);
}

TEST_F(BundledDungeonTest, EachFloorReadsTheValuesWritten) {
    // One row of expected values per floor, written in the same run-length form that barrowCounted
    // produces.
    const struct {
        int32_t floor;
        int32_t width, height, scale, seed, digLimit, straight, branch, cross, limit;
        const char* monsters;
        const char* items;
    } cases[] = {
        {0, 12, 12, 4, 1207, 1, 2, 1, 1, 400, "", "300"},
        {1, 16, 16, 4, 0, 1, 2, 1, 1, 400, "skeleton*6, wraith*2", "300, sellsword, dg_tome"},
        {2, 16, 16, 4, 0, 1, 2, 1, 1, 600, "skeleton*6, wraith*4", "500, sellsword, dg_tome"},
    };
    // The table must cover exactly max_ floors, so a floor added to the dungeon fails here instead
    // of going unchecked.
    ASSERT_EQ(std::size(cases), size_t(max_));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor);
        const DungeonFloor f = floor(c.floor);
        EXPECT_EQ(f.tag, kBarrow);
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
        EXPECT_EQ(f.map, "");
        EXPECT_EQ(f.floorChip, "dg_floor");
        EXPECT_EQ(f.wall, "dg_wall");
        EXPECT_EQ(f.start, "dg_entrance");
        EXPECT_EQ(f.goal, "dg_exit");
        EXPECT_EQ(f.box, "dg_chest");
        // Because of how barrowCounted merges, the six skeletons must sit next to each other in
        // the list, ahead of the wraiths.
        EXPECT_EQ(barrowCounted(f.monsters), c.monsters);
        EXPECT_EQ(barrowCounted(f.items), c.items);
        // A freshly read floor has taken nothing yet, so its remaining items equal its full item
        // list.
        EXPECT_EQ(f.remainingItems, f.items);
    }
}

// The exit of the monsterless first floor is open from the start; the others open when their
// monsters are gone. Base levels: the dungeon's, the third floor's own.
TEST_F(BundledDungeonTest, TheFirstFloorAloneIsOpenFromTheStart) {
    for (int32_t i = 0; i < max_; ++i) {
        SCOPED_TRACE(i);
        const std::string at = "@" + std::to_string(i + 1);
        const ScriptData* own = data().findData("dungeon", kBarrow, "open" + at);
        // The floor's own switch wins; without one, the dungeon-wide "open" applies, which is
        // "off".
        const std::string open = own ? own->text : barrowText(data(), "dungeon", kBarrow, "open");
        EXPECT_EQ(open == "on", i == 0);
        // The open floor and the monsterless floor must be the same floor, index 0.
        EXPECT_EQ(floor(i).monsters.empty(), i == 0);
    }
}

// Every monster is a unit or class of the scenario; every box holds money, a unit or class, or is
// an object of its own with a skill that exists; the plain boxes, numbered from 0 in map order, take
// the items from the front of the list, so the objects with their own contents come last.
TEST_F(BundledDungeonTest, MonstersAndBoxesNameWhatTheScenarioHas) {
    for (int32_t i = 0; i < max_; ++i) {
        SCOPED_TRACE(i);
        const DungeonFloor f = floor(i);
        for (const std::string& name : f.monsters)
            EXPECT_TRUE(data().findStruct("unit", name) || data().findStruct("class", name)) << name;
        // Counts the items that go into plain boxes, meaning any item that is not itself an
        // object.
        size_t plain = 0;
        bool objectSeen = false, unitSeen = false, moneySeen = false;
        for (const std::string& name : f.items) {
            // An item that names an object must be a box, and the first entry of its skill list
            // must name an existing skill; the plain-item checks are skipped for it.
            if (data().findStruct("object", name)) {
                objectSeen = true;
                EXPECT_EQ(barrowText(data(), "object", name, "type"), "box") << name;
                const std::string skill = barrowFirstText(data().findItem("object", name, "skill"));
                EXPECT_TRUE(data().findStruct("skill", skill)) << name << " holds the skill " << skill;
                continue;
            }
            // Once an object item has been seen, any plain item after it fails, which keeps plain
            // items ahead of objects.
            EXPECT_FALSE(objectSeen) << name << " comes after a box object and no plain box reaches it";
            ++plain;
            const bool unit = data().findStruct("unit", name) || data().findStruct("class", name);
            const bool money = barrowMoney(name) > 0;
            unitSeen = unitSeen || unit;
            moneySeen = moneySeen || money;
            // A plain item must be money, a unit or class to recruit, or a skill.
            EXPECT_TRUE(unit || money || data().findStruct("skill", name)) << name;
        }
        EXPECT_TRUE(moneySeen);
        // The first floor is exempt, because its only item is "300".
        if (i > 0) {
            EXPECT_TRUE(unitSeen);
            EXPECT_TRUE(objectSeen);
        }
        EXPECT_GT(plain, 0u);
    }
}

// Every spot that names a dungeon must name one that exists, and only s_oldwatch may offer the
// barrow.
TEST_F(BundledDungeonTest, ASpotOffersTheDungeon) {
    std::vector<std::string> offering;
    const ScriptStructTable* spots = data().scripts.findKind("spot");
    ASSERT_NE(spots, nullptr);
    for (const auto& [tag, s] : spots->structs()) {
        const std::string dungeon = barrowText(data(), "spot", tag, "dungeon");
        // Spots without a dungeon item are skipped.
        if (dungeon.empty())
            continue;
        EXPECT_TRUE(data().findStruct("dungeon", dungeon)) << tag << " offers " << dungeon;
        if (dungeon == kBarrow)
            offering.push_back(tag);
    }
    EXPECT_EQ(offering, std::vector<std::string>{"s_oldwatch"});
}

// Prepares a battle stage: the block pool is created and emptied before each test and emptied
// again afterwards, and the stage reads its definitions before any map is loaded.
class BundledDungeonLoadTest : public BundledDungeonTest {
  protected:
    void SetUp() override {
        BundledDungeonTest::SetUp();
        Block::createPool();
        Block::resetPool();
        stage.readDefinitions(data());
    }
    void TearDown() override {
        Block::resetPool();
        // quotaView is global and the test sets it, so its value from before the test is put back.
        quotaView = savedQuarter_;
        BundledDungeonTest::TearDown();
    }

    NewGameStage stage;

  private:
    // This initialiser runs when the fixture is built, before SetUp, so it holds quotaView as it
    // was before the test changed it.
    bool savedQuarter_ = quotaView;
};

// Every floor is generated; its map has one start, one entrance, one exit, a box for every item and
// a placement for every monster, every one of them within reach of the start; and the battle stage
// loads it without a message, its minimap marking the exit, the entrance and the boxes.
TEST_F(BundledDungeonLoadTest, EveryFloorGeneratesAndLoadsWithItsExitEntranceAndBoxes) {
    for (int32_t i = 0; i < max_; ++i) {
        SCOPED_TRACE(i);
        const DungeonFloor f = floor(i);
        // Each floor starts from its own fixed seed: 17 for the first floor, 18 for the second,
        // and so on.
        plat::srand15(uint32_t(17 + i));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(f.generateMap(data(), bytes));
        const std::vector<BarrowLayers> cells = barrowCells(bytes);
        // On the first floor, 12 by 4 cells each way gives 48×48 = 2304 cells; on the other
        // floors, 16×4 gives 64×64 = 4096.
        ASSERT_EQ(cells.size(), size_t(f.width * f.scale) * size_t(f.height * f.scale));
        // The map width is read from the first size byte, so a row holds at most 255 cells.
        const int32_t columns = bytes[0];
        std::vector<size_t> starts, entrances, exits, boxes;
        std::vector<std::string> placed, boxNames;
        // Every cell starts passable; wall objects and "#" markers make it impassable.
        std::vector<bool> passable(cells.size(), true);
        for (size_t c = 0; c < cells.size(); ++c)
            for (const auto& [kind, name] : cells[c]) {
                if (kind == kBarrowFloorKind) {
                    EXPECT_EQ(name, "dg_floor") << "cell " << c;
                } else if (kind == kBarrowObjectKind) {
                    const std::string type = barrowText(data(), "object", name, "type");
                    if (type == "wall")
                        passable[c] = false;
                    else if (type == "start")
                        entrances.push_back(c);
                    else if (type == "goal")
                        exits.push_back(c);
                    else if (type == "box") {
                        boxes.push_back(c);
                        boxNames.push_back(name);
                    } else {
                        ADD_FAILURE() << "cell " << c << " holds the object " << name << " of type " << type;
                    }
                } else {
                    // A layer that is neither floor nor object must be a marker: "#" blocks the
                    // cell, "@" is the start, and any other name places that monster.
                    EXPECT_EQ(kind, kBarrowMarkerKind) << "cell " << c;
                    if (name == "#")
                        passable[c] = false;
                    else if (name == "@")
                        starts.push_back(c);
                    else
                        placed.push_back(name);
                }
            }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(entrances.size(), 1u);
        EXPECT_EQ(exits.size(), 1u);
        // Both lists are sorted before comparing, so placement order is free but counts must
        // match: six skeletons need six markers.
        std::vector<std::string> monsters = f.monsters;
        std::sort(monsters.begin(), monsters.end());
        std::sort(placed.begin(), placed.end());
        EXPECT_EQ(placed, monsters);
        // There is one box cell per item, whether the item is plain or an object of its own.
        ASSERT_EQ(boxes.size(), f.items.size());
        for (const std::string& item : f.items) {
            // An item that is an object must stand in exactly one cell under its own name; plain
            // items all share the floor's box object, so they are not counted by name.
            if (data().findStruct("object", item)) {
                EXPECT_EQ(std::count(boxNames.begin(), boxNames.end(), item), 1) << item;
            }
        }

        // Reached on foot from the start, across the four sides of the cells.
        std::vector<bool> reached(cells.size(), false);
        // A breadth-first walk from the start: the queue only grows, and "at" moves along it until
        // nothing new is reached.
        std::vector<size_t> queue{starts.front()};
        reached[starts.front()] = true;
        for (size_t at = 0; at < queue.size(); ++at) {
            // A cell index is row × columns + column; with 48 columns, cell 100 is x 4, y 2.
            const int32_t x = int32_t(queue[at] % size_t(columns)), y = int32_t(queue[at] / size_t(columns));
            for (const auto& [dx, dy] : {std::pair{0, -1}, {-1, 0}, {0, 1}, {1, 0}}) {
                const int32_t nx = x + dx, ny = y + dy;
                // The row count comes from the second size byte.
                if (nx < 0 || ny < 0 || nx >= columns || ny >= bytes[1])
                    continue;
                const size_t n = size_t(ny) * size_t(columns) + size_t(nx);
                // A cell is entered only when it is passable, so an entrance, exit or box cell
                // that also holds a wall is never reached.
                if (passable[n] && !reached[n]) {
                    reached[n] = true;
                    queue.push_back(n);
                }
            }
        }
        // The entrance, the exit and every box cell must all be reached.
        for (const std::vector<size_t>* group : {&entrances, &exits, &boxes})
            for (const size_t c : *group)
                EXPECT_TRUE(reached[c]) << "cell " << c << " lies out of reach";

        // The same bytes are loaded once in quarter view and once in flat view, since quotaView
        // changes how the stage builds.
        for (const bool quarter : {true, false}) {
            SCOPED_TRACE(quarter ? "quarter view" : "flat");
            quotaView = quarter;
            stage.loadMap(nullptr, nullptr, bytes, "dungeon");
            // The failure message prints the first load message, if there is one.
            EXPECT_TRUE(stage.loadMessages.empty()) << (stage.loadMessages.empty() ? "" : stage.loadMessages[0]);
            EXPECT_EQ(stage.width, f.width * f.scale);
            EXPECT_EQ(stage.height, f.height * f.scale);
            // The stage must find as many named placements as the floor lists monsters.
            EXPECT_EQ(stage.namedPlacements.size(), f.monsters.size());
            // Each of the three colours only has to appear somewhere in the minimap grid; where it
            // appears is not checked.
            for (const int32_t colour : {0xFFFF00, 0x0000FF, 0x00FFFF})
                EXPECT_NE(std::find(stage.minimapGrid.begin(), stage.minimapGrid.end(), colour),
                          stage.minimapGrid.end())
                    << std::hex << colour;
        }
    }
}

// The seeded first floor is the same map on every visit.
TEST_F(BundledDungeonLoadTest, TheSeededFirstFloorIsTheSameMapEachVisit) {
    const DungeonFloor f = floor(0);
    // Only the first floor has a seed of its own; a seed of 0 would not make this test meaningful.
    ASSERT_NE(f.seed, 0);
    std::vector<uint8_t> first, second;
    plat::srand15(5);
    // The random sequence is reseeded differently before each call, so equal bytes show that the
    // floor's own seed decides the map.
    ASSERT_TRUE(f.generateMap(data(), first));
    plat::srand15(99);
    ASSERT_TRUE(f.generateMap(data(), second));
    EXPECT_EQ(first, second);
}

// Drawn at the size of the definition that shows it, with enough of it showing; the opened box
// differs from the closed one.
TEST_F(BundledDungeonTest, TheFloorAndObjectsHaveTheirPicturesAtTheirSizes) {
    // The floor chip must be 32 by 32 and fully opaque, which is 1024 opaque pixels.
    const std::string chip = barrowText(data(), "field", "dg_floor", "image");
    const Rect* floorPicture = bundledart::picture(chip);
    ASSERT_NE(floorPicture, nullptr) << chip;
    EXPECT_EQ(floorPicture->right - floorPicture->left, 32);
    EXPECT_EQ(floorPicture->bottom - floorPicture->top, 32);
    EXPECT_EQ(bundledart::opaquePixels(chip), 32 * 32) << "a floor chip covers its cell";

    // Collects the wall, entrance, exit and box objects of every floor, plus the object items,
    // then removes duplicates with sort and unique.
    std::vector<std::string> objects;
    for (int32_t i = 0; i < max_; ++i) {
        const DungeonFloor f = floor(i);
        for (const std::string& name : {f.wall, f.start, f.goal, f.box})
            objects.push_back(name);
        for (const std::string& item : f.items)
            if (data().findStruct("object", item))
                objects.push_back(item);
    }
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    int checkedBoxes = 0;
    for (const std::string& tag : objects) {
        SCOPED_TRACE(tag);
        const int32_t w = barrowNumber(data(), "object", tag, "width");
        const int32_t h = barrowNumber(data(), "object", tag, "height");
        std::string image = barrowText(data(), "object", tag, "image");
        // An object without an image item is drawn under its own tag.
        if (image.empty())
            image = tag;
        std::vector<std::string> pictures{image};
        if (barrowText(data(), "object", tag, "type") == "box") {
            ++checkedBoxes;
            const std::string opened = barrowText(data(), "object", tag, "image2");
            ASSERT_FALSE(opened.empty()) << "a box needs its opened picture";
            EXPECT_NE(opened, image);
            pictures.push_back(opened);
        }
        for (const std::string& name : pictures) {
            const Rect* r = bundledart::picture(name);
            ASSERT_NE(r, nullptr) << name;
            EXPECT_EQ(r->right - r->left, w) << name;
            EXPECT_EQ(r->bottom - r->top, h) << name;
            // More than a fifth of the picture must be opaque; a 32×48 object (1536 pixels) needs
            // over 307 opaque pixels.
            EXPECT_GT(bundledart::opaquePixels(name) * 5, w * h) << name << " shows little";
        }
        // Something stands on the cell's centre, 17 pixels above the bottom edge.
        const bundledart::Atlas* in = nullptr;
        // Also returns the atlas that holds the picture, so its bitmap and key colour can be read.
        const Rect* r = bundledart::picture(image, &in);
        // Samples the horizontal middle of the picture, 17 pixels up from its bottom edge.
        const uint32_t centre = in->bitmap.pixel(r->left + w / 2, r->bottom - 17);
        // The sample must have an alpha of at least 24 out of 255 and must not be the atlas's key
        // colour.
        EXPECT_GE(centre >> 24, 24u) << image;
        EXPECT_NE(centre & 0xFFFFFF, in->table.key) << image;
    }
    // Exactly two distinct box objects appear across all the floors.
    EXPECT_EQ(checkedBoxes, 2);
}

TEST_F(BundledDungeonTest, TheOpenedChestIsNotTheClosedOne) {
    const Rect* closed = bundledart::picture("dg_chest");
    const Rect* opened = bundledart::picture("dg_chest_open");
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(opened, nullptr);
    // Both chest pictures are read from atlas 0 and compared over the closed chest's extent, so
    // the opened one is expected to be at least that size.
    const bundledart::Atlas& a = bundledart::atlas(0);
    int differing = 0;
    for (int32_t y = 0; y < closed->bottom - closed->top; ++y)
        for (int32_t x = 0; x < closed->right - closed->left; ++x)
            differing += a.bitmap.pixel(closed->left + x, closed->top + y) !=
                         a.bitmap.pixel(opened->left + x, opened->top + y);
    // More than 200 pixels must differ, so that a few stray pixels are not enough.
    EXPECT_GT(differing, 200);
}

} // namespace

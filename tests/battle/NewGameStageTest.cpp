// The battle map: definitions read from the scripts, the map bytes and what the loader makes of
// them (cells, floors, objects, blocking, markers, borders, relief) and its answer to bad bytes.
#include "battle/NewGameStage.h"
#include "battle/Block.h"
#include "battle/FieldData.h"
#include "battle/StaticUnit.h"
#include "engine/ImageAtlas.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/NoneValue.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Puts a Rect's four edges in one array, so a single EXPECT_EQ compares the whole box and prints
// all four edges on failure.
std::array<int32_t, 4> wndBox(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The bytes of a map: the size, then each cell's text, where "|" ends a layer with 0xFE and every
// cell is ended with 0xFF; a cell text "" is the empty cell.
Bytes stageMapBytes(int32_t columns, int32_t rows,
                    const std::vector<std::vector<std::pair<uint8_t, std::string>>>& cellLayers) {
    // Each size takes one byte, so a column or row count above 255 would wrap; stageMapBytes(10,
    // 10, ...) starts with 0x0A 0x0A.
    Bytes bytes{static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
    for (const auto& layers : cellLayers) {
        // A cell with no layers is written as a lone 0xFF.
        if (layers.empty()) {
            bytes.push_back(0xFF);
            continue;
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            bytes.push_back(layers[i].first);
            bytes.insert(bytes.end(), layers[i].second.begin(), layers[i].second.end());
            // Each layer is its kind byte, its text, then 0xFE when another layer follows or 0xFF
            // for the last; {{0, "hill"}, {1, "rock"}} gives 0x00 "hill" 0xFE 0x01 "rock" 0xFF.
            bytes.push_back(i + 1 < layers.size() ? 0xFE : 0xFF);
        }
    }
    return bytes;
}

class StageLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The session is saved here and put back in TearDown, so the headless switch does not
        // carry into other tests.
        savedSession_ = plat::session();
        plat::SessionOptions headless = savedSession_;
        headless.headless = true;
        plat::setSession(headless);
        // Every test starts in the flat view; tests that need the quarter view set quotaView
        // themselves.
        quotaView = false;
        Block::createPool();
        Block::resetPool();
        // addPicture writes into the shared imageUVs map, so the map is copied first and restored
        // in TearDown.
        savedPictures_ = imageUVs;
        stage.setScales();
    }
    void TearDown() override {
        Block::resetPool();
        imageUVs = savedPictures_;
        quotaView = savedQuarter_;
        plat::setSession(savedSession_);
    }

    // Both object pointers are null and the file name is fixed; the fault messages in
    // BadBytesKeepWhatWasReadAndSayWhichFile are checked to contain this name.
    void load(const Bytes& bytes) { stage.loadMap(nullptr, nullptr, bytes, "stage/test.map"); }
    // A picture record that tells the names apart.
    static void addPicture(const std::string& name, float left) {
        // Only left differs between pictures, so a test reads image.left to learn which name a
        // cell's picture came from.
        imageUVs[name] = ImageUV{left, 0, left + 1, 1, 1, 1};
    }

    NewGameStage stage;

  private:
    plat::SessionOptions savedSession_;
    std::map<std::string, ImageUV> savedPictures_;
    // Initialised when the fixture is built, before SetUp sets quotaView to false, so TearDown
    // restores the value from before the test.
    bool savedQuarter_ = quotaView;
};

TEST_F(StageLoadTest, DefinitionsTakeTheirKeysAndDefaults) {
    const auto world = gdtest::load(R"(
object bare
{
	alpha = 0
}
object sized
{
	w = 64
	h = 48
	a = 100
	radius = 20
	image = rock
	type = wall2
	blk = on
	member = r1, r2
}
object odd
{
	width = 8
	type = Coll
	blk = On
}
field grass
{
	color = 10, 20, 30
	alt = 5
	altMax = 9
	attr = plain
	add2 = g1, g2
	member = bare
	edge = on
}
field rough
{
	id = stone
	joint = grass
	type = wall
	smooth = off
	color = 1, 2, 3, 4, 5
}
)");
    // Fills objectDefs and fieldDefs, each keyed by the block's name.
    stage.readDefinitions(*world->data);
    const MapObjectDef& bare = stage.objectDefs.at("bare");
    EXPECT_EQ(bare.width, 0);
    EXPECT_EQ(bare.height, 0);
    // alpha = 0 in the script still reads back as 255, while radius and image fall back to 16 and
    // to the object's own name.
    EXPECT_EQ(bare.alpha, 255);
    EXPECT_EQ(bare.radius, 16);
    EXPECT_EQ(bare.image, "bare");
    EXPECT_EQ(bare.type, kPlainObject);
    const MapObjectDef& sized = stage.objectDefs.at("sized");
    EXPECT_EQ(sized.width, 64);
    EXPECT_EQ(sized.height, 48);
    EXPECT_EQ(sized.alpha, 100);
    EXPECT_EQ(sized.radius, 20);
    EXPECT_EQ(sized.image, "rock");
    EXPECT_EQ(sized.type, kWall2Object);
    EXPECT_TRUE(sized.blocks);
    EXPECT_EQ(sized.members, (std::vector<std::string>{"r1", "r2"}));
    const MapObjectDef& odd = stage.objectDefs.at("odd");
    EXPECT_EQ(odd.type, kPlainObject); // texts are exact
    EXPECT_FALSE(odd.blocks);

    const MapFieldDef& grass = stage.fieldDefs.at("grass");
    // The three colour parts pack one byte each, lowest first: 10 + 5120 + 1966080 = 1971210.
    EXPECT_EQ(grass.colour, 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ(grass.alt, 5);
    EXPECT_EQ(grass.altMax, 9);
    // id and image both default to the field's name; smooth defaults to on and type to 0.
    EXPECT_EQ(grass.id, "grass");
    EXPECT_EQ(grass.image, "grass");
    EXPECT_EQ(grass.attr, "plain");
    EXPECT_EQ(grass.altImages, (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(grass.members, (std::vector<std::string>{"bare"}));
    EXPECT_TRUE(grass.edge);
    EXPECT_TRUE(grass.smooth);
    EXPECT_EQ(grass.type, 0);
    const MapFieldDef& rough = stage.fieldDefs.at("rough");
    EXPECT_EQ(rough.id, "stone");
    EXPECT_EQ(rough.joint, "grass");
    // type = wall gives the wall object type here, as type = wall2 did for the object.
    EXPECT_EQ(rough.type, kWallObject);
    EXPECT_FALSE(rough.smooth);
    // A fifth item would shift past 32 bits: only four count.
    EXPECT_EQ(static_cast<uint32_t>(rough.colour), 0x04030201u);
}

TEST_F(StageLoadTest, AnEmptyCellThenAFloorLayer) {
    stage.fieldDefs["grass"].image = "grass";
    addPicture("grass", 7);
    // 2 columns by 1 row: the first 0xFF is the empty cell 0, then a kind-0 floor layer with the
    // text grass ends cell 1.
    load({0x02, 0x01, 0xFF, 0x00, 0x67, 0x72, 0x61, 0x73, 0x73, 0xFF});
    ASSERT_EQ(stage.width, 2);
    ASSERT_EQ(stage.height, 1);
    EXPECT_TRUE(stage.cell(0, 0).fieldName.empty());
    EXPECT_TRUE(stage.cell(0, 0).image.isEmpty());
    EXPECT_EQ(stage.cell(1, 0).fieldName, "grass");
    // 7 is the left value addPicture gave "grass", so the cell took the field's picture.
    EXPECT_EQ(stage.cell(1, 0).image.left, 7);
    EXPECT_EQ(stage.cell(1, 0).column, 1);
    EXPECT_TRUE(stage.loadMessages.empty());
}

TEST_F(StageLoadTest, AFloorWithAnObjectOnIt) {
    stage.fieldDefs["a"].image = "a";
    stage.objectDefs["b"].type = kCollObject;
    // One cell: floor "a" (kind 0), then 0xFE and an object layer (kind 1) named "b".
    load({0x01, 0x01, 0x00, 0x61, 0xFE, 0x01, 0x62, 0xFF});
    EXPECT_EQ(stage.cell(0, 0).fieldName, "a");
    ASSERT_EQ(stage.placedObjects.size(), 1u);
    const auto* block = dynamic_cast<Block*>(stage.placedObjects[0]);
    ASSERT_NE(block, nullptr);
    // The anchor is the cell's centre; with 32-pixel cells that is 16, 16 for cell 0, 0.
    EXPECT_EQ(block->anchorX, 16);
    EXPECT_EQ(block->anchorY, 16);
    EXPECT_TRUE(block->coll);
}

TEST_F(StageLoadTest, ABlockingObjectBlocksTheCellsUnderItsBodyOnly) {
    MapObjectDef& wall = stage.objectDefs["wall"];
    wall.type = kCollObject;
    wall.blocks = true;
    wall.width = 96;
    wall.height = 64;
    wall.image = "wall";
    addPicture("wall", 3);
    std::vector<std::vector<std::pair<uint8_t, std::string>>> layers(10 * 10);
    // Index 7 * 10 + 5 is row 7, column 5, as the cells are written row by row.
    layers[7 * 10 + 5] = {{1, "wall"}};
    // At the map's corner the body would reach past the edge.
    layers[9 * 10 + 9] = {{1, "wall"}};
    load(stageMapBytes(10, 10, layers));
    // The inner wall gives two objects and the corner wall one, three in all.
    ASSERT_EQ(stage.placedObjects.size(), 3u);
    const auto* blocking = dynamic_cast<Block*>(stage.placedObjects[0]);
    const auto* visible = dynamic_cast<Block*>(stage.placedObjects[1]);
    const auto* corner = dynamic_cast<Block*>(stage.placedObjects[2]);
    ASSERT_TRUE(blocking && visible && corner);
    // The colliding Block comes first, centred at 240, 272; the visible Block follows 32 pixels to
    // the left and does not collide.
    EXPECT_EQ(blocking->anchorX, 7 * 32 + 16);
    EXPECT_EQ(blocking->anchorY, 8 * 32 + 16);
    EXPECT_TRUE(blocking->coll);
    EXPECT_EQ(visible->anchorX, 208);
    EXPECT_EQ(visible->anchorY, 272);
    EXPECT_FALSE(visible->coll);
    // 9 * 32 + 48 = 336 lies beyond the 320-pixel edge of the ten-column map; this one object is
    // all the corner wall gives.
    EXPECT_EQ(corner->anchorX, 9 * 32 + 48);
}

TEST_F(StageLoadTest, TheStartMarkerTurnsWithTheQuarterView) {
    struct Case {
        bool quarter;
        uint8_t kind;
        int32_t direction;
        bool flag;
    };
    const Case cases[] = {
        {true, 0x16, 5, false}, {false, 0x16, 4, false},          {false, 0x26, kNoneValue, true},
        {false, 0x32, 0, true}, {false, 0x02, kNoneValue, false},
    };
    for (const Case& c : cases) {
        quotaView = c.quarter;
        // Cell 4 of a 3 x 2 map is column 1, row 1, whose centre is 48, 48.
        load(stageMapBytes(3, 2, {{}, {}, {}, {}, {{c.kind, "@"}}, {}}));
        // The kind is printed with each failure, since the cases differ mainly by it.
        EXPECT_EQ(stage.startDirection, c.direction) << int(c.kind);
        EXPECT_EQ(stage.startFlag, c.flag) << int(c.kind);
        EXPECT_EQ(stage.startMapPoint.x, 48);
        EXPECT_EQ(stage.startMapPoint.y, 48);
        EXPECT_EQ(stage.startDisplayPoint.x, stage.mapToDisplay(48, 48).x);
    }
}

TEST_F(StageLoadTest, NamedPlacementsAndBlockingMarks) {
    // Of the three marked cells, two end up as named placements listed in cell order with "gate"
    // first, and one as a single colliding Block.
    load(stageMapBytes(2, 2, {{{0x13, "gate"}}, {{0x02, "#"}}, {}, {{0xF4, "x"}}}));
    ASSERT_EQ(stage.namedPlacements.size(), 2u);
    EXPECT_EQ(stage.namedPlacements[0].name, "gate");
    EXPECT_EQ(stage.namedPlacements[0].direction, 1);
    EXPECT_EQ(stage.namedPlacements[0].flags, 1);
    // "gate" is in cell 0, so its x is that cell's centre, 16.
    EXPECT_EQ(stage.namedPlacements[0].x, 16);
    EXPECT_EQ(stage.namedPlacements[1].direction, 2);
    EXPECT_EQ(stage.namedPlacements[1].flags, 15);
    ASSERT_EQ(stage.placedObjects.size(), 1u);
    EXPECT_TRUE(dynamic_cast<Block*>(stage.placedObjects[0])->coll);
}

TEST_F(StageLoadTest, BordersFaceTheNeighboursOfAnotherGround) {
    MapFieldDef& land = stage.fieldDefs["land"];
    land.image = land.id = "land";
    land.edge = true;
    stage.fieldDefs["sea"].image = stage.fieldDefs["sea"].id = "sea";
    addPicture("land", 1);
    addPicture("landNW", 2);
    struct Case {
        std::vector<std::string> around; // north, west, south, east of the middle cell
        float left;
    };
    // Only "land" and "landNW" have pictures: sea to the north and west picks landNW (left 2),
    // while sea to the north and south, like land all round, leaves the plain land picture (left
    // 1).
    const Case cases[] = {
        {{"sea", "sea", "land", "land"}, 2},
        {{"sea", "land", "sea", "land"}, 1},
        {{"land", "land", "land", "land"}, 1},
    };
    for (const Case& c : cases) {
        // Nine land cells in a 3 x 3 map; indices 1, 3, 7 and 5 are the cells north, west, south
        // and east of the middle cell 4.
        std::vector<std::vector<std::pair<uint8_t, std::string>>> layers(9, {{0, "land"}});
        layers[1] = {{0, c.around[0]}};
        layers[3] = {{0, c.around[1]}};
        layers[7] = {{0, c.around[2]}};
        layers[5] = {{0, c.around[3]}};
        load(stageMapBytes(3, 3, layers));
        EXPECT_EQ(stage.cell(1, 1).image.left, c.left) << c.around[0] << c.around[1] << c.around[2];
    }
}

TEST_F(StageLoadTest, RandomAltitudesStayInTheirRange) {
    MapFieldDef& hill = stage.fieldDefs["hill"];
    hill.alt = 10;
    hill.altMax = 30;
    // The generator is seeded, so every run draws the same altitudes.
    plat::srand15(7);
    load(stageMapBytes(8, 8, std::vector<std::vector<std::pair<uint8_t, std::string>>>(64, {{0, "hill"}})));
    bool varied = false;
    for (int32_t i = 0; i < 64; ++i) {
        const FieldData& cell = stage.cell(i % 8, i / 8);
        // All 64 hill cells, whose field has an altitude range, get smoothMode 2.
        EXPECT_EQ(cell.smoothMode, 2);
        EXPECT_GE(cell.altitude, 10);
        // With alt 10 and altMax 30 each altitude lies in 10 to 29: altMax itself is never drawn.
        EXPECT_LE(cell.altitude, 29);
        // Had all 64 cells matched cell 0, the range would not have been used.
        varied = varied || cell.altitude != stage.cell(0, 0).altitude;
    }
    EXPECT_TRUE(varied);
}

TEST_F(StageLoadTest, TheReliefRaisesTheCellsAndSharesTheirCorners) {
    quotaView = true;
    MapFieldDef& hill = stage.fieldDefs["hill"];
    hill.alt = 64;
    hill.smooth = false;
    stage.fieldDefs["low"].smooth = false;
    std::vector<std::vector<std::pair<uint8_t, std::string>>> layers(36, {{0, "low"}});
    // A 3 x 3 hill in columns 1 to 3, rows 2 to 4, with low ground around it; smoothing is off on
    // both, so altitudes stay exact.
    for (int32_t r = 2; r <= 4; ++r)
        for (int32_t c = 1; c <= 3; ++c)
            layers[size_t(r) * 6 + size_t(c)] = {{0, "hill"}};
    load(stageMapBytes(6, 6, layers));
    const FieldData& raised = stage.cell(2, 3);
    const Point centre = stage.mapToDisplay(2 * 32 + 16, 3 * 32 + 16);
    EXPECT_EQ(raised.altitude, 64);
    // In the quarter view the cell's centre is drawn 64 pixels, its altitude, above the flat
    // centre.
    EXPECT_EQ(raised.centre.y, centre.y - 64);
    EXPECT_TRUE(raised.drawLate);
    // Cell 5, 0 lies on low ground, so it is not drawn late.
    EXPECT_FALSE(stage.cell(5, 0).drawLate);
    // The neighbour above on the screen shares the corner halfway between the two centres.
    const FieldData& above = stage.cell(3, 2);
    // For centres 40 pixels apart, the top corner sits (40 - 1) / 2 = 19 pixels above the raised
    // centre.
    EXPECT_EQ(raised.cornerPoints[FieldData::kTopCorner].y,
              raised.centre.y - (raised.centre.y - above.centre.y - 1) / 2);
    // The ground under a point of the raised cell lies 64 pixels lower.
    EXPECT_EQ(stage.groundPointAt(raised.centre.x, raised.centre.y, true).y - ((raised.centre.y & ~7) | 4),
              64);
    // A second look-up of the square answers from the cache, at the point asked.
    EXPECT_EQ(stage.groundPointAt(raised.centre.x, raised.centre.y, true).y - raised.centre.y, 64);
    // Both look-ups of the same square leave one cache entry.
    EXPECT_EQ(stage.altitudeCache.size(), 1u);
}

// Objects stand on raised ground as the units do, in either view: a block also shrinks its
// collision box to the middle of its picture, a breakable object keeps its foot where it was.
TEST_F(StageLoadTest, ObjectsRiseWithTheGroundInBothViews) {
    // Every cell is hill at 40, so the object's cell and its neighbours are raised alike.
    MapFieldDef& hill = stage.fieldDefs["hill"];
    hill.alt = 40;
    hill.smooth = false;
    MapObjectDef& rock = stage.objectDefs["rock"];
    rock.type = kCollObject;
    rock.width = 96;
    rock.height = 64;
    MapObjectDef& gate = stage.objectDefs["gate"];
    gate.type = kBreakObject;
    gate.width = 64;
    gate.height = 80;
    const struct {
        bool quarter;
        const char* object;
    } cases[] = {{false, "rock"}, {true, "rock"}, {false, "gate"}, {true, "gate"}};
    for (const auto& c : cases) {
        // The case name is printed with each failure, as four cases share the same checks.
        const std::string name = std::string(c.object) + (c.quarter ? " quarter" : " flat");
        quotaView = c.quarter;
        std::vector<std::vector<std::pair<uint8_t, std::string>>> layers(9, {{0, "hill"}});
        layers[4] = {{0, "hill"}, {1, c.object}};
        load(stageMapBytes(3, 3, layers));
        ASSERT_EQ(stage.placedObjects.size(), 1u) << name;
        const Point foot = stage.mapToDisplay(48, 48);
        // Before the 40 of altitude is taken off, the foot lies 17 pixels below the mapped cell
        // centre in the quarter view and 16 in the flat one.
        const int32_t lift = c.quarter ? 17 : 16;
        const Chara* object = stage.placedObjects[0];
        EXPECT_EQ(object->bottom, foot.y + lift - 40) << name;
        if (const auto* block = dynamic_cast<const Block*>(object)) {
            // Half a side of min(96, 64) / 2 - 16 around the middle of the lifted picture.
            const int32_t cy = (block->top + block->bottom) / 2;
            // For the rock's 96 x 64 this gives 64 / 2 - 16 = 16, a 32-pixel square around foot.x
            // and the lifted middle.
            EXPECT_EQ(wndBox(block->collisionBox), (std::array<int32_t, 4>{foot.x - 16, cy - 16, foot.x + 16, cy + 16}))
                << name;
        } else {
            const auto* breakable = dynamic_cast<const StaticUnit*>(object);
            ASSERT_NE(breakable, nullptr) << name;
            // The breakable's top is its lifted bottom less its 80-pixel height.
            EXPECT_EQ(object->top, foot.y + lift - 40 - 80) << name;
            // footY keeps the unlifted foot, foot.y, even though top and bottom moved up by 40.
            EXPECT_EQ(breakable->footY, foot.y) << name;
        }
    }
}

TEST_F(StageLoadTest, SmoothingAveragesTheNeighbours) {
    quotaView = true;
    stage.fieldDefs["flat"].alt = 0;
    stage.fieldDefs["peak"].alt = 90;
    std::vector<std::vector<std::pair<uint8_t, std::string>>> layers(9, {{0, "flat"}});
    layers[4] = {{0, "peak"}};
    load(stageMapBytes(3, 3, layers));
    // Three passes of (2 x own + neighbours) / (2 + count), in whole numbers.
    EXPECT_EQ(stage.cell(1, 1).altitude, 14);
    // With all eight neighbours counted and each pass reading the last one's values: pass one
    // gives the centre (180 + 0) / 10 = 18, corners 90 / 5 = 18 and edges 90 / 7 = 12; pass two
    // gives 15, 15 and 14; pass three gives 14 everywhere.
    EXPECT_EQ(stage.cell(0, 0).altitude, 14);
    EXPECT_EQ(stage.cell(1, 0).altitude, 14);
}

TEST_F(StageLoadTest, AMapWithoutCellsIsTheSixtyCellField) {
    // A zero column or row count gives no cells; both forms fall back to 60 x 60 without a
    // message.
    for (const Bytes& bytes : {Bytes{0x00, 0x05, 0xFF}, Bytes{0x05, 0x00}}) {
        load(bytes);
        EXPECT_EQ(stage.width, 60);
        EXPECT_EQ(stage.height, 60);
        EXPECT_TRUE(stage.placedObjects.empty());
        EXPECT_TRUE(stage.loadMessages.empty());
    }
    // A name that names no file also falls back to the 60-cell field without a message.
    stage.loadMap(nullptr, nullptr, "no_such_map_at_all");
    EXPECT_EQ(stage.width, 60);
    EXPECT_TRUE(stage.loadMessages.empty());
}

TEST_F(StageLoadTest, BadBytesKeepWhatWasReadAndSayWhichFile) {
    stage.fieldDefs["g"].image = "g";
    const std::string longName(300, 'n');
    struct Case {
        Bytes bytes;
        std::string fault; // part of the one message, empty for none
    };
    // One cell with 70 layers, each a kind-5 placement "p".
    Bytes manyLayers{0x01, 0x01};
    for (int i = 0; i < 70; ++i) {
        manyLayers.push_back(0x05);
        manyLayers.push_back('p');
        manyLayers.push_back(i + 1 < 70 ? 0xFE : 0xFF);
    }
    // 0x40 x 0x41 = 4160 cells, each a kind-5 placement; 4096 of them are kept, as checked below.
    Bytes manyPlacements{0x40, 0x41};
    for (int i = 0; i < 0x40 * 0x41; ++i)
        manyPlacements.insert(manyPlacements.end(), {0x05, 'p', 0xFF});
    // A 300-character placement name in cell 0, then a floor "g" in cell 1.
    Bytes longLayer{0x02, 0x01, 0x05};
    longLayer.insert(longLayer.end(), longName.begin(), longName.end());
    longLayer.insert(longLayer.end(), {0xFF, 0x00, 'g', 0xFF});
    // The first three cases stop early: a 3 x 1 map with one cell, a cell with no closing byte,
    // and a lone size byte.
    const Case cases[] = {
        {{0x03, 0x01, 0x00, 'g', 0xFF}, "途中で終わって"},
        {{0x02, 0x01, 0x00, 'g'}, "途中で終わって"},
        {{0x01}, "途中で終わって"},
        {manyLayers, "層が多すぎ"},
        {manyPlacements, "配置が多すぎ"},
        {longLayer, ""},
        // 0xFF where a layer would start ends the cell.
        {{0x02, 0x01, 0x00, 'g', 0xFE, 0xFF, 0x00, 'g', 0xFF}, ""},
    };
    for (const Case& c : cases) {
        load(c.bytes);
        if (c.fault.empty()) {
            EXPECT_TRUE(stage.loadMessages.empty()) << c.bytes.size();
        } else {
            // Each bad map gives one message, and it names the file passed to loadMap.
            ASSERT_EQ(stage.loadMessages.size(), 1u) << c.fault;
            EXPECT_NE(stage.loadMessages[0].find("stage/test.map"), std::string::npos);
            EXPECT_NE(stage.loadMessages[0].find(c.fault), std::string::npos) << c.fault;
        }
    }
    // What was read stands.
    load({0x03, 0x01, 0x00, 'g', 0xFF});
    EXPECT_EQ(stage.width, 3);
    EXPECT_EQ(stage.cell(0, 0).fieldName, "g");
    load(longLayer);
    ASSERT_EQ(stage.namedPlacements.size(), 1u);
    // The name is cut to 255 characters and the next cell is still read.
    EXPECT_EQ(stage.namedPlacements[0].name, longName.substr(0, 255));
    EXPECT_EQ(stage.cell(1, 0).fieldName, "g");
    load(manyPlacements);
    EXPECT_EQ(stage.namedPlacements.size(), 4096u);
    // After 0xFE a 0xFF closes cell 0, so "g" goes to cell 1.
    load({0x02, 0x01, 0x00, 'g', 0xFE, 0xFF, 0x00, 'g', 0xFF});
    EXPECT_EQ(stage.cell(1, 0).fieldName, "g");
}

TEST_F(StageLoadTest, TheMinimapGridTakesFloorColoursAndMarks) {
    MapFieldDef& sea = stage.fieldDefs["sea"];
    sea.colour = 0x123456;
    stage.objectDefs["exit"].type = kGoalObject;
    std::vector<std::vector<std::pair<uint8_t, std::string>>> layers(26 * 13, {{0, "sea"}});
    layers[5 * 26 + 20] = {{0, "sea"}, {1, "exit"}};
    // The exit is at row 5, column 20 of a 26 x 13 map.
    load(stageMapBytes(26, 13, layers));
    // The long side has 130 pixels: 5 a cell.
    ASSERT_EQ(stage.minimapColumns, 130);
    // 13 rows at 5 pixels each make 65.
    ASSERT_EQ(stage.minimapRows, 65);
    // The grid runs row by row, 130 pixels wide.
    auto pixel = [&](int32_t x, int32_t y) { return stage.minimapGrid[size_t(y) * 130 + size_t(x)]; };
    EXPECT_EQ(pixel(0, 0), 0x123456);
    EXPECT_EQ(pixel(129, 64), 0x123456);
    // The exit's cell covers pixels 100 to 104 across and 25 to 29 down; the mark reaches two
    // pixels up and left to 98, 23 but not to 97, 23.
    EXPECT_EQ(pixel(100, 25), 0xFFFF00);
    EXPECT_EQ(pixel(98, 23), 0xFFFF00);
    EXPECT_EQ(pixel(97, 23), 0x123456);
}

TEST_F(StageLoadTest, AResetLeavesAFlatEmptyStage) {
    quotaView = true;
    load(stageMapBytes(2, 2, {{{0x12, "@"}}, {}, {}, {}}));
    // The reset drops the map loaded just before, including its start marker read in the quarter
    // view.
    stage.reset(800, 600);
    EXPECT_EQ(stage.width, 0);
    EXPECT_TRUE(stage.flat);
    EXPECT_EQ(stage.displayRect.right, 800);
    // 400 is half of the 800-pixel width.
    EXPECT_EQ(stage.startDisplayPoint.x, 400);
    EXPECT_EQ(stage.startDirection, 4);
    // With no cells the minimap still has 130 x 130 entries.
    EXPECT_EQ(stage.minimapGrid.size(), 130u * 130u);
}

} // namespace

namespace {

// The castle of a held spot counts a hundredfold, held inside 32 bits; a neutral spot has none.
TEST(StageCastleValue, ComesFromTheSpotOfAHoldingPower) {
    // Power p_c holds "held"; "strong" is added to its spots below, and "free" is held by none.
    const auto world = gdtest::load("power p_c {\n name = C\n member = held\n}\n"
                                    "spot held {\n castle = 30\n}\nspot strong {\n castle = 99999999\n}\n"
                                    "spot free {\n castle = 50\n}\n");
    gdtest::buildRecords(*world->data, {"held", "strong", "free"}, {"p_c"});
    world->data->findPower("p_c")->spots.insert("strong");
    // With no fixture here, the test saves and restores the session itself.
    plat::SessionOptions saved = plat::session(), headless = saved;
    headless.headless = true;
    plat::setSession(headless);
    NewGameStage stage;
    stage.setScales();
    const struct {
        const char* spot;
        int32_t castle;
    } cases[] = {{"held", 3000}, {"strong", 2147483647}, {"free", 0}};
    for (const auto& c : cases) {
        // The spot is passed as the first argument; the one-cell map only lets the load finish.
        stage.loadMap(world->data->findSpot(c.spot), nullptr, Bytes{0x01, 0x01, 0xFF}, "c.map");
        EXPECT_EQ(stage.castleValue, c.castle) << c.spot;
    }
    plat::setSession(saved);
}

} // namespace

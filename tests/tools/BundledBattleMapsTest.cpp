// The bundled battle maps and the map writer: the writer's bytes for a few rows of characters; the
// generated stage/test*.map read back by a reader of their own, their layers naming floors,
// objects and placements the scripts define, and loaded by the battle stage without a message in
// either view; and every picture those definitions name in the atlas,
// the edged floors with all eight border variants and the breakable objects with their broken ones.
#include "tools/ScriptItemTexts.h"
#include "e2e/RunGame.h"
#include "gamedata/GameDataTestUtil.h"

#include "art/BattleMap.h"
#include "battle/Block.h"
#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "engine/ImageAtlas.h"
#include "gamedata/ContextSettings.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every check below reads the bundled scenario through kBmapScenario and runs in sequence: the
// writer is pinned down byte by byte, then the shipped stage/test*.map files are parsed by the
// independent reader bmapRead, and the layer names they hold are looked up in the field and object
// definitions of the loaded "sc_border" world. Those names are then followed into the picture
// atlas table and its bitmap. A passability grid built from the same definitions feeds a flood
// fill from the start cell. A fixture finally loads each map into NewGameStage in both views, with
// atlas names swapped for numbered records so each cell's picture can be named again.
const std::string kBmapScenario = std::string(MARCHLANDS_DATA_DIR) + "/a_default/";

// Copies the characters of a string as raw bytes, so string literals with embedded zero bytes can
// stand for file contents and files read as text can be fed to the reader.
std::vector<uint8_t> bmapBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The bytes show the layout: width and height bytes, then each cell in row order as either a lone
// 0xFF for empty or layers of a kind byte and a name, with 0xFE between layers and 0xFF after the
// last one. The marker cases give markerKind(4,1) as 0x16 and markerKind(0,0) as 0x02.
TEST(BattleMapWriter, RowsOfCharactersBecomeTheFileBytes) {
    using art::MapLayer;
    const struct {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::vector<MapLayer>> legend;
        std::string bytes;
    } cases[] = {
        {"an empty cell, then a floor",
         {".g"},
         {{'g', {{0, "grass"}}}},
         std::string("\x02\x01\xFF\x00grass\xFF", 10)},
        {"a floor with an object on it",
         {"a"},
         {{'a', {{0, "a"}, {1, "b"}}}},
         std::string("\x01\x01\x00"
                     "a\xFE\x01"
                     "b\xFF",
                     8)},
        {"the start facing down, a blocking cell, rows in order",
         {"@", "#"},
         {{'@', {{art::markerKind(4, 1), "@"}}}, {'#', {{art::markerKind(0, 0), "#"}}}},
         std::string("\x01\x02\x16@\xFF\x02#\xFF", 8)},
        {"an empty name", {"e"}, {{'e', {{0, ""}}}}, std::string("\x01\x01\x00\xFF", 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(art::battleMapFromRows(c.rows, c.legend), bmapBytes(c.bytes)) << c.what;
}

// Each refused case is something one byte or the terminators cannot hold: sizes must fit a byte, a
// name may not contain 0xFE or 0xFF and stops short of 256 bytes, and a kind of 0xFF would read
// back as an empty cell.
TEST(BattleMapWriter, RefusesWhatTheFormatCannotCarry) {
    using art::MapLayer;
    const std::string longName(256, 'x');
    const struct {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::vector<MapLayer>> legend;
    } cases[] = {
        {"no rows", {}, {}},
        {"rows of two lengths", {"ab", "a"}, {}},
        {"a width of 256", {std::string(256, 'g')}, {}},
        {"a terminator in a name", {"g"}, {{'g', {{0, "gr\xFEss"}}}}},
        {"a name of 256 bytes", {"g"}, {{'g', {{0, longName}}}}},
        {"the kind 0xFF", {"g"}, {{'g', {{0xFF, "grass"}}}}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(art::battleMapFromRows(c.rows, c.legend), std::invalid_argument) << c.what;
    // markerKind refuses a first argument of 8 and a second of 4, which bounds the direction and
    // flag it packs.
    EXPECT_THROW(art::markerKind(8, 0), std::invalid_argument);
    EXPECT_THROW(art::markerKind(0, 4), std::invalid_argument);
}

// A reader of the format written from its description alone, strict where the writer must be:
// every cell present, no byte left over.
struct BmapLayer {
    // 0 is a floor, 1 an object, and anything above is a marker such as the start "@", the
    // blocking "#" or a named placement.
    uint8_t kind;
    std::string name;
};

struct BmapFile {
    int width = 0, height = 0;
    // One entry per cell in row order, index row*width + column; an empty vector is a cell written
    // as a lone 0xFF.
    std::vector<std::vector<BmapLayer>> cells;
};

// Returns nullopt and fills why on the first byte that breaks the layout. Example:
// "\x01\x01\x00\xFF" gives a 1×1 map whose one cell has a kind-0 layer with an empty name.
// Trailing bytes are refused, so a writer that pads or miscounts cells fails here.
std::optional<BmapFile> bmapRead(const std::vector<uint8_t>& bytes, std::string& why) {
    if (bytes.size() < 2) {
        why = "shorter than its size bytes";
        return std::nullopt;
    }
    BmapFile map;
    map.width = bytes[0];
    map.height = bytes[1];
    size_t at = 2;
    for (int i = 0; i < map.width * map.height; ++i) {
        std::vector<BmapLayer> cell;
        // A lone 0xFF where a kind byte would be means the cell has no layers.
        if (at < bytes.size() && bytes[at] == 0xFF) {
            ++at;
            map.cells.push_back(cell);
            continue;
        }
        for (bool more = true; more;) {
            if (at >= bytes.size()) {
                why = "ends inside cell " + std::to_string(i);
                return std::nullopt;
            }
            BmapLayer layer{bytes[at++], {}};
            // A name runs up to the first 0xFE or 0xFF byte, so the terminator decides whether
            // another layer follows.
            while (at < bytes.size() && bytes[at] < 0xFE)
                layer.name.push_back(static_cast<char>(bytes[at++]));
            if (at >= bytes.size()) {
                why = "ends inside a name of cell " + std::to_string(i);
                return std::nullopt;
            }
            more = bytes[at++] == 0xFE;
            cell.push_back(layer);
        }
        map.cells.push_back(cell);
    }
    if (at != bytes.size()) {
        why = std::to_string(bytes.size() - at) + " bytes after the last cell";
        return std::nullopt;
    }
    return map;
}

// Reads a numeric item of a definition, giving 0 when the item is absent or not a number. Callers
// compare this directly against picture sizes.
int bmapNumber(const ScriptStruct& s, const char* item) {
    const auto* data = dynamic_cast<const ScriptData*>(s.find(item));
    return data ? data->number : 0;
}

// Lists the stage directory and keeps names that start with "test" and end in ".map", in the order
// the listing returns them.
std::vector<std::string> bmapMapNames() {
    std::vector<std::string> names;
    for (const plat::DirEntry& entry : plat::listDirectory(kBmapScenario + "stage"))
        if (entry.name.rfind("test", 0) == 0 && entry.name.size() > 4 &&
            entry.name.substr(entry.name.size() - 4) == ".map")
            names.push_back(entry.name);
    return names;
}

// Maps each tag of one definition kind to its struct, or returns an empty table when the world has
// no such kind. The pointers stay owned by the world and are valid only while it lives.
std::map<std::string, const ScriptStruct*> bmapStructs(const gdtest::World& w, const char* kind) {
    std::map<std::string, const ScriptStruct*> table;
    if (const ScriptStructTable* t = w.data->scripts.findKind(kind))
        for (const auto& [tag, s] : t->structs())
            table[tag] = s.get();
    return table;
}

// The floor and object names the bundled maps use.
void bmapUsedNames(std::set<std::string>& floors, std::set<std::string>& objects) {
    // A failed ASSERT here returns from this helper only, so the caller goes on with whatever
    // names were collected so far.
    for (const std::string& name : bmapMapNames()) {
        std::string why;
        const auto map = bmapRead(bmapBytes(e2e::readFile(kBmapScenario + "stage/" + name)), why);
        ASSERT_TRUE(map) << name << ": " << why;
        for (const auto& cell : map->cells)
            for (const BmapLayer& layer : cell)
                if (layer.kind <= 1)
                    (layer.kind == 0 ? floors : objects).insert(layer.name);
    }
}

TEST(BundledBattleMaps, MapsReadBackWithLayersTheScriptsDefine) {
    const auto w = gdtest::loadBundled("sc_border");
    const auto fields = bmapStructs(*w, "field");
    const auto objects = bmapStructs(*w, "object");
    const std::vector<std::string> names = bmapMapNames();
    // Three maps is the least count demanded; fewer would leave the world map's battle choice
    // without variety.
    ASSERT_GE(names.size(), 3u) << "the world map's battles pick among the test maps";
    std::set<std::string> objectTypesUsed;
    bool tallObjectUsed = false;
    for (const std::string& name : names) {
        const std::string bytes = e2e::readFile(kBmapScenario + "stage/" + name);
        std::string why;
        const auto map = bmapRead(bmapBytes(bytes), why);
        ASSERT_TRUE(map) << name << ": " << why;
        EXPECT_GE(map->width, 30) << name;
        EXPECT_GE(map->height, 30) << name;
        int starts = 0;
        for (size_t i = 0; i < map->cells.size(); ++i) {
            const auto& cell = map->cells[i];
            const std::string where = name + " cell " + std::to_string(i);
            // Every cell has ground under it, named first.
            ASSERT_FALSE(cell.empty()) << where;
            EXPECT_EQ(cell.front().kind, 0) << where;
            for (const BmapLayer& layer : cell) {
                if (layer.kind == 0) {
                    EXPECT_TRUE(fields.count(layer.name)) << where << " floor " << layer.name;
                } else if (layer.kind == 1) {
                    const auto it = objects.find(layer.name);
                    ASSERT_NE(it, objects.end()) << where << " object " << layer.name;
                    // Records the object's type text, with "+blk" appended when its blk item is
                    // "on", so "coll" and "coll+blk" count as different kinds in the final check.
                    objectTypesUsed.insert(toolstest::itemText(*it->second, "type") +
                                           (toolstest::itemText(*it->second, "blk") == "on" ? "+blk" : ""));
                    tallObjectUsed = tallObjectUsed || toolstest::itemText(*it->second, "blk") == "on";
                } else if (layer.name == "@") {
                    ++starts;
                    // Bit 4 is the flag markerKind sets from its second argument; 0x16 for the
                    // start has it set.
                    EXPECT_EQ((layer.kind >> 4) & 1, 1) << where << ": the start's direction counts";
                    // The low four bits carry the direction plus two, as 0x16 holds 6 for
                    // direction 4, so subtracting 2 must leave at most 7.
                    EXPECT_LE((layer.kind & 15) - 2, 7) << where;
                } else if (layer.name != "#") {
                    // A named placement calls up a unit or class of the scenario.
                    EXPECT_TRUE(w->data->findStruct("class", layer.name) ||
                                w->data->findStruct("unit", layer.name))
                        << where << " placement " << layer.name;
                    EXPECT_LE((layer.kind & 15) - 2, 7) << where;
                }
            }
        }
        EXPECT_EQ(starts, 1) << name;
    }
    // Between them the maps show every kind of object the battle draws.
    for (const char* type : {"", "floor", "coll", "coll+blk", "wall", "wall2", "break", "break2"})
        EXPECT_TRUE(objectTypesUsed.count(type)) << "no map uses an object of type \"" << type << "\"";
    EXPECT_TRUE(tallObjectUsed);
}

TEST(BundledBattleMaps, EveryPictureTheDefinitionsNameIsInTheAtlasAtItsSize) {
    const auto w = gdtest::loadBundled("sc_border");
    const std::string tableBytes = e2e::readFile(kBmapScenario + "image/imagedata.dat");
    const AtlasTable atlas =
        parseAtlasTable(reinterpret_cast<const uint8_t*>(tableBytes.data()), tableBytes.size());
    // The key flag must be set before any entries are trusted.
    ASSERT_TRUE(atlas.hasKey);
    auto has = [&](const std::string& picture) { return atlas.entries.count(picture) > 0; };
    std::set<std::string> usedFloors, usedObjects;
    bmapUsedNames(usedFloors, usedObjects);
    ASSERT_FALSE(usedFloors.empty());
    const auto fields = bmapStructs(*w, "field");
    const auto objects = bmapStructs(*w, "object");
    int edged = 0;
    for (const std::string& tag : usedFloors) {
        ASSERT_TRUE(fields.count(tag)) << tag;
        const ScriptStruct* s = fields.at(tag);
        // A floor's picture is its image item when set, otherwise its own tag.
        EXPECT_TRUE(has(toolstest::itemText(*s, "image").empty() ? tag : toolstest::itemText(*s, "image"))) << tag;
        for (const std::string& alternative : toolstest::itemTexts(*s, "add2"))
            EXPECT_TRUE(has(alternative)) << tag << " " << alternative;
        if (toolstest::itemText(*s, "edge") != "on")
            continue;
        ++edged;
        // Border pictures are named from the id item, falling back to the tag, plus one of the
        // eight side suffixes.
        const std::string id = toolstest::itemText(*s, "id").empty() ? tag : toolstest::itemText(*s, "id");
        for (const char* suffix : {"N", "W", "NW", "S", "SW", "E", "NE", "SE"})
            EXPECT_TRUE(has(id + suffix)) << tag << " border " << id + suffix;
    }
    EXPECT_GE(edged, 3);
    int broken = 0;
    // Besides the trees, woods grow what their field's members name.
    for (const std::string& tag : usedFloors)
        for (const std::string& member : toolstest::itemTexts(*fields.at(tag), "member"))
            usedObjects.insert(member);
    for (const std::string& tag : usedObjects) {
        ASSERT_TRUE(objects.count(tag)) << tag;
        const ScriptStruct* s = objects.at(tag);
        const std::string image = toolstest::itemText(*s, "image").empty() ? tag : toolstest::itemText(*s, "image");
        // An object's member pictures are checked alongside its main image, and each must measure
        // exactly the definition's width and height in pixels. An absent width or height reads as
        // 0 and fails against any real picture.
        std::vector<std::string> pictures = toolstest::itemTexts(*s, "member");
        pictures.push_back(image);
        for (const std::string& picture : pictures) {
            const auto it = atlas.entries.find(picture);
            if (it == atlas.entries.end()) {
                ADD_FAILURE() << tag << " names the missing picture " << picture;
                continue;
            }
            // Drawn stretched to the definition's size: the picture is made at that size.
            EXPECT_EQ(it->second.right - it->second.left, bmapNumber(*s, "width")) << tag << " " << picture;
            EXPECT_EQ(it->second.bottom - it->second.top, bmapNumber(*s, "height")) << tag << " " << picture;
        }
        const std::string type = toolstest::itemText(*s, "type");
        if (type != "break" && type != "break2")
            continue;
        ++broken;
        // Breakable types also need a broken picture, named by image2, whose height matches
        // image2_h.
        const auto it = atlas.entries.find(toolstest::itemText(*s, "image2"));
        ASSERT_NE(it, atlas.entries.end()) << tag << " has no broken picture";
        EXPECT_EQ(it->second.bottom - it->second.top, bmapNumber(*s, "image2_h")) << tag;
    }
    EXPECT_GE(broken, 2);
}

// Border pictures join their neighbours: the flagged sides show the neighbouring grass, and the
// part far from them is the plain ground, pixel for pixel.
TEST(BundledBattleMaps, BorderPicturesMeetGrassOnTheirSidesAndThePlainGroundAwayFromThem) {
    const std::string tableBytes = e2e::readFile(kBmapScenario + "image/imagedata.dat");
    const AtlasTable table =
        parseAtlasTable(reinterpret_cast<const uint8_t*>(tableBytes.data()), tableBytes.size());
    const std::string pictureBytes = e2e::readFile(kBmapScenario + "image/image.dat");
    plat::Bitmap atlas;
    std::string error;
    ASSERT_TRUE(plat::decodeBmpKeepingAlpha(reinterpret_cast<const uint8_t*>(pictureBytes.data()),
                                            pictureBytes.size(), atlas, error))
        << error;
    const struct {
        const char* suffix;
        // The compound suffixes combine these bits, as NW is 1|2 = 3 and SE is 4|8 = 12.
        int mask; // north 1, west 2, south 4, east 8
    } sides[] = {{"N", 1}, {"W", 2}, {"NW", 3}, {"S", 4}, {"SW", 6}, {"E", 8}, {"NE", 9}, {"SE", 12}};
    // Each of these three floors is checked against its own plain tile.
    for (const std::string id : {"bf_dirt", "bf_road", "bf_water"}) {
        ASSERT_TRUE(table.entries.count(id)) << id;
        const Rect plain = table.entries.at(id);
        for (const auto& side : sides) {
            const std::string name = id + side.suffix;
            ASSERT_TRUE(table.entries.count(name)) << name;
            const Rect r = table.entries.at(name);
            ASSERT_EQ(r.right - r.left, 32) << name;
            ASSERT_EQ(r.bottom - r.top, 32) << name;
            int edge = 0, green = 0;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    // d is the pixel's distance to the nearest flagged side; every mask has at
                    // least one bit, so the starting 32 is always replaced.
                    int32_t d = 32;
                    // Distances from north, west, south and east in turn. For NW, pixel (5,25)
                    // gets min(25,5) = 5 and falls in neither band, while (25,22) gets 22 and is
                    // compared with the plain tile.
                    for (const auto& [bit, distance] : {std::pair{1, y}, {2, x}, {4, 31 - y}, {8, 31 - x}})
                        if (side.mask & bit)
                            d = std::min(d, distance);
                    const uint32_t p = atlas.pixel(r.left + x, r.top + y);
                    if (d == 0) {
                        ++edge;
                        // Takes bits 16–23 as red, 8–15 as green and 0–7 as blue; a pixel counts
                        // as grass when green beats both.
                        const uint32_t red = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, blue = p & 0xFF;
                        green += g > red && g > blue;
                    } else if (d >= 20) {
                        ASSERT_EQ(p, atlas.pixel(plain.left + x, plain.top + y))
                            << name << " " << x << "," << y;
                    }
                }
            // At least 80% of the outermost row or column on each flagged side must be grass; 26
            // of 32 passes a single side since 260 ≥ 256.
            EXPECT_GE(green * 10, edge * 8)
                << name << ": " << green << " of " << edge << " edge pixels are grass";
        }
    }
}

// What a unit may cross: no deep water, no blocking object or mark, no woods (their trees block).
std::vector<bool> bmapPassable(const BmapFile& map, const gdtest::World& w) {
    // Uses fields.at and objects.at, which throw for a name the definitions lack; the reading test
    // above checks these names first.
    const auto fields = bmapStructs(w, "field");
    const auto objects = bmapStructs(w, "object");
    const std::set<std::string> blocking = {"coll", "wall", "wall2", "break", "break2"};
    std::vector<bool> passable(map.cells.size(), true);
    for (size_t i = 0; i < map.cells.size(); ++i)
        for (const BmapLayer& layer : map.cells[i]) {
            if (layer.kind == 0) {
                const ScriptStruct& f = *fields.at(layer.name);
                // A floor with any member grows woods, so it blocks even when its type is not a
                // blocking one.
                passable[i] =
                    passable[i] && !blocking.count(toolstest::itemText(f, "type")) && toolstest::itemTexts(f, "member").empty();
            } else if (layer.kind == 1) {
                // Only the raw type is matched, so "coll" blocks whether or not blk is on.
                passable[i] = passable[i] && !blocking.count(toolstest::itemText(*objects.at(layer.name), "type"));
            } else if (layer.name == "#") {
                passable[i] = false;
            }
        }
    return passable;
}

// The armies can meet: from the start most of the field is reached on foot.
TEST(BundledBattleMaps, MostOfEachFieldIsReachedFromTheStart) {
    const auto w = gdtest::loadBundled("sc_border");
    for (const std::string& name : bmapMapNames()) {
        std::string why;
        const auto map = bmapRead(bmapBytes(e2e::readFile(kBmapScenario + "stage/" + name)), why);
        ASSERT_TRUE(map) << name << ": " << why;
        const std::vector<bool> passable = bmapPassable(*map, *w);
        std::vector<bool> reached(map->cells.size(), false);
        // The queue doubles as the list of reached cells: it is never popped, and its final size
        // is the count reached, start included.
        std::vector<size_t> queue;
        for (size_t i = 0; i < map->cells.size(); ++i)
            for (const BmapLayer& layer : map->cells[i])
                if (layer.kind > 1 && layer.name == "@")
                    queue.push_back(i);
        // Exactly one start cell, or the flood fill has no single source.
        ASSERT_EQ(queue.size(), 1u) << name;
        ASSERT_TRUE(passable[queue.front()]) << name << ": the start is blocked";
        reached[queue.front()] = true;
        size_t open = 0;
        for (const bool p : passable)
            open += p;
        for (size_t at = 0; at < queue.size(); ++at) {
            // Cell index back to column and row, the inverse of row*width + column.
            const int c = int(queue[at] % size_t(map->width)), r = int(queue[at] / size_t(map->width));
            // Four-way steps only: up, left, down, right, with off-map neighbours skipped.
            for (const auto& [dc, dr] : {std::pair{0, -1}, {-1, 0}, {0, 1}, {1, 0}}) {
                const int nc = c + dc, nr = r + dr;
                if (nc < 0 || nr < 0 || nc >= map->width || nr >= map->height)
                    continue;
                const size_t n = size_t(nr) * size_t(map->width) + size_t(nc);
                if (passable[n] && !reached[n]) {
                    reached[n] = true;
                    queue.push_back(n);
                }
            }
        }
        // The keep's courtyard opens only when its gate breaks; everything else is one field.
        EXPECT_GE(queue.size() * 10, open * 7)
            << name << ": " << queue.size() << " of " << open << " open cells";
    }
}

class BundledMapLoadTest : public ::testing::Test {
  protected:
    // Runs headless and swaps out the global picture table, so each test starts from a fresh block
    // pool with known records; TearDown puts both back.
    void SetUp() override {
        savedSession_ = plat::session();
        plat::SessionOptions headless = savedSession_;
        headless.headless = true;
        plat::setSession(headless);
        Block::createPool();
        Block::resetPool();
        savedPictures_ = imageUVs;
        // Every atlas name gets a record of its own, so the test can tell which picture a cell took.
        const std::string table = e2e::readFile(kBmapScenario + "image/imagedata.dat");
        const AtlasTable atlas =
            parseAtlasTable(reinterpret_cast<const uint8_t*>(table.data()), table.size());
        float serial = 1;
        for (const auto& [name, rect] : atlas.entries) {
            // The record's left coordinate is a unique whole number, exact as a float, so
            // pictureOf can map any cell's image back to its name. Names missing from the atlas
            // keep their saved records and map back to nothing.
            imageUVs[name] = ImageUV{serial, 0, serial + 1, 1, 1, 1};
            pictureNames_[serial] = name;
            ++serial;
        }
        // Scales are set after the records are replaced, in case they read the picture table.
        stage.setScales();
    }
    void TearDown() override {
        Block::resetPool();
        imageUVs = savedPictures_;
        quotaView = savedQuarter_;
        plat::setSession(savedSession_);
    }

    // Returns an empty string when the image's left coordinate is not one of the serial numbers
    // handed out in SetUp.
    std::string pictureOf(const ImageUV& uv) const {
        const auto it = pictureNames_.find(uv.left);
        return it == pictureNames_.end() ? std::string() : it->second;
    }

    NewGameStage stage;

  private:
    plat::SessionOptions savedSession_;
    std::map<std::string, ImageUV> savedPictures_;
    std::map<float, std::string> pictureNames_;
    // Taken when the fixture is built, before any test changes the view setting, so TearDown can
    // put it back.
    bool savedQuarter_ = quotaView;
};

TEST_F(BundledMapLoadTest, EveryMapLoadsWithoutAMessageAndEveryCellHasItsPicture) {
    const auto w = gdtest::loadBundled("sc_border");
    // Definitions are read once and kept for every map and both views.
    stage.readDefinitions(*w->data);
    const std::vector<std::string> names = bmapMapNames();
    ASSERT_GE(names.size(), 3u);
    // Each map is loaded twice, once in each view. Border and altitude counts are summed over all
    // maps per view.
    for (const bool quarter : {true, false}) {
        quotaView = quarter;
        int borders = 0, raised = 0;
        for (const std::string& name : names) {
            const std::string where = name + (quarter ? " (quarter view)" : " (flat)");
            const std::string text = e2e::readFile(kBmapScenario + "stage/" + name);
            const std::vector<uint8_t> bytes = bmapBytes(text);
            std::string why;
            const auto file = bmapRead(bytes, why);
            ASSERT_TRUE(file) << where << ": " << why;
            // Reseeding with the same value before each load makes any random choice during
            // loading repeat from run to run.
            plat::srand15(23);
            stage.loadMap(nullptr, nullptr, bytes, "stage/" + name);
            EXPECT_TRUE(stage.loadMessages.empty())
                << where << ": " << (stage.loadMessages.empty() ? "" : stage.loadMessages.front());
            ASSERT_EQ(stage.width, file->width) << where;
            ASSERT_EQ(stage.height, file->height) << where;
            size_t placements = 0;
            for (const auto& cell : file->cells)
                for (const BmapLayer& layer : cell)
                    placements += layer.kind > 1 && layer.name != "@" && layer.name != "#";
            EXPECT_EQ(stage.namedPlacements.size(), placements) << where;
            EXPECT_GE(stage.startDirection, 0) << where;
            EXPECT_LE(stage.startDirection, 7) << where;
            // More than 100 placed objects per map, so a loader that dropped objects would be
            // caught.
            EXPECT_GT(stage.placedObjects.size(), 100u) << where;
            for (int32_t r = 0; r < stage.height; ++r)
                for (int32_t c = 0; c < stage.width; ++c) {
                    const FieldData& cell = stage.cell(c, r);
                    const std::string picture = pictureOf(cell.image);
                    ASSERT_FALSE(picture.empty())
                        << where << " cell " << c << "," << r << " " << cell.fieldName;
                    const char last = picture.back();
                    // All eight border suffixes end in N, S, E or W, so the last letter is enough
                    // to count a border picture.
                    borders += last == 'N' || last == 'S' || last == 'E' || last == 'W';
                    raised += cell.altitude > 0;
                }
        }
        // Both counts must pass in each view, so neither view may lose borders or heights.
        EXPECT_GT(borders, 50) << "quarter view " << quarter;
        EXPECT_GT(raised, 100) << "quarter view " << quarter;
    }
}

} // namespace

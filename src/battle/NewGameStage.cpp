/*
 * Builds a battle stage's field from script definitions and map bytes. readDefinitions turns the
 * script's "object" and "field" structs into definitions by tag, so it has to run before a load;
 * names without a definition are skipped. loadMap clears the previous load, and loadBytes then
 * reads the cells one after another: it sets each cell's picture and altitude, spawns blockers,
 * breakable units and dungeon objects, and paints the minimap's colour grid. In quarter view
 * buildTerrain then smooths the relief, marks raised cells to be drawn among sprites, joins
 * neighbouring corners and files the cells into 16-pixel display buckets, which groundPointAt
 * searches and caches. When the game window's model is a NewGameModel, the blocked cells also go
 * to its route finder, whose area graph is built at the end of a load.
 */
#include "battle/NewGameStage.h"

#include "battle/BattleHost.h"
#include "battle/Block.h"
#include "battle/DungeonObjects.h"
#include "battle/FieldData.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/StaticUnit.h"
#include "base/DataPath.h"
#include "engine/GameMngBase.h"
#include "engine/ImageAtlas.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Minimap colours painted over a cell's terrain colour: one for the three wall-like kinds, one for
// each breakable kind, and marks for the dungeon goal, start and boxes.
constexpr int32_t kWallColour = 0x404040;
constexpr int32_t kBreakColour = 0x202060;
constexpr int32_t kBreak2Colour = 0x204060;
constexpr int32_t kGoalColour = 0xFFFF00;
constexpr int32_t kStartColour = 0x0000FF;
constexpr int32_t kBoxColour = 0x00FFFF;
// Limit on a cell's relief after smoothing, used in both directions: altitudes are clamped into
// [-256, 256].
constexpr int32_t kMaxAltitude = 256;

// Collects the text of each data element of a script list, in order; elements that are not data
// are skipped, so the answer can be shorter than the list.
std::vector<std::string> listTexts(const ScriptBlock& list) {
    std::vector<std::string> texts;
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            texts.push_back(d->text);
    return texts;
}

// Saturates instead of wrapping; for example, a castle value of 30,000,000 times 100 gives
// 3,000,000,000, which comes back as 2147483647.
int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Maps a type word to its position in this list plus one, so "floor" gives 1 and "wall" gives 3;
// any other word, including an empty one, gives kPlainObject. The match is exact and
// case-sensitive.
int32_t objectTypeOf(const std::string& text) {
    static const char* const names[] = {"floor",  "coll", "wall",  "wall2", "break",
                                        "break2", "goal", "start", "box"};
    for (int32_t i = 0; i < 9; ++i)
        if (text == names[i])
            return i + 1;
    return kPlainObject;
}

// Only the three wall-like words give a field a type; anything else gives 0, and loadBytes puts no
// blocker under a field of type 0.
int32_t fieldTypeOf(const std::string& text) {
    if (text == "coll")
        return kCollObject;
    if (text == "wall")
        return kWallObject;
    if (text == "wall2")
        return kWall2Object;
    return 0;
}

// A definition that carries only a type, with every other field at its default; loadBytes spawns
// one of these as the blocker of a single cell.
MapObjectDef blockingDef(int32_t type) {
    MapObjectDef def;
    def.type = type;
    return def;
}

int32_t ceilToInt(double v) {
    return static_cast<int32_t>(std::ceil(v));
}

} // namespace

NewGameStage::NewGameStage() = default;
NewGameStage::~NewGameStage() = default;

// A null owner leaves model_ and the definitions as they were, but still clears manager, which
// switches gameEvent and every later load to their manager-less paths. The dynamic_cast gives a
// null model_ when the window's model is of another class, and then all route-finder calls are
// skipped.
void NewGameStage::readDefinitions(GameManager* owner) {
    manager = owner;
    if (!owner)
        return;
    model_ = dynamic_cast<NewGameModel*>(battleHost().engineOf(*owner).gameWindow.model());
    readDefinitions(battleHost().dataOf(*owner));
}

// Tags already present are overwritten and other tags are kept, because the definition tables are
// not cleared here; only the bucket and minimap tables are emptied.
void NewGameStage::readDefinitions(const GameData& data) {
    setScales();
    bucketStarts.clear();
    bucketCells.clear();
    bucketColumns = bucketRows = 0;
    minimapGrid.clear();
    minimapColumns = minimapRows = 0;

    // Each field is read by kind, tag and key; a missing key is treated as zero or as an empty
    // text, and the fallbacks below rely on that.
    auto number = [&](std::string_view kind, const std::string& tag, std::string_view key) {
        return data.getStructValue(kind, tag, key).number;
    };
    auto text = [&](std::string_view kind, const std::string& tag, std::string_view key) {
        return data.getStructValue(kind, tag, key).text;
    };
    if (const ScriptStructTable* table = data.scripts.findKind("object")) {
        for (const auto& [tag, structure] : table->structs()) {
            MapObjectDef def;
            // A zero under the long key falls back to the short key, so a definition can use
            // either name; alpha ends at 255 and radius at 16 when both keys are zero or missing.
            def.width = number("object", tag, "width");
            if (def.width == 0)
                def.width = number("object", tag, "w");
            def.height = number("object", tag, "height");
            if (def.height == 0)
                def.height = number("object", tag, "h");
            def.alpha = number("object", tag, "alpha");
            if (def.alpha == 0)
                def.alpha = number("object", tag, "a");
            if (def.alpha == 0)
                def.alpha = 255;
            def.radius = number("object", tag, "radius");
            if (def.radius == 0)
                def.radius = 16;
            def.image = text("object", tag, "image");
            if (def.image.empty())
                def.image = tag;
            def.members = listTexts(data.getStructList("object", tag, "member", 0));
            def.type = objectTypeOf(text("object", tag, "type"));
            // Only the exact text "on" makes an object block; in loadBytes such an object is split
            // into per-cell blockers and a separate non-blocking picture.
            def.blocks = text("object", tag, "blk") == "on";
            objectDefs.insert_or_assign(tag, std::move(def));
        }
    }
    if (const ScriptStructTable* table = data.scripts.findKind("field")) {
        for (const auto& [tag, structure] : table->structs()) {
            MapFieldDef def;
            def.edge = text("field", tag, "edge") == "on";
            def.alt = number("field", tag, "alt");
            def.altMax = number("field", tag, "altMax");
            // The attribute, joint and id texts are copied as given; joint and id decide later
            // which neighbours produce an edge picture.
            def.attr = text("field", tag, "attr");
            def.joint = text("field", tag, "joint");
            def.id = text("field", tag, "id");
            if (def.id.empty())
                def.id = tag;
            def.image = text("field", tag, "image");
            if (def.image.empty())
                def.image = tag;
            def.members = listTexts(data.getStructList("field", tag, "member", 0));
            def.altImages = listTexts(data.getStructList("field", tag, "add2", 0));
            // Shifts past the fourth item would leave the 32 bits.
            uint32_t colour = 0;
            int32_t shift = 0;
            // The first item fills the lowest byte; for example, items 16, 32, 48 give 0x302010.
            // An element that is not data still uses up a byte slot, with the value zero.
            for (const ScriptElement* e : data.getStructList("field", tag, "color", 0).elements) {
                if (shift > 24)
                    break;
                const auto* d = dynamic_cast<const ScriptData*>(e);
                colour |= static_cast<uint32_t>(d ? d->number : 0) << shift;
                shift += 8;
            }
            def.colour = static_cast<int32_t>(colour);
            def.type = fieldTypeOf(text("field", tag, "type"));
            // Smoothing is on unless the text is exactly "off", so a missing key means the field
            // is smoothed.
            def.smooth = text("field", tag, "smooth") != "off";
            fieldDefs.insert_or_assign(tag, std::move(def));
        }
    }
}

// Returns the stage to the state with no map: no cells, tables, caches, placements or messages.
// loadMap calls it before loadBytes, so the messages of one load never mix with those of another.
void NewGameStage::clearForLoad() {
    minimapGrid.clear();
    minimapColumns = minimapRows = 0;
    bucketStarts.clear();
    bucketCells.clear();
    bucketColumns = bucketRows = 0;
    cells.reset();
    width = height = 0;
    altitudeCache.clear();
    placedObjects.clear();
    namedPlacements.clear();
    tempPersons.clear();
    loadMessages.clear();
    // Off the screen first, should the stage that showed them still be up.
    removeDungeonObjects();
    dungeonObjects_.clear();
    // Each border line is reset to its default; buildBorderLines fills them again once the new
    // size is set.
    for (BorderLine& line : borderLines)
        line = {};
}

// With a manager the host's battle state is used; without one, the answer is whatever gameEvent_
// holds.
BattleState* NewGameStage::gameEvent() const {
    return manager ? &battleHost().stateOf(*manager) : gameEvent_;
}

// Takes the dungeon objects off their owners without freeing them: dungeonObjects_ still owns
// them, and clearForLoad frees them next. The entrance, exit and box pointers refer into those
// objects, so they are cleared here.
void NewGameStage::removeDungeonObjects() {
    for (const std::unique_ptr<Block>& object : dungeonObjects_)
        if (object->owner)
            object->owner->removeChara(object.get(), false);
    dungeonEntrance = nullptr;
    dungeonExit = nullptr;
    boxes.clear();
}

// Builds an empty stage of the given pixel size: no cells are read, the minimap grid is the full
// kGridCells square of zeros, and the start point is the centre, facing direction 4.
void NewGameStage::reset(int32_t widthPx, int32_t heightPx) {
    clearForLoad();
    minimapColumns = minimapRows = MiniMapWnd::kGridCells;
    minimapGrid.assign(size_t(MiniMapWnd::kGridCells) * MiniMapWnd::kGridCells, 0);
    setSize(true, widthPx, heightPx);
    // No terrain to show: the last battle's minimap must not keep its marks and scales.
    if (manager)
        miniMapWnd.build(&battleHost().engineOf(*manager).gameWindow, battleHost().stateOf(*manager).player, 0, 0, Rect{});
    startDisplayPoint = displayCentre;
    startMapPoint = mapCentre;
    startDirection = 4;
    startFlag = false;
}

// A missing file is not a fault: bytes stay empty and present stays false, so loadBytes builds an
// empty kMissingMapCells square. A file that exists but fails to read, or is larger than
// kMaxMapBytes, builds the same empty square and also adds one refusal message.
void NewGameStage::loadMap(SpotData* spot, Person* commander, std::string_view name) {
    const std::string label = "stage/" + std::string(name) + ".map";
    const std::string path = resolveDataPath(label);
    std::optional<std::vector<uint8_t>> bytes;
    bool refused = false;
    if (!path.empty() && plat::isRegularFile(path)) {
        bytes = plat::readWholeFile(path, kMaxMapBytes);
        refused = !bytes;
    }
    clearForLoad();
    // The message is added after clearForLoad, which would otherwise erase it; loadBytes shows it
    // together with its own faults.
    if (refused)
        loadMessages.push_back(label + "\nマップファイルが大きすぎるか読み込めません");
    loadBytes(spot, commander, bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>(),
              bytes.has_value(), label);
}

// Bytes passed in count as present, so fewer than two bytes is reported as a map that ends early.
void NewGameStage::loadMap(SpotData* spot, Person* commander, std::span<const uint8_t> bytes,
                           std::string_view label) {
    clearForLoad();
    loadBytes(spot, commander, bytes, true, std::string(label));
}

namespace {

// One read of a map's cells: the faults found, each reported once.
struct MapReader {
    // Reading starts at offset 2, after the column and row counts. Each fault is a flag rather
    // than a count, so a map with many bad cells shows each message once.
    enum Fault { kEndsEarly, kTooManyLayers, kTooManyObjects, kTooManyPlacements, kFaultCount };

    size_t pos = 2;
    bool faults[kFaultCount] = {};

    void fault(Fault f) { faults[f] = true; }
};

// The texts state the limits as 64 layers, 131072 objects and 4096 placements; every fault other
// than the first three gets the placement text.
const char* faultText(int32_t fault) {
    switch (fault) {
    case MapReader::kEndsEarly:
        return "マップデータが途中で終わっています";
    case MapReader::kTooManyLayers:
        return "一つのマスの層が多すぎます（64まで）";
    case MapReader::kTooManyObjects:
        return "オブジェクトが多すぎます（131072まで）";
    default:
        return "名前付きの配置が多すぎます（4096まで）";
    }
}

// The dungeon marks are kept until every cell's terrain colour is painted, so that cells read
// later cannot paint over them.
struct MinimapMark {
    int32_t column;
    int32_t row;
    int32_t colour;
};

} // namespace

// The map is a column byte, a row byte, and then, for each cell row by row, a series of layers. A
// layer is a signed kind byte and a name ended by 0xFE, when more layers follow, or by 0xFF, which
// ends the cell; a kind byte of 0xFF on its own ends a cell that has no layers.
void NewGameStage::loadBytes(SpotData* spot, Person* commander, std::span<const uint8_t> bytes, bool present,
                             const std::string& label) {
    MapReader reader;
    // A zero column or row count is treated like a missing file, an empty kMissingMapCells square,
    // with no fault reported.
    const bool hasData = present && bytes.size() >= 2 && bytes[0] != 0 && bytes[1] != 0;
    if (present && bytes.size() < 2)
        reader.fault(MapReader::kEndsEarly);
    const int32_t columns = hasData ? bytes[0] : kMissingMapCells;
    const int32_t rows = hasData ? bytes[1] : kMissingMapCells;

    // The route finder is sized before any cell is marked blocked during the read.
    if (model_)
        model_->resetAreas(columns, rows);
    setSize(false, columns * kCellPixels, rows * kCellPixels);
    width = columns;
    height = rows;
    // Every cell starts default-built, so cells after a fault that stops the read keep empty names
    // and zero altitude.
    cells = std::make_unique<FieldData[]>(size_t(columns) * size_t(rows));
    // Uses the map rectangle and display centre as they stand after setSize above.
    buildBorderLines();

    // The minimap's grid fixes the sizes of the terrain colours painted below.
    if (manager)
        miniMapWnd.build(&battleHost().engineOf(*manager).gameWindow, battleHost().stateOf(*manager).player, rows, columns,
                         displayRect);
    // The grid size comes from the minimap's own rule, so the colours painted below match the grid
    // the minimap was just built with.
    int32_t gridColumns = 0, gridRows = 0;
    MiniMapWnd::gridSize(rows, columns, gridColumns, gridRows);
    minimapColumns = gridColumns;
    minimapRows = gridRows;
    minimapGrid.assign(size_t(gridColumns) * size_t(gridRows), kNoColour);
    // Minimap squares per map cell; for example, 64 columns on a 128-square grid give sx 2, so
    // each cell paints two squares across.
    const double sx = double(gridColumns) / columns, sy = double(gridRows) / rows;

    // Only a spot held by a power with a non-empty id gives a castle value: the spot's castle
    // times 100, saturated. The value goes to each breakable object made below.
    castleValue = 0;
    if (spot) {
        const PowerData* owner = spot->getPower();
        if (owner && !owner->id.empty())
            castleValue = clampToInt(int64_t(spot->castle) * 100);
    }

    startMapPoint = mapCentre;
    startDisplayPoint = displayCentre;
    // The start direction stays kNoneValue unless a "@" placement sets it.
    startDirection = kNoneValue;
    startFlag = false;

    if (hasData) {
        // One flag per cell, so that wide blocking objects that overlap do not file two blockers
        // under the same cell.
        std::vector<uint8_t> blocked(size_t(columns) * size_t(rows), 0);
        std::vector<MinimapMark> marks;
        // Clipped to the grid, so rectangles grown past the edge paint only their inside part.
        auto paint = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t colour) {
            for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, gridRows); ++y)
                for (int32_t x = std::max(x0, 0); x < std::min(x0 + w, gridColumns); ++x)
                    minimapGrid[size_t(y) * size_t(gridColumns) + size_t(x)] = colour;
        };
        // Paints the cell's squares grown by grow on each side; for example, c 10, sx 2 and grow 1
        // paint from square 19, four squares wide. A grid with no rows has sy 0, and then nothing
        // is painted.
        auto paintCell = [&](int32_t c, int32_t r, int32_t grow, int32_t colour) {
            if (sy == 0)
                return;
            paint(ceilToInt(c * sx) - grow, ceilToInt(r * sy) - grow, ceilToInt(sx) + 2 * grow,
                  ceilToInt(sy) + 2 * grow, colour);
        };
        // Counts toward the kMaxObjects limit; past it, the object is dropped and the fault is
        // raised once. A spawn that returns null is not recorded.
        auto place = [&](const MapObjectDef& def, const Point& at) -> Block* {
            if (placedObjects.size() >= kMaxObjects) {
                reader.fault(MapReader::kTooManyObjects);
                return nullptr;
            }
            Block* block = Block::spawnForObject(def, manager ? &battleHost().engineOf(*manager).gameWindow : nullptr, at.x, at.y);
            if (block)
                placedObjects.push_back(block);
            return block;
        };
        // The commander owns the object; the game state learns of the breakable kind.
        auto placeStatic = [&](const MapObjectDef& def, const Point& at, const std::string& name) {
            if (placedObjects.size() >= kMaxObjects) {
                reader.fault(MapReader::kTooManyObjects);
                return;
            }
            // A stage loaded without a manager has no game data or state for the object to use.
            StaticUnit* object =
                StaticUnit::setupFromObject(manager ? &battleHost().engineOf(*manager).gameWindow : nullptr, at.x, at.y, def, name,
                                            castleValue, commander, manager ? &battleHost().dataOf(*manager) : nullptr,
                                            manager ? &battleHost().stateOf(*manager) : nullptr, this);
            // Without a commander, ownerlessObjects keeps the object; placedObjects receives it in
            // every case.
            if (!commander)
                ownerlessObjects.emplace_back(object);
            placedObjects.push_back(object);
            if (def.type == kBreak2Object && manager)
                battleHost().stateOf(*manager).addBreakableUnit(object);
        };
        // Non-skill boxes are numbered in map order; a skill box takes its name off the floor's
        // remaining items instead.
        int32_t boxNumber = 0;
        // Without a battle state there is no game data, so boxes below are only numbered in map
        // order, with no contents looked up.
        BattleState* event = gameEvent();
        GameData* data = event ? event->gameData : nullptr;
        GameWindow* window = manager ? &battleHost().engineOf(*manager).gameWindow : nullptr;
        // The goal and the start replace dungeonExit and dungeonEntrance, so with several of them
        // the last one read wins. Every other kind given here becomes a box.
        auto placeDungeonObject = [&](const MapObjectDef& def, const Point& at, const std::string& name) {
            if (placedObjects.size() >= kMaxObjects) {
                reader.fault(MapReader::kTooManyObjects);
                return;
            }
            std::unique_ptr<DGoal> object;
            if (def.type == kGoalObject) {
                object = std::make_unique<DGoal>(window, at.x, at.y, def.width, def.height, def.image);
                dungeonExit = object.get();
            } else if (def.type == kStartObject) {
                auto entrance = std::make_unique<DStart>(window, at.x, at.y, def.width, def.height, def.image);
                dungeonEntrance = entrance.get();
                object = std::move(entrance);
            } else {
                // The box's index is its map-order number, or -1 when the variable named by its
                // contents exists and is nonzero.
                int32_t index = boxNumber;
                std::string opened;
                if (data) {
                    DungeonFloor& floor = event->currentDungeonFloor;
                    const BoxContents contents = DItem::resolveContents(*data, floor, name, boxNumber);
                    if (const ScriptVar* v = data->peekVariable(contents.variable); v && v->value != 0)
                        index = -1;
                    // A skill box removes the first entry with its name from the floor's remaining
                    // items and does not advance the numbering; every other box advances it.
                    if (contents.skillBox) {
                        std::vector<std::string>& items = floor.remainingItems;
                        if (const auto it = std::find(items.begin(), items.end(), name); it != items.end())
                            items.erase(it);
                    } else {
                        ++boxNumber;
                    }
                    // The opened picture is the object's "image2" text, empty when it has none.
                    opened = data->getStructValue("object", name, "image2").text;
                } else {
                    ++boxNumber;
                }
                auto box = std::make_unique<DItem>(window, at.x, at.y, def.width, def.height, def.image, name, index,
                                                   opened);
                boxes.push_back(box.get());
                object = std::move(box);
            }
            // Each dungeon object gets the event and this stage. placedObjects holds a plain
            // pointer for lifting and filing, while dungeonObjects_ owns the object until
            // clearForLoad.
            object->gameEvent = event;
            object->stage = this;
            placedObjects.push_back(object.get());
            dungeonObjects_.push_back(std::move(object));
        };
        // The route finder takes the row first, the reverse of this lambda's order.
        auto markBlocked = [&](int32_t c, int32_t r) {
            blocked[size_t(r) * size_t(columns) + size_t(c)] = 1;
            if (model_)
                model_->markBlocked(r, c);
        };
        // Names without an object definition are skipped silently. A colour of -1 means the cell's
        // minimap square keeps its terrain colour.
        auto placeObject = [&](int32_t c, int32_t r, const Point& at, const std::string& name) {
            const auto found = objectDefs.find(name);
            if (found == objectDefs.end())
                return;
            const MapObjectDef& def = found->second;
            int32_t colour = -1;
            switch (def.type) {
            case kCollObject:
            case kWallObject:
            case kWall2Object:
                colour = kWallColour;
                // A blocking wall becomes invisible blockers over its footprint in cells, but not
                // in its first row or first column, and also not in its second column when it is
                // more than two cells wide. For example, 3 cells wide and 2 high at column 5, row
                // 7: c0 is 7 and c1 is 7, rows run from 8 to 8, so one blocker goes at (7, 8).
                // Cells that already block are passed over.
                if (def.blocks) {
                    // Only the cells inside the map: the object may reach past its edge.
                    const int64_t wide = def.width / kCellPixels, high = def.height / kCellPixels;
                    const int64_t c0 = int64_t(c) + 1 + (wide > 2 ? 1 : 0),
                                  c1 = std::min<int64_t>(c + wide - 1, columns - 1);
                    const int64_t r1 = std::min<int64_t>(r + high - 1, rows - 1);
                    for (int64_t rr = int64_t(r) + 1; rr <= r1; ++rr)
                        for (int64_t cc = c0; cc <= c1; ++cc) {
                            if (blocked[size_t(rr) * size_t(columns) + size_t(cc)])
                                continue;
                            const auto ci = static_cast<int32_t>(cc), ri = static_cast<int32_t>(rr);
                            place(blockingDef(def.type), mapToDisplay(ci * kCellPixels + kCellPixels / 2,
                                                                      ri * kCellPixels + kCellPixels / 2));
                            markBlocked(ci, ri);
                        }
                    // The picture itself is placed once as a plain, non-blocking object, centred
                    // horizontally on the footprint and anchored 16 pixels above its lower edge.
                    MapObjectDef visible = def;
                    visible.type = kPlainObject;
                    visible.blocks = false;
                    place(visible, mapToDisplay(clampToInt(int64_t(c) * kCellPixels + def.width / 2),
                                                clampToInt(int64_t(r) * kCellPixels + def.height - 16)));
                } else {
                    // A non-blocking wall is one object at the cell's display point that the
                    // battle state also lists, and it blocks only this cell.
                    if (Block* block = place(def, at); block && manager)
                        battleHost().stateOf(*manager).battleObjects.push_back(block);
                    markBlocked(c, r);
                }
                break;
            case kBreakObject:
            case kBreak2Object:
                // Breakable objects are made through placeStatic; they are not marked blocked
                // here.
                colour = def.type == kBreakObject ? kBreakColour : kBreak2Colour;
                placeStatic(def, at, name);
                break;
            case kGoalObject:
            case kStartObject:
            case kBoxObject:
                // The mark waits in marks and is painted after all the terrain, grown by two
                // squares.
                placeDungeonObject(def, at, name);
                marks.push_back({c, r,
                                 def.type == kGoalObject    ? kGoalColour
                                 : def.type == kStartObject ? kStartColour
                                                            : kBoxColour});
                break;
            default:
                place(def, at);
                break;
            }
            // Wall-like and breakable objects paint their colour over the cell's square, grown by
            // one square on each side.
            if (colour >= 0)
                paintCell(c, r, 1, colour);
        };

        // In quarter view the start direction turns by one eighth; for example, a direction of 2
        // gives (90 + 45) / 45 + 0.5 = 3.5, truncated to 3, while flat view gives 2.5, truncated
        // to 2.
        const int32_t quarterTurn = quarterView() ? 45 : 0;
        std::string name;
        bool stop = false;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                FieldData& cell = this->cell(c, r);
                // The centre of the cell in map pixels, the point to which a "@" placement moves
                // the start.
                const Point mapPoint{c * kCellPixels + kCellPixels / 2, r * kCellPixels + kCellPixels / 2};
                const Point p = mapToDisplay(mapPoint.x, mapPoint.y);
                // Every cell knows its place on the display, so that the relief never pulls the
                // corners of its neighbours toward the origin.
                cell.centre = p;
                // After a fault that stops the read, the remaining cells only get outlines at
                // their display points; no more bytes are read.
                if (stop) {
                    setCellOutline(cell, p.x, p.y);
                    continue;
                }
                // Counts every layer of this cell, including those past the limit, so that the
                // limit fault can be raised.
                int32_t layers = 0;
                for (;;) {
                    // Running out of bytes before the cell's end ends the whole read, not just
                    // this cell.
                    if (reader.pos >= bytes.size()) {
                        reader.fault(MapReader::kEndsEarly);
                        stop = true;
                        break;
                    }
                    // Read as signed, so the end byte 0xFF arrives as -1; kinds of 0x80 and above
                    // are negative and fall to the placement branch.
                    const auto kind = static_cast<int8_t>(bytes[reader.pos++]);
                    if (kind == -1) {
                        setCellOutline(cell, p.x, p.y);
                        cell.drawLate = false;
                        break;
                    }
                    name.clear();
                    uint8_t terminator = 0;
                    // Bytes past kMaxNameBytes are still read but dropped, so a long name is cut
                    // off while the reading stays in step.
                    while (reader.pos < bytes.size()) {
                        const uint8_t b = bytes[reader.pos++];
                        if (b == 0xFE || b == 0xFF) {
                            terminator = b;
                            break;
                        }
                        if (name.size() < kMaxNameBytes)
                            name.push_back(static_cast<char>(b));
                    }
                    // No 0xFE or 0xFF before the end of the bytes means the name was cut off.
                    if (terminator == 0) {
                        reader.fault(MapReader::kEndsEarly);
                        stop = true;
                        break;
                    }
                    // Layers past the limit are read and ignored, so the cell's later layers and
                    // the following cells still line up.
                    if (++layers > kMaxLayersPerCell) {
                        reader.fault(MapReader::kTooManyLayers);
                    } else if (kind == 0) {
                        const auto found = fieldDefs.find(name);
                        int32_t colour = 0;
                        if (found != fieldDefs.end()) {
                            const MapFieldDef& def = found->second;
                            std::string picture = def.image;
                            // When there are alternative pictures, randomInt chooses among them
                            // and the main image is not used.
                            if (!def.altImages.empty())
                                picture = def.altImages[size_t(randomInt(0, int64_t(def.altImages.size())))];
                            // A fixed altitude when altMax is zero, otherwise a random one between
                            // alt and altMax.
                            const int32_t altitude =
                                def.altMax == 0 ? def.alt : randomInt(def.alt, def.altMax);
                            cell.image = getImageUV(picture);
                            cell.fieldName = name;
                            cell.attr = def.attr;
                            cell.id = def.id;
                            cell.altitude = cell.baseAltitude = altitude;
                            // Mode 0 takes no part in smoothing; mode 1, a fixed altitude, is
                            // smoothed in every pass; mode 2, a random altitude, only in the first
                            // pass and with a heavier weight on its own value (see buildTerrain).
                            cell.smoothMode = !def.smooth ? 0 : def.altMax != 0 ? 2 : 1;
                            cell.column = c;
                            cell.row = r;
                            colour = def.colour;
                            // Wall-like fields put an invisible blocker on the cell and mark it
                            // blocked.
                            if (def.type != 0) {
                                place(blockingDef(def.type), p);
                                markBlocked(c, r);
                            }
                        }
                        setCellOutline(cell, p.x, p.y);
                        cell.drawLate = false;
                        paintCell(c, r, 0, colour);
                        // A field with members also places one of them, chosen by randomInt, as an
                        // object layer on this cell.
                        if (found != fieldDefs.end() && !found->second.members.empty()) {
                            const std::vector<std::string>& members = found->second.members;
                            placeObject(c, r, p, members[size_t(randomInt(0, int64_t(members.size())))]);
                        }
                    } else if (kind == 1) {
                        placeObject(c, r, p, name);
                    } else {
                        // The low four bits minus 2 give the direction, so low bits 0 to 15 give
                        // -2 to 13; the high four bits are flags.
                        const int32_t direction = (kind & 15) - 2;
                        const int32_t flags = (kind >> 4) & 15;
                        // "@" moves the start here: flags 1 or 3 also set the direction, and flags
                        // 2 or 3 set startFlag. "#" is a bare blocker; any other name is stored as
                        // a named placement, up to kMaxNamedPlacements.
                        if (name == "@") {
                            startMapPoint = mapPoint;
                            startDisplayPoint = p;
                            if (flags == 1 || flags == 3)
                                startDirection =
                                    static_cast<int32_t>((direction * 45 + quarterTurn) / 45.0 + 0.5) % 8;
                            if (flags == 2 || flags == 3)
                                startFlag = true;
                        } else if (name == "#") {
                            setCellOutline(cell, p.x, p.y);
                            place(blockingDef(kCollObject), p);
                            markBlocked(c, r);
                        } else if (namedPlacements.size() >= kMaxNamedPlacements) {
                            reader.fault(MapReader::kTooManyPlacements);
                        } else {
                            namedPlacements.push_back({name, p.x, p.y, direction, flags});
                        }
                    }
                    // 0xFE goes on to the next layer of the same cell.
                    if (terminator == 0xFF)
                        break;
                }
            }
        }

        // Painted after all terrain, grown by two squares, so a dungeon mark stays visible over
        // its neighbours' colours.
        for (const MinimapMark& mark : marks)
            paintCell(mark.column, mark.row, 2, mark.colour);

        // Borders toward differing neighbours.
        static const char* const suffixes[16] = {nullptr, "N",     "W",     "NW",   "S",     nullptr,
                                                 "SW",    nullptr, "E",     "NE",   nullptr, nullptr,
                                                 "SE",    nullptr, nullptr, nullptr};
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                FieldData& cell = this->cell(c, r);
                if (cell.fieldName.empty())
                    continue;
                const auto found = fieldDefs.find(cell.fieldName);
                if (found == fieldDefs.end() || !found->second.edge)
                    continue;
                const std::string& joint = found->second.joint;
                // Bit 0 stands for north, 1 for west, 2 for south and 3 for east, as set by steps.
                // A neighbour counts when its id differs and, if the field names a joint, only
                // when its id is that joint. For example, differing neighbours to the north and
                // west give mask 3 and the picture id + "NW"; masks without a suffix, such as
                // north with south, keep the picture.
                int32_t mask = 0;
                const int32_t steps[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
                for (int32_t i = 0; i < 4; ++i) {
                    const int32_t nc = c + steps[i][0], nr = r + steps[i][1];
                    // Neighbours off the map never count, so cells on the map's edge get no border
                    // toward it.
                    if (nc < 0 || nr < 0 || nc >= columns || nr >= rows)
                        continue;
                    const std::string& other = this->cell(nc, nr).id;
                    if (other != cell.id && (joint.empty() || other == joint))
                        mask |= 1 << i;
                }
                if (suffixes[mask])
                    cell.image = getImageUV(cell.id + suffixes[mask]);
            }

        // Runs before the objects are lifted below, since the lifting reads the smoothed
        // altitudes.
        buildTerrain();
        // Units stand as high as the ground under them in either view, so the objects do too: a
        // breakable one keeps its own box, a block's shrinks to the middle of its picture.
        for (Chara* object : placedObjects) {
            if (auto* breakable = dynamic_cast<StaticUnit*>(object)) {
                // Uses the altitude of the cell under the object's foot, or 0 off the map, and
                // shifts both edges of its box by it.
                const FieldData* ground = cellAt(breakable->footX, breakable->footY);
                const int32_t altitude = ground ? ground->altitude : 0;
                breakable->top = saturate(int64_t(breakable->top) - altitude);
                breakable->bottom = saturate(int64_t(breakable->bottom) - altitude);
                breakable->updateCorners();
            } else if (auto* block = dynamic_cast<Block*>(object)) {
                Block::liftToTerrain(block, this);
            }
        }
        // Built last, once every blocker of the map is marked.
        if (model_)
            model_->buildAreaGraph();
    }

    // Runs even when there was no data, so a map shorter than two bytes is reported; each stored
    // message, including a refusal from loadMap, is shown in turn.
    for (int32_t f = 0; f < MapReader::kFaultCount; ++f)
        if (reader.faults[f])
            loadMessages.push_back(label + "\n" + faultText(f));
    for (const std::string& message : loadMessages)
        plat::showMessage(message);
}

// Stores each map edge in order (top, left, bottom, right) as a display line measured from the
// display centre with y pointing up, in the form y = a x + c with b = -1. An edge that is vertical
// on screen gets a and c of zero, and borderPoint handles that case apart.
void NewGameStage::buildBorderLines() {
    const Point corners[4][2] = {{{mapRect.left, mapRect.top}, {mapRect.right, mapRect.top}},
                                 {{mapRect.left, mapRect.top}, {mapRect.left, mapRect.bottom}},
                                 {{mapRect.left, mapRect.bottom}, {mapRect.right, mapRect.bottom}},
                                 {{mapRect.right, mapRect.top}, {mapRect.right, mapRect.bottom}}};
    for (int32_t i = 0; i < 4; ++i) {
        const Point p1 = mapToDisplay(corners[i][0].x, corners[i][0].y);
        const Point p2 = mapToDisplay(corners[i][1].x, corners[i][1].y);
        BorderLine& line = borderLines[i];
        line.x1 = double(p1.x) - displayCentre.x;
        line.y1 = double(displayCentre.y) - p1.y;
        line.x2 = double(p2.x) - displayCentre.x;
        line.y2 = double(displayCentre.y) - p2.y;
        line.b = -1;
        if (line.x2 != line.x1) {
            line.a = (line.y2 - line.y1) / (line.x2 - line.x1);
            line.c = line.y1 - line.a * line.x1;
        } else {
            line.a = 0;
            line.c = 0;
        }
    }
}

// In quarter view a cell is a diamond around (x, y) whose half-diagonal is scaled by the stage's
// scales and rounded. Its draw key is one below its top corner, so cells whose top is lower on the
// screen sort later.
void NewGameStage::setCellOutline(FieldData& cell, int32_t x, int32_t y) {
    if (!quarterView()) {
        GameStage::setCellOutline(cell, x, y);
        return;
    }
    const auto dy = static_cast<int32_t>(kCellHalfDiagonal * scaleY + 0.5);
    const auto dx = static_cast<int32_t>(kCellHalfDiagonal * scaleX + 0.5);
    cell.cornerPoints[FieldData::kTopCorner] = {x, saturate(int64_t(y) - dy)};
    cell.cornerPoints[FieldData::kLeftCorner] = {saturate(int64_t(x) - dx), y};
    cell.cornerPoints[FieldData::kBottomCorner] = {x, saturate(int64_t(y) + dy)};
    cell.cornerPoints[FieldData::kRightCorner] = {saturate(int64_t(x) + dx), y};
    cell.centre = {x, y};
    cell.drawKey = saturate(int64_t(cell.cornerPoints[FieldData::kTopCorner].y) + 1);
    cell.drawSerial = 0;
}

// Display coordinates go back through the projection to map pixels before the base lookup.
FieldData* NewGameStage::cellAt(int32_t x, int32_t y) {
    const Point p = displayToMap(x, y);
    return GameStage::cellAt(p.x, p.y);
}

// In quarter view, cells are taken from the square of map cells around the rectangle's middle
// whose radius is the rectangle's half-diagonal. Each row is walked from right to left. Edge cells
// with high relief add neighbours beyond the square, one per kCellPixels of altitude; for example,
// an altitude of 2 * kCellPixels on the left edge adds the two cells to its left. The list is
// reused, so the answer holds until the next call.
const std::vector<FieldData*>& NewGameStage::visibleCells(const Rect& rect) {
    if (!quarterView())
        return GameStage::visibleCells(rect);
    visible_.clear();
    if (!hasCells())
        return visible_;
    const Point middle{saturate(rect.left + (int64_t(rect.right) - rect.left) / 2),
                       saturate(rect.top + (int64_t(rect.bottom) - rect.top) / 2)};
    const Point m = displayToMap(middle.x, middle.y);
    const double hw = double(std::abs(int64_t(rect.right) - rect.left) / 2);
    const double hh = double(std::abs(int64_t(rect.bottom) - rect.top) / 2);
    const auto radius = static_cast<int64_t>(std::sqrt(hw * hw + hh * hh) + 0.5);
    const int64_t cmin = std::max<int64_t>(0, m.x - radius) >> kCellShift;
    const int64_t rmin = std::max<int64_t>(0, m.y - radius) >> kCellShift;
    // The upper ends are exclusive and capped at the map size; the lower ends are taken at zero
    // before shifting.
    const int64_t cend = std::min<int64_t>(width, std::max<int64_t>(0, m.x + radius) >> kCellShift);
    const int64_t rend = std::min<int64_t>(height, std::max<int64_t>(0, m.y + radius) >> kCellShift);
    for (int64_t r = rmin; r < rend; ++r)
        for (int64_t c = cend - 1; c >= cmin; --c) {
            FieldData& here = cell(static_cast<int32_t>(c), static_cast<int32_t>(r));
            visible_.push_back(&here);
            const int32_t a = here.altitude;
            const int64_t n = std::abs(int64_t(a)) / kCellPixels;
            // Only the first matching edge rule applies to a cell, so a corner cell adds
            // neighbours in one direction at most.
            if (c == cmin && a >= kCellPixels) {
                for (int64_t k = 1; k <= n && c - k >= 0; ++k)
                    visible_.push_back(&cell(static_cast<int32_t>(c - k), static_cast<int32_t>(r)));
            } else if (c == cend - 1 && a <= -kCellPixels) {
                for (int64_t k = 1; k <= n && c + k < width; ++k)
                    visible_.push_back(&cell(static_cast<int32_t>(c + k), static_cast<int32_t>(r)));
            } else if (r == rmin && a <= -kCellPixels) {
                for (int64_t k = 1; k <= n && r - k >= 0; ++k)
                    visible_.push_back(&cell(static_cast<int32_t>(c), static_cast<int32_t>(r - k)));
            } else if (r == rend - 1 && a >= kCellPixels) {
                for (int64_t k = 1; k <= n && r + k < height; ++k)
                    visible_.push_back(&cell(static_cast<int32_t>(c), static_cast<int32_t>(r + k)));
            }
        }
    return visible_;
}

// Flat view and empty maps are left as read. The steps depend on each other: the draw-late test
// uses the unsmoothed centres, smoothing comes before clamping, outlines are set at the raised
// centres, and only then are corners shared and buckets filed.
void NewGameStage::buildTerrain() {
    if (!quarterView() || !hasCells())
        return;
    const int32_t columns = width, rows = height;
    auto at = [&](int32_t c, int32_t r) -> FieldData& { return cell(c, r); };

    // Raised cells that cover the cells behind them are drawn among the sprites.
    struct Start {
        int32_t dc;
        int32_t dr;
        bool fromBottom;
    };
    // Each start walks diagonally, one column right and one row up per step, from one of three
    // cells beside this one. The first start compares against each visited cell's bottom corner
    // and the others against its centre.
    static constexpr Start starts[3] = {{1, -1, true}, {0, -1, false}, {1, 0, false}};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            FieldData& o = at(c, r);
            // The screen height of this cell's raised centre; a smaller y is higher on the screen.
            const int64_t raised = int64_t(o.centre.y) - o.altitude;
            for (const Start& start : starts) {
                int32_t vc = c + start.dc, vr = r + start.dr;
                bool late = false;
                for (; vr >= 0; ++vc, --vr) {
                    const FieldData& v = at(std::min(vc, columns - 1), vr);
                    // The walk stops once the visited cell's centre lies more than 256 pixels
                    // above this cell's, or at the top row; columns past the last are read as the
                    // last column.
                    if (int64_t(o.centre.y) - v.centre.y > 256)
                        break;
                    const int64_t reference =
                        (start.fromBottom ? int64_t(v.cornerPoints[FieldData::kBottomCorner].y)
                                          : int64_t(v.centre.y)) -
                        v.altitude;
                    // This cell is drawn late when it stands higher than a cell further up the
                    // screen and its raised centre reaches at or above that cell's reference
                    // point.
                    if (o.altitude > v.altitude && raised <= reference) {
                        late = true;
                        break;
                    }
                }
                if (late) {
                    o.drawLate = true;
                    break;
                }
            }
        }

    // Three passes; each reads only baseAltitude, which is updated at the end of the pass, so the
    // order in which cells are visited within a pass does not matter.
    for (int32_t iteration = 0; iteration < 3; ++iteration) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                FieldData& o = at(c, r);
                if (o.smoothMode != 1 && !(iteration == 0 && o.smoothMode == 2))
                    continue;
                // Averages the cell's own value, weighted 2 in mode 1 and 4 in mode 2, with its
                // neighbours that smooth. For example, a mode 1 cell at 40 among eight mode 1
                // cells at 0 gives (80 + 0) / 10 = 8; the division rounds toward zero.
                const int64_t weight = o.smoothMode == 1 ? 2 : 4;
                int64_t sum = weight * o.baseAltitude, count = weight;
                for (int32_t dr = -1; dr <= 1; ++dr)
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const int32_t nc = c + dc, nr = r + dr;
                        if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= columns || nr >= rows)
                            continue;
                        const FieldData& n = at(nc, nr);
                        if (n.smoothMode == 0)
                            continue;
                        sum += n.baseAltitude;
                        ++count;
                    }
                o.altitude = static_cast<int32_t>(sum / count);
            }
        // Commits the pass, so the next pass smooths the results of this one.
        for (int32_t i = 0; i < columns * rows; ++i)
            cells[size_t(i)].baseAltitude = cells[size_t(i)].altitude;
    }

    for (int32_t i = 0; i < columns * rows; ++i) {
        FieldData& o = cells[size_t(i)];
        o.altitude = std::clamp(o.altitude, -kMaxAltitude, kMaxAltitude);
        // The outline is set around the raised centre, and setCellOutline also makes that point
        // the cell's centre, which is what midpoint and groundPointAt read from then on.
        setCellOutline(o, o.centre.x, o.centre.y - o.altitude);
    }

    // Neighbours on the screen share the corner between their raised centres.
    auto midpoint = [](const Point& a, const Point& b) {
        // Half the difference, rounded by adding 0.5 and truncating toward zero, so for negative
        // differences the rounding is not symmetric.
        return Point{static_cast<int32_t>(a.x + std::trunc((double(b.x) - a.x) * 0.5 + 0.5)),
                     static_cast<int32_t>(a.y + std::trunc((double(b.y) - a.y) * 0.5 + 0.5))};
    };
    struct Shared {
        int32_t dc;
        int32_t dr;
        int32_t mine;
        int32_t theirs;
    };
    // Each diagonal neighbour in the map touches this cell at one corner on screen, and both cells
    // take the midpoint of their raised centres as that corner.
    static constexpr Shared shared[4] = {{1, -1, FieldData::kTopCorner, FieldData::kBottomCorner},
                                         {-1, -1, FieldData::kLeftCorner, FieldData::kRightCorner},
                                         {-1, 1, FieldData::kBottomCorner, FieldData::kTopCorner},
                                         {1, 1, FieldData::kRightCorner, FieldData::kLeftCorner}};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            FieldData& o = at(c, r);
            for (const Shared& s : shared) {
                const int32_t nc = c + s.dc, nr = r + s.dr;
                if (nc < 0 || nr < 0 || nc >= columns || nr >= rows)
                    continue;
                FieldData& n = at(nc, nr);
                const Point mid = midpoint(o.centre, n.centre);
                o.cornerPoints[s.mine] = mid;
                n.cornerPoints[s.theirs] = mid;
            }
        }
    // Neighbours in the map's rows and columns share a whole edge: the cell above takes this
    // cell's top and left corners as its right and bottom, and the cell to the right takes its top
    // and right as its left and bottom. This pass runs last, so its corners win over the
    // midpoints.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const FieldData& p = at(c, r);
            if (r > 0) {
                FieldData& m = at(c, r - 1);
                m.cornerPoints[FieldData::kRightCorner] = p.cornerPoints[FieldData::kTopCorner];
                m.cornerPoints[FieldData::kBottomCorner] = p.cornerPoints[FieldData::kLeftCorner];
            }
            if (c + 1 < columns) {
                FieldData& m = at(c + 1, r);
                m.cornerPoints[FieldData::kLeftCorner] = p.cornerPoints[FieldData::kTopCorner];
                m.cornerPoints[FieldData::kBottomCorner] = p.cornerPoints[FieldData::kRightCorner];
            }
        }
    // Filed last, since the bucket ranges come from the final corners.
    fileIntoBuckets();
}

// Buckets are 16 display pixels square and cover the display rectangle's size plus one in each
// direction. A cell goes into every bucket touched by the box of its four corners, so neighbouring
// cells share buckets.
void NewGameStage::fileIntoBuckets() {
    bucketColumns = static_cast<int32_t>(std::abs(int64_t(displayRect.right) - displayRect.left) / 16 + 1);
    bucketRows = static_cast<int32_t>(std::abs(int64_t(displayRect.bottom) - displayRect.top) / 16 + 1);
    const size_t buckets = size_t(bucketColumns) * size_t(bucketRows);
    // Each cell's bucket range, clamped to the table; empty when it lies outside.
    auto range = [&](const FieldData& o, int32_t& bx0, int32_t& bx1, int32_t& by0, int32_t& by1) {
        const Point* k = o.cornerPoints;
        // Division truncates toward zero and the ranges are then clamped, so a cell wholly off the
        // table gets a lower end past its upper one and is filed nowhere.
        const int32_t x0 = k[FieldData::kLeftCorner].x / 16, x1 = k[FieldData::kRightCorner].x / 16;
        const int32_t y0 = k[FieldData::kTopCorner].y / 16, y1 = k[FieldData::kBottomCorner].y / 16;
        bx0 = std::max(std::min(x0, x1), 0);
        bx1 = std::min(std::max(x0, x1), bucketColumns - 1);
        by0 = std::max(std::min(y0, y1), 0);
        by1 = std::min(std::max(y0, y1), bucketRows - 1);
    };
    // Two passes, counting then filling, so that the table is one array however large the map.
    bucketStarts.assign(buckets + 1, 0);
    // First pass: each bucket's count is kept one slot ahead, in the slot of the bucket after it.
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        int32_t bx0, bx1, by0, by1;
        range(cells[i], bx0, bx1, by0, by1);
        for (int32_t by = by0; by <= by1; ++by)
            for (int32_t bx = bx0; bx <= bx1; ++bx)
                ++bucketStarts[size_t(by) * size_t(bucketColumns) + size_t(bx) + 1];
    }
    // The running sum turns the counts into starts: bucket b holds the entries from
    // bucketStarts[b] up to bucketStarts[b + 1].
    for (size_t b = 0; b < buckets; ++b)
        bucketStarts[b + 1] += bucketStarts[b];
    bucketCells.assign(bucketStarts[buckets], nullptr);
    // A write position for each bucket, starting at its start; the second pass fills in the same
    // order it counted.
    std::vector<uint32_t> next(bucketStarts.begin(), bucketStarts.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        int32_t bx0, bx1, by0, by1;
        range(cells[i], bx0, bx1, by0, by1);
        for (int32_t by = by0; by <= by1; ++by)
            for (int32_t bx = bx0; bx <= bx1; ++bx)
                bucketCells[next[size_t(by) * size_t(bucketColumns) + size_t(bx)]++] = &cells[i];
    }
}

// In flat view the point comes back unchanged. Otherwise the answer is y moved by the altitude of
// the cell whose centre lies nearest within the point's 16-pixel bucket, or by 0 when that bucket
// is empty or no buckets are filed.
Point NewGameStage::groundPointAt(int32_t x, int32_t y, bool useCache) {
    if (!quarterView())
        return {x, y};
    // The key puts the 8-pixel block of y in the high 16 bits and that of x in the low 16 bits;
    // negative coordinates count as block 0.
    const auto key = static_cast<int32_t>((static_cast<uint32_t>(std::max(y, 0) >> 3) << 16) |
                                          (static_cast<uint32_t>(std::max(x, 0) >> 3) & 0xFFFF));
    if (useCache) {
        if (const auto found = altitudeCache.find(key); found != altitudeCache.end())
            return {x, saturate(int64_t(y) + found->second)};
        // On a cache miss the point is moved to the middle of its 8-pixel block, so the stored
        // value stands for the whole block, and the answer's x is that middle; for example, (21,
        // 35) becomes (20, 36).
        x = x < 0 ? 4 : (x & ~7) | 4;
        y = y < 0 ? 4 : (y & ~7) | 4;
    }
    int32_t altitude = 0;
    if (bucketColumns > 0 && bucketRows > 0) {
        const int32_t bx = std::clamp(x / 16, 0, bucketColumns - 1);
        const int32_t by = std::clamp(y / 16, 0, bucketRows - 1);
        const FieldData* nearest = nullptr;
        double best = 0;
        const size_t bucket = size_t(by) * size_t(bucketColumns) + size_t(bx);
        // Looks at the bucket's cells only, so a nearer cell filed in a neighbouring bucket is
        // never compared.
        for (uint32_t i = bucketStarts[bucket]; i < bucketStarts[bucket + 1]; ++i) {
            const FieldData* o = bucketCells[i];
            const double d = distanceBetween(o->centre.x, o->centre.y, x, y);
            if (!nearest || d < best) {
                nearest = o;
                best = d;
            }
        }
        if (nearest)
            altitude = nearest->altitude;
    }
    // Stored even when the cache was not used for the lookup; a later cached call for the same
    // block then returns this value.
    altitudeCache[key] = altitude;
    return {x, saturate(int64_t(y) + altitude)};
}

// Where the line from from through through meets one of the map's border lines, in display
// coordinates.
Point NewGameStage::borderPoint(const Point& from, const Point& through) const {
    const double dx = double(through.x) - from.x, dy = double(through.y) - from.y;
    const double halfTurn = std::numbers::pi / 2;
    // The quarter comes from atan2(dx, dy) with its arguments swapped, shifted by pi: straight
    // down the screen (dx 0, dy 10) gives q 2, the bottom edge, and rightward gives q 3, the right
    // edge.
    auto q = static_cast<int64_t>(std::floor((std::atan2(dx, dy) + std::numbers::pi) / halfTurn)) % 4;
    if (q < 0)
        q += 4;
    const BorderLine& line = borderLines[q];
    // The answer is measured from half the display's width and height, with the y axis flipped
    // back so it points down.
    const double hw = double((int64_t(displayRect.right) - displayRect.left) / 2);
    const double hh = double((int64_t(displayRect.bottom) - displayRect.top) / 2);
    const double x1 = double(from.x) - displayCentre.x, y1 = double(displayCentre.y) - from.y;
    const double x2 = double(through.x) - displayCentre.x, y2 = double(displayCentre.y) - through.y;
    // Rounded by adding 0.5 and truncating, after clamping to ±2e9 so the conversion to int32
    // stays in range.
    auto answer = [&](double X, double Y) {
        return Point{static_cast<int32_t>(std::trunc(std::clamp(hw + X + 0.5, -2.0e9, 2.0e9))),
                     static_cast<int32_t>(std::trunc(std::clamp(hh - Y + 0.5, -2.0e9, 2.0e9)))};
    };
    // Both lines in slope form: their crossing is X = (c - B) / (A - a) and Y = (c A - B a) / (A -
    // a). Equal slopes fall through to the general case below.
    if (x2 != x1 && line.x2 != line.x1) {
        const double A = (y2 - y1) / (x2 - x1), B = y1 - A * x1;
        if (A != line.a)
            return answer((line.c - B) / (A - line.a), (line.c * A - B * line.a) / (A - line.a));
    }
    // A vertical or parallel line: where the two lines cross, held inside the display rectangle.
    const double ex = line.x2 - line.x1, ey = line.y2 - line.y1;
    const double fx = x2 - x1, fy = y2 - y1;
    const double det = fx * ey - fy * ex;
    double X = x1, Y = y1;
    // A zero determinant, where the lines are parallel, leaves the answer at the starting point.
    if (det != 0) {
        const double t = ((line.x1 - x1) * ey - (line.y1 - y1) * ex) / det;
        X = x1 + t * fx;
        Y = y1 + t * fy;
    }
    const Point p = answer(X, Y);
    // Only this general case is clamped into the display rectangle; the slope-form answer above is
    // not.
    return {std::clamp(p.x, std::min(displayRect.left, displayRect.right),
                       std::max(displayRect.left, displayRect.right)),
            std::clamp(p.y, std::min(displayRect.top, displayRect.bottom),
                       std::max(displayRect.top, displayRect.bottom))};
}

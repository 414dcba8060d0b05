/*
 * Reads a dungeon floor's settings from the dungeon's script structure and turns them into map
 * bytes, either from a named map file or by digging corridors on a grid. read resets the record,
 * takes the dungeon-wide keys, lets each key with the floor's @ suffix override them, and then
 * bounds the numbers; generateMap relies on those bounds and on the fields read sets. Generation
 * runs randomized digs and keeps the first that opens a fifth of the grid, or else the one that
 * opened most. It then spreads the start, exit, monsters and items over candidate cells and writes
 * each map cell as a run of layers. The shared generator is seeded from a non-zero floor seed, and
 * seedRandom is called once generation ends.
 */
#include "battle/DungeonFloor.h"

#include "battle/NewGameStage.h"
#include "base/DataPath.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/ScriptValue.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Sys.h"
#include "platform/Window.h"
#include "scriptlang/ScriptElement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A number of the definition with the key it was read from, for the report when it is bounded.
struct Setting {
    int32_t value;
    std::string key;
};

// Fills the fields in order from a list element, and fields past the list's end keep their
// defaults; a lone element sets only the first field. Example: home = (30, 25) gives width 30 and
// height 25 and keeps scale 5. Each filled field records the key, so a bound report names the
// entry its value came from.
void setNumbers(const ScriptElement* element, const std::string& key, std::initializer_list<Setting*> fields) {
    const auto* list = dynamic_cast<const ScriptBlock*>(element);
    if (!list) {
        if (asData(element))
            **fields.begin() = Setting{numberOf(element), key};
        return;
    }
    size_t i = 0;
    for (Setting* field : fields) {
        if (i >= list->elements.size())
            break;
        *field = Setting{numberOf(list->elements[i++]), key};
    }
}

// A list gives one name per entry, empty texts included; a single element gives a name only when
// its text is non-empty.
std::vector<std::string> namesOf(const ScriptElement* element) {
    std::vector<std::string> names;
    if (const auto* list = dynamic_cast<const ScriptBlock*>(element)) {
        names.reserve(list->elements.size());
        for (const ScriptElement* entry : list->elements)
            names.push_back(textOf(entry));
    } else if (!textOf(element).empty()) {
        names.push_back(textOf(element));
    }
    return names;
}

// A value already inside lo..hi returns untouched and is not reported. An out-of-range value is
// written to stderr after conversion from cp932 to UTF-8, is also shown in a message box in debug
// mode, and is then replaced by the clamped value.
void bound(Setting& s, int32_t lo, int32_t hi, std::string_view tag) {
    const int32_t used = std::clamp(s.value, lo, hi);
    if (used == s.value)
        return;
    const std::string text = std::string(tag) + "の" + s.key + "の値" + std::to_string(s.value) +
                             "は範囲外です（" + std::to_string(lo) + "から" + std::to_string(hi) + "まで）。" +
                             std::to_string(used) + "にします";
    std::fprintf(stderr, "marchlands: dungeon %s\n", plat::cp932ToUtf8(text).c_str());
    if (debugMode)
        plat::showMessage(text);
    s.value = used;
}

// Grid steps of the eight directions, counter-clockwise from up.
constexpr int32_t kStepX[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int32_t kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Turns direction d by t eighths counter-clockwise and keeps the result in 0..7 for negative sums
// too: turned(1, -2) is ((-1 % 8) + 8) % 8 = 7.
int32_t turned(int32_t d, int32_t t) {
    return ((d + t) % 8 + 8) % 8;
}

// The turns, in eighths, of the corridors a popped cell continues into; 2 is a left quarter turn
// and -2 a right one, and only the first count entries are read.
struct Rule {
    int32_t count;
    int32_t turns[3];
};
constexpr Rule kStraight{1, {0}};
constexpr Rule kLeftBranch{2, {0, 2}};
constexpr Rule kRightBranch{2, {0, -2}};
constexpr Rule kFork{2, {2, -2}};
constexpr Rule kCross{3, {0, 2, -2}};

// A rand15 value divided by 32768; callers multiply it to get an index, an angle or a length.
double draw() {
    return static_cast<double>(plat::rand15()) / 32768.0;
}

// Holds each cell's dig count: 0 is untouched rock, and a cell whose count reaches limit can no
// longer be entered.
struct Grid {
    int32_t w;
    int32_t h;
    int32_t limit;
    std::vector<int32_t> dig;

    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    int32_t& at(int32_t x, int32_t y) { return dig[size_t(y) * size_t(w) + size_t(x)]; }

    // Steps only when the target is inside and below the limit, and its two side cells and two
    // forward diagonals all lie inside the grid, which keeps each stepped-into cell off the edge.
    // A side cell at the limit stops the step. A diagonal at the limit lets the step through but
    // raises the cell two steps ahead. With a limit of 1, every dug neighbour is at the limit, so
    // corridors never run side by side. The target's own count rises only when digAttempt pops it.
    bool tryDig(int32_t& x, int32_t& y, int32_t d) {
        const int32_t tx = x + kStepX[d], ty = y + kStepY[d];
        if (!inside(tx, ty) || at(tx, ty) >= limit)
            return false;
        int32_t diagonals = 0;
        for (const int32_t t : {2, -2, 1, -1}) {
            const int32_t e = turned(d, t);
            const int32_t nx = tx + kStepX[e], ny = ty + kStepY[e];
            if (!inside(nx, ny))
                return false;
            int32_t& n = at(nx, ny);
            if (n >= limit) {
                if (t == 2 || t == -2)
                    return false;
                ++diagonals;
            } else if (n > 0) {
                ++n;
            }
        }
        if (diagonals > 0) {
            const int32_t bx = tx + kStepX[d], by = ty + kStepY[d];
            if (inside(bx, by))
                ++at(bx, by);
        }
        x = tx;
        y = ty;
        return true;
    }
};

// One dig's result: the count per cell, the cells chosen as placement candidates, the number of
// distinct cells dug, and the start's index y * width + x.
struct Attempt {
    std::vector<int32_t> dig;
    std::vector<int32_t> candidates;
    int32_t dug = 0;
    int32_t start = 0;
};

struct Pending {
    int32_t x;
    int32_t y;
    int32_t d;
};

// One depth-first dig of the whole grid.
void digAttempt(const DungeonFloor& f, const std::vector<const Rule*>& pool, Attempt& out,
                std::vector<uint8_t>& reserved, std::vector<Pending>& stack) {
    Grid grid{f.width, f.height, f.digLimit, {}};
    grid.dig.assign(size_t(f.width) * size_t(f.height), 0);
    reserved.assign(grid.dig.size(), 0);
    out.candidates.clear();
    out.dug = 0;
    // k is about half of eight map cells, measured in grid cells. Scale 5 gives ceil(1.6) = 2,
    // then 2 * 0.5 + 0.5 = 1.5, truncated to 1; scale 1 gives 4. A later candidate lies more than
    // k cells from each earlier one along at least one axis.
    const int32_t k = static_cast<int32_t>(std::ceil(8.0 / f.scale) * 0.5 + 0.5);
    auto reserve = [&](int32_t x, int32_t y, int32_t r) {
        for (int32_t j = std::max(y - r, 0); j <= std::min(y + r, f.height - 1); ++j)
            for (int32_t i = std::max(x - r, 0); i <= std::min(x + r, f.width - 1); ++i)
                reserved[size_t(j) * size_t(f.width) + size_t(i)] = 1;
    };

    // The start lies at a random angle and at a distance up to three quarters of the grid's
    // smaller half-size, clamped into the grid. For example, a 20 by 20 grid gives reach 7 and a
    // distance of 0 to 6.
    const double a = draw() * 2 * kPi;
    const int32_t reach = static_cast<int32_t>(0.75 * std::min(f.width / 2, f.height / 2));
    const auto r = static_cast<int32_t>(draw() * reach);
    const int32_t sx = std::clamp(f.width / 2 + static_cast<int32_t>(std::cos(a + kHalfPi) * r + 0.5), 0, f.width - 1);
    const int32_t sy = std::clamp(f.height / 2 - static_cast<int32_t>(std::sin(a + kHalfPi) * r + 0.5), 0, f.height - 1);
    // Clearing the low bit leaves an orthogonal direction: 0, 2, 4 or 6.
    const int32_t direction = static_cast<int32_t>(draw() * 8) & ~1;
    out.start = sy * f.width + sx;
    // The radius 2k square around the start keeps candidates, and with them the exit and the
    // monsters, away from it.
    reserve(sx, sy, 2 * k);

    stack.clear();
    stack.push_back({sx, sy, direction});
    // Besides the first corridor, 0 to 3 more leave the start, turned left, right or backwards in
    // a shuffled order without repeats.
    std::vector<int32_t> turns{-2, 2, 4};
    randomShuffle(turns);
    const auto n = static_cast<int32_t>(draw() * 4);
    for (int32_t i = 0; i < n; ++i)
        stack.push_back({sx, sy, turned(direction, turns[size_t(i)])});

    const auto ruleCount = static_cast<int32_t>(pool.size());
    // Popping the last pushed cell makes the dig depth-first, so a corridor runs on until no step
    // succeeds and only then do older branches resume. Each pop raises the cell's count, and only
    // the first raise counts the cell as newly dug.
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (++grid.at(p.x, p.y) == 1)
            ++out.dug;
        // The rule is drawn from the weighted pool, so each kind's share of entries sets how often
        // corridors run straight, branch or cross.
        const Rule& rule = *pool[size_t(static_cast<int32_t>(draw() * ruleCount))];
        for (int32_t i = 0; i < rule.count; ++i) {
            const int32_t d = turned(p.d, rule.turns[i]);
            int32_t x = p.x, y = p.y;
            if (grid.tryDig(x, y, d))
                stack.push_back({x, y, d});
        }
        const size_t cell = size_t(p.y) * size_t(f.width) + size_t(p.x);
        // A popped cell outside every reserved square becomes a candidate and reserves its own
        // square.
        if (!reserved[cell]) {
            out.candidates.push_back(static_cast<int32_t>(cell));
            reserve(p.x, p.y, k);
        }
    }
    out.dig = std::move(grid.dig);
}

// Without 0xFE and 0xFF, which end layers, and at most 255 bytes.
std::string mapName(const std::string& name) {
    std::string out;
    // The cap counts the bytes kept, after the two end bytes are dropped.
    out.reserve(std::min(name.size(), DungeonFloor::kMaxNameBytes));
    for (const char c : name) {
        if (out.size() >= DungeonFloor::kMaxNameBytes)
            break;
        const auto b = static_cast<uint8_t>(c);
        if (b != 0xFE && b != 0xFF)
            out.push_back(c);
    }
    return out;
}

// Each layer is written as a kind byte, its name bytes and an end byte. In generateMap, 0xFE
// follows a layer that another layer of the same cell comes after, and 0xFF follows a cell's last
// layer.
constexpr uint8_t kMarkerKind = 0x02;
constexpr uint8_t kFloorKind = 0;
constexpr uint8_t kObjectKind = 1;

} // namespace

// Floor keys carry @ and the floor number counted from 1, so floor 0 reads home@1. The seed is
// read only from the floor's home list, as its fourth number. The defaults are a 20 by 20 grid at
// scale 5, seed 0, and 1 for the dig limit and for each rule count.
void DungeonFloor::read(GameData& data, std::string_view dungeonTag, int32_t floor) {
    *this = DungeonFloor{};
    tag = dungeonTag;
    floorIndex = floor;
    Setting w{20, "home"}, h{20, "home"}, s{5, "home"}, sd{0, "home"};
    Setting dl{1, "ray"}, st{1, "ray"}, br{1, "ray"}, cr{1, "ray"};
    const ScriptSource from = data.source("dungeon", dungeonTag);
    auto item = [&](const std::string& key) { return data.findItem(from, key); };
    auto text = [&](const std::string& key, std::string& into) {
        if (const ScriptElement* e = item(key))
            into = textOf(e);
    };

    setNumbers(item("home"), "home", {&w, &h, &s});
    setNumbers(item("ray"), "ray", {&dl, &st, &br, &cr});
    timeLimit = numberOf(item("limit"));
    text("map", map);
    text("floor", floorChip);
    text("wall", wall);
    text("start", start);
    text("goal", goal);
    text("box", box);
    monsters = namesOf(item("monster"));
    items = namesOf(item("item"));

    const std::string at = "@" + std::to_string(int64_t{floor} + 1);
    if (const ScriptElement* e = item("home" + at))
        setNumbers(e, "home" + at, {&w, &h, &s, &sd});
    if (const ScriptElement* e = item("ray" + at))
        setNumbers(e, "ray" + at, {&dl, &st, &br, &cr});
    if (const ScriptElement* e = item("limit" + at))
        timeLimit = numberOf(e);
    text("map" + at, map);
    text("floor" + at, floorChip);
    text("wall" + at, wall);
    text("goal" + at, goal);
    text("start" + at, start);
    text("box" + at, box);
    if (const ScriptElement* e = item("monster" + at))
        monsters = namesOf(e);
    if (const ScriptElement* e = item("item" + at))
        items = namesOf(e);
    // A floor's own 0 means what the dungeon's does: the battles' limit.
    if (timeLimit == 0)
        timeLimit = data.contextInt("btl_limit");

    // Scale is bounded first because the width and height bounds divide by it, which keeps width *
    // scale and height * scale within kMaxMapCells.
    bound(s, 1, kMaxScale, dungeonTag);
    bound(w, 1, kMaxMapCells / s.value, dungeonTag);
    bound(h, 1, kMaxMapCells / s.value, dungeonTag);
    bound(dl, 1, kMaxDigLimit, dungeonTag);
    // Rule counts only need to be non-negative, since generateMap caps the pool they build.
    bound(st, 0, INT32_MAX, dungeonTag);
    bound(br, 0, INT32_MAX, dungeonTag);
    bound(cr, 0, INT32_MAX, dungeonTag);
    width = w.value;
    height = h.value;
    scale = s.value;
    // The seed is not bounded; 0 means generateMap does not call srand15.
    seed = sd.value;
    digLimit = dl.value;
    straightCount = st.value;
    branchCount = br.value;
    crossCount = cr.value;
    remainingItems = items;
}

bool DungeonFloor::generateMap(const GameData& data, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    // A named map is never generated. The file is used when it exists and reads within
    // kMaxMapBytes; otherwise the bytes are {0, 0}, a width and height of 0, and true is still
    // returned.
    if (!map.empty()) {
        const std::string label = "stage/" + map + ".map";
        const std::string path = resolveDataPath(label);
        if (!path.empty() && plat::isRegularFile(path)) {
            if (auto file = plat::readWholeFile(path, NewGameStage::kMaxMapBytes)) {
                bytes = std::move(*file);
                return true;
            }
            std::fprintf(stderr, "marchlands: %s\n",
                         plat::cp932ToUtf8(label + ": マップファイルが大きすぎるか読み込めません").c_str());
        }
        bytes = {0, 0};
        return true;
    }
    // Bounds hold for records filled by read; a record filled otherwise makes no map.
    if (width < 1 || height < 1 || scale < 1 || int64_t{width} * scale > kMaxMapCells ||
        int64_t{height} * scale > kMaxMapCells || digLimit < 1)
        return false;

    std::vector<const Rule*> pool;
    // Each count unit adds its kind's three entries until the pool holds kMaxRuleEntries * 3
    // entries in all, so a large straight count can leave no room for later kinds. For example,
    // defaults of 1, 1 and 1 give nine entries: three straights, one each of left, right and fork,
    // and three crosses, so a straight is drawn with chance 3/9.
    const auto fill = [&](int32_t count, std::initializer_list<const Rule*> rules) {
        for (int32_t i = 0; i < count && pool.size() < size_t(kMaxRuleEntries) * 3; ++i)
            pool.insert(pool.end(), rules);
    };
    fill(straightCount, {&kStraight, &kStraight, &kStraight});
    fill(branchCount, {&kLeftBranch, &kRightBranch, &kFork});
    fill(crossCount, {&kCross, &kCross, &kCross});
    // With every count 0 there is no rule to draw.
    if (pool.empty())
        return false;
    if (seed != 0)
        plat::srand15(static_cast<uint32_t>(seed));

    // An attempt that opens a fifth of the grid is taken at once; for example, 80 cells for 20 by
    // 20.
    const double enough = 0.2 * width * height;
    Attempt attempt, best;
    bool found = false;
    std::vector<uint8_t> reserved;
    std::vector<Pending> stack;
    for (int32_t tries = 0; tries < kMaxAttempts; ++tries) {
        digAttempt(*this, pool, attempt, reserved, stack);
        if (attempt.candidates.empty())
            continue;
        if (attempt.dug >= enough) {
            best = std::move(attempt);
            found = true;
            break;
        }
        // Attempts with no candidate have no cell for the exit and are skipped. Otherwise the
        // attempt with the most dug cells is kept, and it is copied rather than moved because the
        // next dig reuses attempt's buffers.
        if (!found || attempt.dug > best.dug) {
            best = attempt;
            found = true;
        }
    }
    // seedRandom follows the seeded draws on this path as on the successful one.
    if (!found) {
        seedRandom();
        return false;
    }

    // Placement: the exit on the first candidate, the monsters one to a candidate, the items
    // on the candidates after the first.
    std::vector<int32_t>& candidates = best.candidates;
    randomShuffle(candidates);
    std::vector<std::string> monsterNames = monsters;
    randomShuffle(monsterNames);
    std::vector<std::string> itemNames = items;
    randomShuffle(itemNames);
    const size_t cells = best.dig.size();
    std::vector<int32_t> placementOf(cells, -1), itemOf(cells, -1);
    std::vector<uint8_t> exitAt(cells, 0);
    size_t monstersLeft = monsterNames.size(), itemsLeft = itemNames.size();
    // Example: with three candidates, two monsters and five items, candidate 0 gets the exit and
    // monster 1, candidate 1 gets monster 0 and item 4, and candidate 2 gets item 3, so items 0 to
    // 2 are not placed. Items go out in the first pass only, and further passes, up to ten, run
    // only while monsters remain.
    for (int32_t pass = 0; pass < 10; ++pass) {
        for (size_t c = 0; c < candidates.size(); ++c) {
            const auto cell = size_t(candidates[c]);
            if (c == 0)
                exitAt[cell] = 1;
            if (monstersLeft > 0)
                placementOf[cell] = static_cast<int32_t>(--monstersLeft);
            if (c != 0 && itemsLeft > 0)
                itemOf[cell] = static_cast<int32_t>(--itemsLeft);
        }
        itemsLeft = 0;
        if (monstersLeft == 0)
            break;
    }

    // Rock with no open cell beside it is solid.
    std::vector<int32_t>& dig = best.dig;
    // A cell stays when it or any of its eight neighbours is dug; -1 marks written earlier in the
    // scan are not above 0, so they do not count as open.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            bool open = false;
            for (int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, height - 1) && !open; ++j)
                for (int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, width - 1) && !open; ++i)
                    open = dig[size_t(j) * size_t(width) + size_t(i)] > 0;
            if (!open)
                dig[size_t(y) * size_t(width) + size_t(x)] = -1;
        }

    // The map bytes. The specials of a grid cell go one to a map cell of its block in order;
    // the block's last map cell takes all that are left, so that a scale of 1 loses none.
    const std::string floorName = mapName(floorChip), wallName = mapName(wall), goalName = mapName(goal),
                      startName = mapName(start), boxName = mapName(box);
    // The first two bytes give the map's width and height in map cells, one byte each.
    const int32_t mapW = width * scale, mapH = height * scale;
    bytes.reserve(2 + size_t(mapW) * size_t(mapH) * (floorName.size() + wallName.size() + 4));
    bytes.push_back(static_cast<uint8_t>(mapW));
    bytes.push_back(static_cast<uint8_t>(mapH));
    const auto layer = [&](uint8_t kind, const std::string& name, uint8_t end) {
        bytes.push_back(kind);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(end);
    };
    std::vector<uint8_t> nextSpecial(cells, 0);
    // Each call writes the grid cell's next special layer and advances that cell's cursor, in the
    // order start marker, monster marker, item object, exit object, start object. It returns false
    // once none is left. An item whose name has an object structure is drawn as that object, and
    // otherwise as the box chip.
    const auto special = [&](size_t cell) -> bool {
        for (uint8_t& next = nextSpecial[cell]; next < 5;) {
            switch (next++) {
            case 0:
                if (cell == size_t(best.start)) {
                    layer(kMarkerKind, "@", 0xFE);
                    return true;
                }
                break;
            case 1:
                if (placementOf[cell] >= 0 && !monsterNames[size_t(placementOf[cell])].empty()) {
                    layer(kMarkerKind, mapName(monsterNames[size_t(placementOf[cell])]), 0xFE);
                    return true;
                }
                break;
            case 2:
                if (itemOf[cell] >= 0 && !itemNames[size_t(itemOf[cell])].empty()) {
                    const std::string& name = itemNames[size_t(itemOf[cell])];
                    layer(kObjectKind, data.findStruct("object", name) ? mapName(name) : boxName, 0xFE);
                    return true;
                }
                break;
            case 3:
                if (exitAt[cell]) {
                    layer(kObjectKind, goalName, 0xFE);
                    return true;
                }
                break;
            default:
                if (cell == size_t(best.start)) {
                    layer(kObjectKind, startName, 0xFE);
                    return true;
                }
                break;
            }
        }
        return false;
    };
    // Example at scale 5: the start's block writes the @ marker in its top-left map cell and the
    // start object in the next map cell of that row, because the block's cells share one cursor.
    for (int32_t j = 0; j < mapH; ++j)
        for (int32_t i = 0; i < mapW; ++i) {
            const size_t cell = size_t(j / scale) * size_t(width) + size_t(i / scale);
            // Solid rock gets a lone # marker, with no specials and no floor.
            if (dig[cell] == -1) {
                layer(kMarkerKind, "#", 0xFF);
                continue;
            }
            // Only a block's bottom-right map cell drains the cursor, so at scale 1 every special
            // of a grid cell lands in its one map cell.
            const bool lastOfBlock = i % scale == scale - 1 && j % scale == scale - 1;
            bool more = special(cell);
            while (more && lastOfBlock)
                more = special(cell);
            // A dug cell ends with the floor, while untouched rock beside an opening gets the
            // floor with a wall object on top.
            if (dig[cell] > 0) {
                layer(kFloorKind, floorName, 0xFF);
            } else {
                layer(kFloorKind, floorName, 0xFE);
                layer(kObjectKind, wallName, 0xFF);
            }
        }
    seedRandom();
    return true;
}

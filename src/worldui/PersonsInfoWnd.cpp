/*
 * Lists the masters and talents of the shown world in a sortable table drawn through InfoListWnd.
 * collect fills rows from each power's spots without politics (every leader's troop) and from
 * roamers at such spots; order holds row indices in shown order, so sorting never moves a row.
 * computeKeys writes the chosen column's key into each row after moving the previous key into the
 * secondary slot, and sortRows stable-sorts order by them. buildList runs collect or
 * refindRecords, then keys, sort and drawRow for each drawn row. Hovering shows a person's status
 * and rings their spot; a left press may offer a replay, which adoptReplayPerson applies by id.
 */
#include "worldui/PersonsInfoWnd.h"

#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/StrengthMemo.h"
#include "gamedata/UnitData.h"
#include "platform/Raster.h"
#include "world/Spot.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

// Left and right content x of each of the nine columns; each column starts where the previous one
// ends, from 0 to 710.
constexpr int32_t kSpans[PersonsInfoWnd::kColumns][2] = {{0, 120},   {120, 180}, {180, 220},
                                                          {220, 290}, {290, 390}, {390, 490},
                                                          {490, 580}, {580, 650}, {650, 710}};
// The empty fourth caption is never shown: caption() returns raceCaption for column 3.
constexpr const char* const kPersonsInfoWndCaptions[PersonsInfoWnd::kColumns] = {
    "人材名", "身分", "Lv", "", "クラス", "所属勢力", "所在地", "忠誠/上司", "戦闘力"};
constexpr uint32_t kSpotMarkColour = 0xFF41A0;
// Hovering hides this list's marks of this kind before ringing a new spot, so only one ring from
// the list is up at a time.
constexpr int32_t kSpotMarkKind = 3;
constexpr int32_t kNameIndent = 8;
constexpr int32_t kNumberIndent = 12;
// The hover flash ends at 580, the left edge of column 7, so it covers columns 0 to 6.
constexpr int32_t kRowFlashRight = 580;
constexpr int32_t kStatusTop = 128;
// Shared by the InfoListWnd base and by the static nameCell, which needs no instance.
constexpr InfoListWnd::Table kTable{"personinfo",
                                    PersonsInfoWnd::kWidth,
                                    PersonsInfoWnd::kContentHeight,
                                    PersonsInfoWnd::kVisibleHeight,
                                    PersonsInfoWnd::kRowHeight,
                                    PersonsInfoWnd::kMaxRows,
                                    PersonsInfoWnd::kColumns,
                                    kSpans};
// Key of masters and of the player's power; it sorts above ordinary rank keys, e.g. rank 3 with
// 500 merits gives 30,000,500.
constexpr int64_t kPersonsInfoWndLargest = INT32_MAX;
// Key of rows with no power or no spot; a row whose person is gone gets INT64_MIN and sorts below
// even these.
constexpr int64_t kSmallest = INT32_MIN;

// A person roams exactly when their locationSpot is set.
bool personsInfoWndRoams(const UnitData& person) {
    return !person.locationSpot.empty();
}

} // namespace

PersonsInfoWnd::PersonsInfoWnd() : InfoListWnd(kTable) {}

PersonsInfoWnd::~PersonsInfoWnd() = default;

void PersonsInfoWnd::showTempStatus(const UnitData& person) {
    // Attached only where the unit windows are: the list opens on the world map.
    if (!tempStatusWnd.attached)
        return;
    // Right-aligned to the screen: with a screen 800 wide and a status 240 wide, x is 560;
    // computed in 64 bits and saturated.
    const int64_t x = int64_t(screenWidth) - rectWidth(tempStatusWnd.windowRect);
    tempStatusWnd.showPerson(std::nullopt, saturateInt32(x), kStatusTop, person);
}

void PersonsInfoWnd::closeTempStatus() {
    tempStatusWnd.close(true);
}

void PersonsInfoWnd::setup() {
    setUpTable();
}

void PersonsInfoWnd::reset(GameWindow* window, Player* player) {
    // Rows, order and the pending replay id are dropped so nothing from an earlier world is listed
    // or adopted.
    resetTable(window, player);
    rows.clear();
    order.clear();
    replayPersonId.clear();
    raceCaption = data().contextText("race_label");
}

Rect PersonsInfoWnd::nameCell(int32_t row) {
    return tableCell(kTable, 0, row);
}

std::string_view PersonsInfoWnd::caption(int32_t column) const {
    return column == 3 ? std::string_view(raceCaption) : kPersonsInfoWndCaptions[column];
}

// The checks run in this order: a roaming person gets the roaming text even with a leader, and a
// master in another's troop gets the follower text. Ranks 0 to 3 have texts; any other rank gives
// an empty cell.
std::string PersonsInfoWnd::rankText(const UnitData& person, const UnitData* leader) {
    if (personsInfoWndRoams(person))
        return "浪人";
    if (leader)
        return "陪臣";
    if (person.isMaster)
        return "マスター";
    switch (person.rank) {
    case 0:
        return "一般";
    case 1:
        return "上士";
    case 2:
        return "重臣";
    case 3:
        return "宿将";
    default:
        return std::string();
    }
}

// Masters come first, so a roaming master still sorts highest. The rest rank as ordinary ranks (0
// and up) above followers of a settled leader (-10), roamers (-20) and followers of a roaming
// leader (-30). Example: rank 2 with 150 merits gives 20,000,150.
int64_t PersonsInfoWnd::rankKey(const UnitData& person, const UnitData* leader) {
    if (person.isMaster)
        return kPersonsInfoWndLargest;
    if (personsInfoWndRoams(person))
        return -20;
    if (leader)
        return personsInfoWndRoams(*leader) ? -30 : -10;
    return int64_t{person.rank} * 10000000 + person.merits;
}

// Followers get the negated size of their leader's name key, so they group by leader below the
// roamers' 0. Settled non-followers get loyalty plus 100, e.g. loyalty 80 gives 180.
int64_t PersonsInfoWnd::superiorKey(const UnitData& person, const UnitData* leader) {
    if (person.isMaster)
        return kPersonsInfoWndLargest;
    if (leader) {
        const int64_t key = textNameKey(leader->id);
        return -(key < 0 ? -key : key);
    }
    return personsInfoWndRoams(person) ? 0 : int64_t{person.loyal} + 100;
}

void PersonsInfoWnd::open() {
    // Always rebuilt, sorted by name descending and not presented here; openCentred shows the
    // result.
    buildList(true, 0, true, false);
    openCentred();
}

void PersonsInfoWnd::addRow(UnitData& person, PowerData* power, SpotData* spot, UnitData* leader) {
    Row row;
    row.person = &person;
    row.power = power;
    row.spot = spot;
    row.leader = leader;
    // The ids let refindRows find the records again after pointers may have gone stale.
    row.id = person.id;
    if (power)
        row.powerId = power->id;
    if (spot)
        row.spotId = spot->id;
    if (leader)
        row.leaderId = leader->id;
    // The world turn keeps its own use of the record's strength field.
    const int32_t kept = person.strength;
    row.strength = person.computeStrength();
    person.strength = kept;
    row.nameKey = textKanaKey(person.getUnitValue("name").text);
    rows.push_back(std::move(row));
}

// The last keys are only carried over when rowsCameFrom says the rows were built from this same
// data. A troop head is listed only if master or talent, yet its listed members still name it as
// their leader. Spots with politics are skipped, and so are roamers whose spot is missing or has
// politics.
void PersonsInfoWnd::collect(GameData& shown) {
    // A person keeps the key of the last sort through a new collection: it breaks the ties of the
    // next sort as it would have without one.
    std::unordered_map<std::string, int64_t> lastKeys;
    if (rowsCameFrom(shown))
        for (const Row& row : rows)
            lastKeys.emplace(row.id, row.keys.primary);
    rows.clear();
    order.clear();
    auto addTroop = [&](UnitData& head, PowerData* power, SpotData* spot) {
        if (head.isMasterOrTalent())
            addRow(head, power, spot, nullptr);
        for (const std::string& memberId : head.troopMembers)
            if (UnitData* member = shown.findPerson(memberId); member && member->isMasterOrTalent())
                addRow(*member, power, spot, &head);
    };
    for (const auto& [powerId, power] : shown.powers) {
        for (SpotData* spot : power->getSpots()) {
            if (spot->hasPolitics())
                continue;
            for (const std::string& id : spot->members)
                if (UnitData* person = shown.findPerson(id); person && person->isLeader)
                    addTroop(*person, power.get(), spot);
        }
    }
    for (UnitData* roamer : shown.getRoamers(nullptr, true)) {
        SpotData* spot = shown.findSpot(roamer->locationSpot);
        if (spot && !spot->hasPolitics())
            addTroop(*roamer, nullptr, spot);
    }
    // Persons new to the list keep the default key.
    for (Row& row : rows)
        if (const auto kept = lastKeys.find(row.id); kept != lastKeys.end())
            row.keys.primary = kept->second;
    // Shown order starts as collection order; sortRows then permutes it.
    order.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    noteRecords(shown);
}

// The stable sort keeps the current shown order among rows whose keys compare equal.
void PersonsInfoWnd::sortRows(bool descending) {
    // Small entries in the shown order: equal keys keep it, and no row's texts move.
    struct Entry {
        ListSortKeys keys;
        int32_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(order.size());
    for (const int32_t i : order)
        entries.push_back(Entry{rows[static_cast<size_t>(i)].keys, i});
    std::stable_sort(entries.begin(), entries.end(), [descending](const Entry& a, const Entry& b) {
        return listKeysBefore(a.keys, b.keys, descending);
    });
    for (size_t k = 0; k < entries.size(); ++k)
        order[k] = entries[k].index;
}

// When the data is not the same, every pointer is nulled: computeKeys then gives those rows
// INT64_MIN and drawRow draws only their frame.
void PersonsInfoWnd::refindRows(GameData& shown, bool sameData) {
    for (Row& row : rows) {
        row.person = sameData ? shown.findPerson(row.id) : nullptr;
        row.power = sameData && !row.powerId.empty() ? shown.findPower(row.powerId) : nullptr;
        row.spot = sameData && !row.spotId.empty() ? shown.findSpot(row.spotId) : nullptr;
        row.leader = sameData && !row.leaderId.empty() ? shown.findPerson(row.leaderId) : nullptr;
    }
}

// The old primary key becomes the secondary before the new one is written, so the previous sort is
// carried into this one. Column 5 puts rows without a power lowest and the player's power highest.
// Column 6 keys by the spot's kana name. Any other column leaves 0, but buildList rejects them
// first.
void PersonsInfoWnd::computeKeys(GameData& shown, int32_t column) {
    // One look-up per class and per spot, not per person.
    std::unordered_map<std::string, int64_t> classKeys;
    std::unordered_map<const SpotData*, int64_t> spotKeys;
    for (Row& row : rows) {
        row.keys.secondary = row.keys.primary;
        const UnitData* p = row.person;
        if (!p) {
            row.keys.primary = INT64_MIN;
            continue;
        }
        int64_t key = 0;
        switch (column) {
        case 0:
            key = row.nameKey;
            break;
        case 1:
            key = rankKey(*p, row.leader);
            break;
        case 2:
            key = p->level;
            break;
        case 3:
            key = textNameKey(p->raceName);
            break;
        case 4: {
            auto [it, fresh] = classKeys.try_emplace(p->className, 0);
            if (fresh)
                it->second = textNameKey(shown.getStructValue("class", p->className, "fkey").text);
            key = it->second;
            break;
        }
        case 5:
            key = !row.power ? kSmallest : row.power == shown.playerPower ? kPersonsInfoWndLargest : textNameKey(row.power->id);
            break;
        case 6:
            if (!row.spot) {
                key = kSmallest;
                break;
            }
            // Cached by spot pointer, so each spot's name is read once per call.
            if (auto [it, fresh] = spotKeys.try_emplace(row.spot, 0); fresh) {
                it->second = textKanaKey(row.spot->getValue("name").text);
                key = it->second;
            } else {
                key = it->second;
            }
            break;
        case 7:
            key = superiorKey(*p, row.leader);
            break;
        case 8:
            key = row.strength;
            break;
        default:
            break;
        }
        row.keys.primary = key;
    }
}

void PersonsInfoWnd::buildList(bool rebuild, int32_t column, bool descending, bool presentAfter) {
    // A column out of range returns before anything is collected, keyed or drawn.
    if (presentAfter && !isOpen(true))
        return;
    if (column < 0 || column >= kColumns)
        return;
    GameData& shown = data();
    // Each person's strength reads the script values of its kind once.
    const StrengthMemo strengths;
    if (rebuild) {
        // A rebuild resizes the table to the new row count; otherwise only the records behind the
        // existing rows are found again.
        collect(shown);
        fitRows(rows.size());
    } else {
        refindRecords();
    }
    computeKeys(shown, column);
    sortRows(descending);

    clearTable();
    // The trace line is the row count followed by the ids of the first ten drawn rows.
    std::string listed = std::to_string(rows.size());
    for (int32_t i = 0; i < drawnRows; ++i) {
        drawRow(shown, i);
        if (i < 10)
            listed += " " + shownRow(i).id;
    }
    traceHeadless("personinfo", listed);
    if (presentAfter)
        present(false);
}

void PersonsInfoWnd::sortByHead(int32_t column, bool descending) {
    // A head click re-sorts the existing rows without collecting them again, and presents the list
    // only if it is open.
    buildList(false, column, descending, true);
}

// A row without a person draws nothing but its frame. Numbers are right-aligned 12 px inside their
// cell. Column 7 shows the leader, else the master text, else loyalty; a roamer without a leader
// leaves it blank.
void PersonsInfoWnd::drawRow(GameData& shown, int32_t index) {
    const Row& row = shownRow(index);
    plat::Bitmap& dst = contentDC.bitmap;
    const plat::Font* font = sharedFont(12, false);
    const uint32_t colour = rowColour(index);
    const int32_t top = cell(0, index).top, bottom = cell(0, index).bottom;
    auto centred = [&](int32_t c, std::string_view text) { drawLine(dst, font, text, cell(c, index), colour); };
    auto number = [&](int32_t c, int64_t value) {
        const Rect r = cell(c, index);
        drawLine(dst, font, std::to_string(value), Rect{r.left, top, r.right - kNumberIndent, bottom}, colour,
                 LineAlign::Right);
    };

    if (const UnitData* p = row.person) {
        const Rect nameRect = cell(0, index);
        drawLine(dst, font, p->getName(), Rect{nameRect.left + kNameIndent, top, nameRect.right, bottom}, colour,
                 LineAlign::Left);
        centred(1, rankText(*p, row.leader));
        number(2, p->level);
        centred(3, shown.getStructValue("race", p->raceName, "name").text);
        centred(4, shown.getStructValue("class", p->className, "name").text);
        if (row.power)
            centred(5, row.power->getName());
        if (row.spot)
            centred(6, row.spot->getName());
        if (row.leader)
            centred(7, row.leader->getName());
        else if (p->isMaster)
            centred(7, "ﾏｽﾀｰ");
        else if (!personsInfoWndRoams(*p))
            centred(7, std::to_string(p->loyal));
        number(8, row.strength);
    }
    frameRow(index);
}

UnitData* PersonsInfoWnd::rowPerson(int32_t row) {
    // Rows beyond the drawn ones, or beyond order, have no person.
    if (row < 0 || row >= drawnRows || row >= static_cast<int32_t>(order.size()))
        return nullptr;
    // Records are found again first, so the returned pointer is current and null when the person
    // is gone.
    refindRecords();
    return shownRow(row).person;
}

bool PersonsInfoWnd::offerReplay(int32_t x, int32_t y) {
    GameData& shown = data();
    // All checks must pass: watching play, the context flag on, the person a roamer or a leader,
    // and their enable_select not "off". Otherwise false lets the press reach the column heads.
    if (!shown.isSpectator() || shown.contextText("npm_play") != "on")
        return false;
    const UnitData* person = rowPerson(rowAt(x, y));
    if (!person || !(personsInfoWndRoams(*person) || person->isLeader))
        return false;
    if (person->getUnitValue("enable_select").text == "off")
        return false;
    // Nothing changes before the answer: the id waits for it.
    replayPersonId = person->id;
    worldUiHost().showDialog(*this, person->getName() + "で再プレイしますか？", "npm_replay", 2, 50, nullptr);
    return true;
}

bool PersonsInfoWnd::adoptReplayPerson(GameData& shown) {
    UnitData* person = replayPersonId.empty() ? nullptr : shown.findPerson(replayPersonId);
    // Cleared even when the person is gone, so a second answer adopts nobody.
    replayPersonId.clear();
    if (!person)
        return false;
    shown.setPlayerPerson(*person);
    if (person->isMaster)
        shown.setPlayerPower(*person->getPower());
    return true;
}

int32_t PersonsInfoWnd::onPress(bool left, int32_t x, int32_t y) {
    // Only a left press can offer a replay; when it does, the press goes no further.
    if (left && offerReplay(x, y))
        return kMousePaged;
    return pressHead(left, x, y);
}

void PersonsInfoWnd::clearRowHover() {
    closeTempStatus();
}

int32_t PersonsInfoWnd::onHover(int32_t x, int32_t y) {
    // Column heads take the hover first; a place with no row, or a row whose person is gone,
    // counts as leaving.
    if (hoverHead(x, y))
        return kMouseHandled;
    const int32_t row = rowAt(x, y);
    if (row == kNoneValue) {
        onLeave();
        return kMouseHandled;
    }
    const UnitData* person = rowPerson(row);
    if (!person) {
        onLeave();
        return kMouseHandled;
    }
    // Hovering the same row again changes nothing, so the status and ring are not redrawn on each
    // mouse move.
    if (hovered == kRowItem + row)
        return kMouseHandled;
    hovered = kRowItem + row;
    showTempStatus(*person);
    worldUiHost().hideSpotMarksOfKind(*this, kSpotMarkKind);
    if (const SpotData* spot = shownRow(row).spot)
        ringSpot(*spot, kSpotMarkKind, kSpotMarkColour);
    flashRow(row, kRowFlashRight);
    return kMouseHandled;
}

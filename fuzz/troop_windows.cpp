// Fuzz target for the troop windows: the input makes a small world (capacity, money, training,
// troops whose member lists name missing, repeated and extra persons, a hire list, class change
// lists, brigade lists and an offer kept from a save) and then drives the formation, status,
// temporary status, class change, hiring and brigade windows in-process: opening, drawing, presses,
// releases, hovers, drags, training, hires, dismissals and persons destroyed while they are shown.
// The same world has spots (some with politics), powers with lords, friendships and "politics" and
// "camp" lists, on which the powers and persons lists, the politics windows, the hero menu and the
// hero member window are opened, drawn, sorted, hovered, clicked and dragged in, while persons and
// powers are destroyed under them.
// Besides crashes it checks that the windows lengthen no member list past seven.
#include "battle/SkillTargets.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/GameException.h"
#include "scriptlang/NoneValue.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/HeroMemberWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kClasses = 4;
constexpr int kSkills = 10;
constexpr int kUnitTags = 6;
// Past 25 troops and 200 cells, so that the tables' bounds are reached.
constexpr int kMaxPersons = 240;
constexpr int kMaxOps = 48;
constexpr int kSpots = 6;
constexpr int kPowers = 4;

std::string classTag(int i) {
    return "fz_c" + std::to_string(i);
}
std::string skillTag(int i) {
    return "fz_s" + std::to_string(i);
}
std::string unitTag(int i) {
    return "fz_u" + std::to_string(i);
}
std::string spotTag(int i) {
    return "fz_sp" + std::to_string(i);
}
std::string powerTag(int i) {
    return "fz_pw" + std::to_string(i);
}

// Mostly small numbers, now and then the edges that 64-bit sums and clamps must survive.
int32_t fuzzValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        return in.ConsumeIntegralInRange<int32_t>(0, 100);
    case 1:
        return in.ConsumeIntegralInRange<int32_t>(-100, 1000);
    case 2: {
        static constexpr int32_t edges[] = {INT32_MIN, INT32_MAX, 0, -1, 1, 7, 8, 25, 26, 50, 51, 100, 10000};
        return in.PickValueInArray(edges);
    }
    default:
        return in.ConsumeIntegral<int32_t>();
    }
}

// A tag of the world's units and classes, or of nothing.
std::string anyTag(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return classTag(in.ConsumeIntegralInRange<int>(0, kClasses - 1));
    case 1:
        return "fz_nothing";
    default:
        return unitTag(in.ConsumeIntegralInRange<int>(0, kUnitTags - 1));
    }
}

// A list of tags, each now and then with a repeat count; long enough to pass 50 entries.
std::string tagList(FuzzedDataProvider& in, int most) {
    const int count = in.ConsumeIntegralInRange<int>(0, most);
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += (i ? ", " : "") + anyTag(in);
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            s += "*" + std::to_string(in.ConsumeIntegralInRange<int>(0, 60));
    }
    return s.empty() ? "@" : s;
}

std::string classChangeList(FuzzedDataProvider& in) {
    const int count = in.ConsumeIntegralInRange<int>(1, 60);
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int pick = in.ConsumeIntegralInRange<int>(0, kClasses);
        s += (i ? ", " : "") + (pick == kClasses ? std::string("fz_nothing") : classTag(pick)) + "*" +
             std::to_string(in.ConsumeIntegralInRange<int>(0, 120));
    }
    return s;
}

// A politics list: label, target and help tag in turn, past 50 triples now and then and at times a
// value short. Targets name spots (one of them missing), variables or nothing; labels are "@" too.
std::string politicsList(FuzzedDataProvider& in) {
    const int values = in.ConsumeIntegralInRange<int>(0, in.ConsumeBool() ? 14 : 160);
    std::string s;
    for (int i = 0; i < values; ++i) {
        std::string value;
        if (i % 3 == 0)
            value = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? "@" : "項" + std::to_string(i / 3);
        else if (i % 3 == 1)
            value = in.ConsumeIntegralInRange<int>(0, 2) ? spotTag(in.ConsumeIntegralInRange<int>(0, kSpots))
                                                         : (in.ConsumeBool() ? "money" : "fz_var");
        else
            value = in.ConsumeBool() ? "fz_help" : "fz_nothing";
        s += (i ? ", " : "") + value;
    }
    return s.empty() ? "@" : s;
}

std::string buildScript(FuzzedDataProvider& in) {
    std::string s = "context\n{\n";
    if (in.ConsumeBool())
        s += "\tunit_level_max = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(0, 200)) + "\n";
    if (in.ConsumeBool())
        s += "\twnd_alpha = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(0, 100)) + "\n";
    s += "\tfz_hire = " + tagList(in, 70) + "\n";
    s += "\tfz_brigades = " + tagList(in, 70) + "\n";
    s += "\tpolitics = " + politicsList(in) + "\n";
    s += "\tcamp = " + politicsList(in) + "\n";
    s += "}\n";
    s += std::string("scenario fz\n{\n\tdungeon = ") + (in.ConsumeBool() ? "on" : "off") + "\n}\n";
    s += "detail\n{\n\tfz_help = 助言;\n}\n";
    for (int i = 0; i < kSpots; ++i) {
        s += "spot " + spotTag(i) + "\n{\n\tname = 地" + std::to_string(i) + "\n";
        if (in.ConsumeIntegralInRange<int>(0, 2) == 0)
            s += "\tpolitics = on\n";
        if (in.ConsumeBool())
            s += "\tdungeon = fz_dungeon\n";
        s += "}\n";
    }
    for (int i = 0; i < kPowers; ++i) {
        std::string spots;
        for (int j = 0; j < kSpots; ++j)
            if (in.ConsumeIntegralInRange<int>(0, 2) == 0)
                spots += (spots.empty() ? "" : ", ") + spotTag(j);
        s += "power " + powerTag(i) + "\n{\n\tname = 国" + std::to_string(i) + "\n";
        if (!spots.empty())
            s += "\tmember = " + spots + "\n";
        s += "}\n";
    }
    s += "race fz_r\n{\n\tname = 人\n}\n";
    static const char* const attrs[] = {"hp",   "mp",    "attack",   "defense",    "magic",   "magdef",
                                        "speed", "dext", "move",     "hprec",      "mprec",   "fire",
                                        "ice",  "poison", "training", "summon_max", "movetype"};
    for (int i = 0; i < kSkills; ++i) {
        s += "skill " + skillTag(i) + "\n{\n\tname = 技" + std::to_string(i) + "\n\tfunc = " +
             (in.ConsumeIntegralInRange<int>(0, 5) ? "status" : "missile") + "\n\tattr = " + in.PickValueInArray(attrs) +
             "\n\ttime = " + std::to_string(fuzzValue(in)) + "\n\ttype = " +
             std::to_string(in.ConsumeIntegralInRange<int>(-1, 3)) + "\n";
        if (in.ConsumeBool())
            s += "\tdirect = on\n";
        s += "}\n";
    }
    for (int i = 0; i < kClasses; ++i) {
        s += "class " + classTag(i) + "\n{\n\tname = 職" + std::to_string(i) + "\n\trace = fz_r\n";
        s += "\thp = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(0, 500)) + "\n";
        s += "\tattack = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(0, 500)) + "\n";
        s += "\texp = 10\n\texp_mul = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(0, 300)) + "\n";
        for (const char* key : {"price", "t_price", "c_price", "level_max"}) {
            if (in.ConsumeBool())
                s += std::string("\t") + key + " = " + std::to_string(fuzzValue(in)) + "\n";
        }
        if (in.ConsumeBool())
            s += "\tfkey = " + (in.ConsumeBool() ? classTag(in.ConsumeIntegralInRange<int>(0, kClasses - 1))
                                                 : std::string("fz_nothing")) + "\n";
        if (in.ConsumeBool())
            s += "\thelp = 助言" + std::to_string(i) + "\n";
        if (in.ConsumeBool())
            s += "\tchange = " + classChangeList(in) + "\n";
        if (in.ConsumeBool())
            s += "\tconsti = fire*" + std::to_string(in.ConsumeIntegralInRange<int>(0, 200)) + ", ice*" +
                 std::to_string(in.ConsumeIntegralInRange<int>(0, 12)) + "\n";
        s += "}\n";
    }
    for (int i = 0; i < kUnitTags; ++i) {
        s += "unit " + unitTag(i) + "\n{\n\tclass = " + classTag(in.ConsumeIntegralInRange<int>(0, kClasses - 1)) +
             "\n\tname = 兵" + std::to_string(i) + "\n";
        s += "\tlevel = " + std::to_string(in.ConsumeIntegralInRange<int32_t>(1, 120)) + "\n";
        for (const char* key : {"price", "t_price", "level_max", "hand_range"}) {
            if (in.ConsumeBool())
                s += std::string("\t") + key + " = " + std::to_string(fuzzValue(in)) + "\n";
        }
        if (in.ConsumeBool()) {
            std::string skills;
            const int count = in.ConsumeIntegralInRange<int>(1, 5);
            for (int k = 0; k < count; ++k)
                skills += (k ? ", " : "") + skillTag(in.ConsumeIntegralInRange<int>(0, kSkills - 1));
            s += "\tskill = " + skills + "\n";
        }
        if (in.ConsumeBool()) {
            std::string table;
            const int count = in.ConsumeIntegralInRange<int>(1, 4);
            for (int k = 0; k < count; ++k)
                table += (k ? ", " : "") + skillTag(in.ConsumeIntegralInRange<int>(0, kSkills)) + "*" +
                         std::to_string(in.ConsumeIntegralInRange<int>(0, 150));
            s += "\tleader_skill = " + table + "\n";
        }
        if (in.ConsumeBool())
            s += "\tchange = " + classChangeList(in) + "\n";
        // A brigade's member list: counted by kind, never built into persons here.
        if (in.ConsumeBool())
            s += "\tmember = " + tagList(in, 12) + "\n";
        s += "}\n";
    }
    return s;
}

struct TroopGame {
    TroopGame() {
        data.gameCtrl = &ctrl;
        data.gameEvent = &event;
        ctrl.gameData = &data;
        event.gameData = &data;
        event.gameCtrl = &ctrl;
        event.gameMode = 1;
        data.gameMode = 1;
        data.scenarioName = "fz";
        window.setUp(&task, nullptr, std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        event.gameWindow = &window;
        event.player = &player;
        player.gameWindow = &window;
        player.gameEvent = &event;
        player.gameData = &data;
    }
    // Declared first, destroyed last: the windows and the player name its records.
    GameData data;
    GameCtrl ctrl;
    GameTask task;
    GameWindow window;
    GameEvent event;
    Player player;
};

FrameWnd* const kWindows[] = {&charaWnd, &statusWnd, &tempStatusWnd, &classChgWnd, &mercenaryWnd, &brigadeWnd};

UnitData* anyPerson(FuzzedDataProvider& in, GameData& data) {
    if (data.persons.empty())
        return nullptr;
    auto it = data.persons.begin();
    std::advance(it, in.ConsumeIntegralInRange<size_t>(0, data.persons.size() - 1));
    return it->second.get();
}

// A screen point: mostly inside the window (its content scrolled as it is), now and then anywhere.
Point anyPoint(FuzzedDataProvider& in, const FrameWnd& w) {
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
        return Point{in.ConsumeIntegralInRange<int32_t>(-16, screenWidth + 16),
                     in.ConsumeIntegralInRange<int32_t>(-16, screenHeight + 16)};
    const int32_t width = std::max(w.rect.right - w.rect.left, 1);
    const int32_t height = std::max(w.rect.bottom - w.rect.top, 1);
    return Point{w.rect.left + in.ConsumeIntegralInRange<int32_t>(0, width),
                 w.rect.top + in.ConsumeIntegralInRange<int32_t>(0, height)};
}

// The formation window's cell (row, column) on screen, or its level label; mostly of the rows the
// window shows unscrolled.
Point cellPoint(FuzzedDataProvider& in, bool label) {
    const int32_t row = in.ConsumeIntegralInRange<int32_t>(0, in.ConsumeBool() ? 5 : CharaWnd::kMaxRows);
    const int32_t column = in.ConsumeIntegralInRange<int32_t>(0, CharaWnd::kColumns - 1);
    const FrameWnd& w = charaWnd;
    return Point{w.rect.left + w.contentViewRect.left + 24 + 48 * column + 20,
                 w.rect.top + w.contentViewRect.top + 72 * row + (label ? 60 : 20) - w.scrollOffset()};
}

void runFrames(FuzzedDataProvider& in, TroopGame& game) {
    const int frames = in.ConsumeIntegralInRange<int>(1, 12);
    for (int f = 0; f < frames; ++f) {
        game.task.updateActors();
        if (in.ConsumeBool())
            dialogWnd.queue.clear();
    }
}

// A right drag in the formation window: the press, the mouse held over a few points (the drop
// highlight, scrolling at the scroll bar's ends), and the release or a close that ends it.
void runDrag(FuzzedDataProvider& in, TroopGame& game) {
    Point p = cellPoint(in, false);
    charaWnd.onPress(false, p.x, p.y);
    const int steps = in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < steps; ++i) {
        p = in.ConsumeBool() ? cellPoint(in, false) : anyPoint(in, charaWnd);
        charaWnd.onPress(false, p.x, p.y);
        UnitData* other = anyPerson(in, game.data);
        if (other && in.ConsumeBool()) {
            const Point q = cellPoint(in, false);
            charaWnd.drawDropTarget(*other, q.x, q.y);
        }
    }
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        charaWnd.close(in.ConsumeBool());
        break;
    case 1:
        game.player.clearUnits();
        break;
    case 2:
        charaWnd.cancelDrag();
        break;
    default:
        charaWnd.onRelease(p.x, p.y);
        break;
    }
}

// A drop applied straight, as a drag's release makes it: a troop leader of the player's side with
// the unit of one of its shown cells (the leader itself, or a member the list names).
void runDrop(FuzzedDataProvider& in, GameData& data) {
    const std::vector<UnitData*> leaders = data.getActorLeaders();
    if (leaders.empty())
        return;
    UnitData* leader = leaders[in.ConsumeIntegralInRange<size_t>(0, leaders.size() - 1)];
    const int32_t shown = static_cast<int32_t>(std::min<size_t>(leader->troopMembers.size(), CharaWnd::kMaxMembers));
    const int32_t index = in.ConsumeIntegralInRange<int32_t>(-1, shown - 1);
    UnitData* dragged = index < 0 ? leader : data.findPerson(leader->troopMembers[size_t(index)]);
    if (!dragged)
        return;
    const Point p = cellPoint(in, false);
    charaWnd.dropUnit(leader, *dragged, index < 0 ? kNoneValue : index, p.x, p.y);
    charaWnd.buildMemberList(true);
}

// A content point on screen, the content scrolled as it is.
Point onScreen(const FrameWnd& w, int32_t x, int32_t y) {
    return Point{w.rect.left + w.contentViewRect.left + x, w.rect.top + w.contentViewRect.top + y - w.scrollOffset()};
}

// A point on something the window lays out: a cell, box, button, entry or icon, one past the
// tables now and then.
Point itemPoint(FuzzedDataProvider& in, const FrameWnd& w) {
    // Mostly the first rows, which the window shows unscrolled.
    const int32_t i = in.ConsumeIntegralInRange<int32_t>(0, in.ConsumeBool() ? 3 : 50);
    const int32_t dx = in.ConsumeIntegralInRange<int32_t>(0, 15), dy = in.ConsumeIntegralInRange<int32_t>(0, 15);
    if (&w == &charaWnd) {
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return onScreen(w, 4 + dx % 16, 72 * (i % 26) + dy);
        case 1:
            return onScreen(w, 4 + dx % 16, 72 * (i % 26) + 24 + dy);
        default:
            return cellPoint(in, in.ConsumeBool());
        }
    }
    if (&w == &statusWnd || &w == &tempStatusWnd) {
        static constexpr Point kItems[] = {{10, 386}, {100, 386}, {200, 386}, {290, 386},
                                           {10, 110}, {50, 25},   {50, 0},    {270, 280}};
        if (in.ConsumeBool())
            return onScreen(w, 190 + 26 * (i % 7) + dx, 100 + 22 * (i / 7) + dy);
        const Point at = in.PickValueInArray(kItems);
        return onScreen(w, at.x + dx, at.y + dy);
    }
    if (&w == &classChgWnd)
        return onScreen(w, 8 + dx * 4, 4 + 76 * i + dy);
    if (&w == &mercenaryWnd)
        return onScreen(w, 4 + dx * 3, 80 * i + 4 + dy * 4);
    return onScreen(w, 8 + dx * 20, 120 * i + 4 + dy * 6);
}

// Mouse handlers of one window at points from the input, mostly on its items.
using ItemPoint = Point (*)(FuzzedDataProvider&, const FrameWnd&);
void runMouse(FuzzedDataProvider& in, FrameWnd& w, ItemPoint item = itemPoint) {
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
        w.scrollBy(in.ConsumeIntegralInRange<int32_t>(-400, 400));
    const Point p = in.ConsumeIntegralInRange<int>(0, 2) ? item(in, w) : anyPoint(in, w);
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        w.onPress(true, p.x, p.y);
        break;
    case 1:
        w.onPress(false, p.x, p.y);
        break;
    case 2:
        w.onRelease(p.x, p.y);
        break;
    case 3:
        w.onHover(p.x, p.y);
        break;
    case 4:
        w.onLeave();
        break;
    default: {
        // A click: press and release at the same point.
        w.onPress(in.ConsumeBool(), p.x, p.y);
        w.onRelease(p.x, p.y);
        break;
    }
    }
}

void changeWorld(FuzzedDataProvider& in, TroopGame& game);

// The windows' own errands, as a player runs them: the hiring window opened and an entry clicked
// with either button; the status window opened and its person dismissed; its class change window
// opened and a class chosen; the brigade window opened and a brigade contracted.
void runErrand(FuzzedDataProvider& in, TroopGame& game) {
    GameData& data = game.data;
    const Point at{in.ConsumeIntegralInRange<int32_t>(0, screenWidth), in.ConsumeIntegralInRange<int32_t>(0, screenHeight)};
    const bool left = in.ConsumeBool();
    FrameWnd* clicked = nullptr;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        mercenaryWnd.open(in.ConsumeBool() ? anyPerson(in, data) : nullptr, at);
        clicked = &mercenaryWnd;
        break;
    case 1: {
        // 解雇, then the question answered 決定 (or a stale answer with nothing asked).
        if (UnitData* person = anyPerson(in, data))
            statusWnd.open(*person);
        if (in.ConsumeBool())
            runFrames(in, game);
        const Point p = onScreen(statusWnd, 10 + in.ConsumeIntegralInRange<int32_t>(0, 79),
                                 386 + in.ConsumeIntegralInRange<int32_t>(0, 23));
        if (in.ConsumeIntegralInRange<int>(0, 3)) {
            statusWnd.onPress(left, p.x, p.y);
            statusWnd.onRelease(p.x, p.y);
        }
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            changeWorld(in, game);
        statusWnd.dismissPerson();
        return;
    }
    case 2:
        if (UnitData* person = anyPerson(in, data)) {
            statusWnd.open(*person);
            classChgWnd.open(*person, at);
        }
        clicked = &classChgWnd;
        break;
    default:
        brigadeWnd.open(at);
        clicked = &brigadeWnd;
        break;
    }
    if (in.ConsumeBool())
        runFrames(in, game);
    const Point p = itemPoint(in, *clicked);
    clicked->onPress(left, p.x, p.y);
    clicked->onRelease(p.x, p.y);
}

void openWindow(FuzzedDataProvider& in, TroopGame& game) {
    GameData& data = game.data;
    const Point at{in.ConsumeIntegralInRange<int32_t>(0, screenWidth), in.ConsumeIntegralInRange<int32_t>(0, screenHeight)};
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        charaWnd.open(at);
        break;
    case 1:
        if (UnitData* person = anyPerson(in, data))
            statusWnd.open(*person);
        break;
    case 2: {
        // The hovered person may be a temporary record that dies right after the call.
        const std::optional<int32_t> alpha =
            in.ConsumeBool() ? std::optional<int32_t>(in.ConsumeIntegralInRange<int32_t>(-10, 300)) : std::nullopt;
        const int32_t x = in.ConsumeIntegralInRange<int32_t>(-100, screenWidth);
        const int32_t y = in.ConsumeIntegralInRange<int32_t>(-100, screenHeight);
        if (in.ConsumeBool()) {
            UnitData temp;
            data.makeTempPerson(anyTag(in), false, temp);
            tempStatusWnd.showPerson(alpha, x, y, temp);
        } else if (UnitData* person = anyPerson(in, data)) {
            tempStatusWnd.showPerson(alpha, x, y, *person);
        }
        break;
    }
    case 3:
        if (UnitData* person = anyPerson(in, data))
            classChgWnd.open(*person, at);
        break;
    case 4:
        mercenaryWnd.open(in.ConsumeBool() ? anyPerson(in, data) : nullptr, at);
        break;
    default:
        brigadeWnd.open(at);
        break;
    }
}

void rebuild(FuzzedDataProvider& in, TroopGame& game) {
    const bool redraw = in.ConsumeBool();
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
        charaWnd.buildMemberList(redraw);
        break;
    case 1:
        statusWnd.drawStats(redraw);
        break;
    case 2:
        statusWnd.drawSkills();
        break;
    case 3:
        classChgWnd.buildList();
        break;
    case 4:
        mercenaryWnd.buildList(redraw);
        break;
    case 5:
        brigadeWnd.buildList(redraw);
        break;
    default:
        game.player.redrawMainMenu();
        break;
    }
}

void closeSome(FuzzedDataProvider& in, TroopGame& game) {
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        game.player.closeUnitWindows();
        break;
    case 1:
        game.player.closeWorldWindows();
        break;
    case 2:
        charaWnd.clearMark();
        break;
    case 3:
        charaWnd.cancelDrag();
        break;
    default:
        in.PickValueInArray(kWindows)->close(in.ConsumeBool());
        break;
    }
}

void changeWorld(FuzzedDataProvider& in, TroopGame& game) {
    GameData& data = game.data;
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: {
        // A person destroyed while a window may show it (a battle, a command, a load): the
        // player's own person stays, as those keep it.
        UnitData* person = anyPerson(in, data);
        if (person && person != data.playerPerson)
            data.deletePerson(person);
        break;
    }
    case 1:
        // The "dispose" question answered 決定.
        statusWnd.dismissPerson();
        break;
    case 2:
        data.setVariableInt("money", fuzzValue(in), true);
        break;
    case 3:
        data.setVariableInt("capacity", fuzzValue(in), true);
        break;
    case 4:
        data.setVariableInt("training", fuzzValue(in), true);
        break;
    case 5:
        if (UnitData* person = anyPerson(in, data))
            charaWnd.trainUnit(*person, in.ConsumeIntegralInRange<int32_t>(-1, 12));
        break;
    case 6:
        statusWnd.trainUnit(in.ConsumeIntegralInRange<int32_t>(-1, 12));
        break;
    default:
        // A stage start: the unit windows reset, the offer rolled when one is due.
        if (in.ConsumeBool())
            data.setVariableInt("bnumber", fuzzValue(in), true);
        game.player.clearUnits();
        brigadeWnd.reset(&game.window, &game.player);
        break;
    }
}

// The persons of the world, made from the tags, in troops the input lays out.
void buildPersons(FuzzedDataProvider& in, GameData& data) {
    // Mostly a few troops, which keeps runs quick; now and then more than the tables hold.
    const int count = in.ConsumeIntegralInRange<int>(0, in.ConsumeIntegralInRange<int>(0, 7) ? 40 : kMaxPersons);
    std::vector<UnitData*> made;
    for (int i = 0; i < count; ++i) {
        UnitData* person = data.createPerson(unitTag(in.ConsumeIntegralInRange<int>(0, kUnitTags - 1)), false, false);
        if (person)
            made.push_back(person);
    }
    for (UnitData* person : made) {
        person->isActor = in.ConsumeIntegralInRange<int>(0, 5) != 0;
        person->isLeader = in.ConsumeIntegralInRange<int>(0, 2) == 0;
        person->sortPriority = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 30) : fuzzValue(in);
        person->frontLine = in.ConsumeBool();
        if (in.ConsumeBool())
            person->level = fuzzValue(in);
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            person->actionTurn = in.ConsumeIntegralInRange<int32_t>(-1, 2);
        // Attribute levels as a save may hold them, out of range too.
        const int attributes = in.ConsumeIntegralInRange<int>(0, 12);
        for (int a = 0; a < attributes; ++a)
            person->constitution["fz_a" + std::to_string(in.ConsumeIntegralInRange<int>(0, 15))] = fuzzValue(in);
        // Up to 120 skills, past the 100 icons.
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
            const int skills = in.ConsumeIntegralInRange<int>(0, 120);
            for (int k = 0; k < skills; ++k)
                person->skills.push_back(in.ConsumeBool() ? skillTag(in.ConsumeIntegralInRange<int>(0, kSkills - 1))
                                                          : "fz_sk" + std::to_string(k));
        }
        if (!person->isLeader)
            continue;
        // Members: other persons, missing ids, repeats, the leader itself, more than seven.
        const int members = in.ConsumeIntegralInRange<int>(0, in.ConsumeBool() ? 7 : 12);
        for (int m = 0; m < members && !made.empty(); ++m) {
            switch (in.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
                person->troopMembers.push_back("fz_gone" + std::to_string(m));
                break;
            case 1:
                person->troopMembers.push_back(person->id);
                break;
            case 2:
                if (!person->troopMembers.empty())
                    person->troopMembers.push_back(person->troopMembers.back());
                break;
            default:
                person->troopMembers.push_back(made[in.ConsumeIntegralInRange<size_t>(0, made.size() - 1)]->id);
                break;
            }
        }
    }
    if (!made.empty() && in.ConsumeIntegralInRange<int>(0, 3) != 0) {
        UnitData* played = made[in.ConsumeIntegralInRange<size_t>(0, made.size() - 1)];
        data.setPlayerPerson(*played);
        played->isActor = in.ConsumeIntegralInRange<int>(0, 4) != 0;
    }
}

void setVariables(FuzzedDataProvider& in, GameData& data) {
    for (const char* name : {"capacity", "money", "training", "brigade_min", "brigade_max", "bnumber",
                             "brigade_check", "brigade_mode"}) {
        if (in.ConsumeIntegralInRange<int>(0, 5) != 0)
            data.setVariableInt(name, fuzzValue(in), true);
    }
    if (in.ConsumeIntegralInRange<int>(0, 4) != 0)
        data.setVariableText("mercenary", in.ConsumeBool() ? "fz_hire" : "fz_nothing", true);
    if (in.ConsumeIntegralInRange<int>(0, 4) != 0)
        data.setVariableText("brigade_list", in.ConsumeBool() ? "fz_brigades" : "fz_nothing", true);
    // An offer and contracts as a save holds them: tags of anything, indices of anything.
    if (in.ConsumeBool()) {
        const int entries = in.ConsumeIntegralInRange<int>(0, 60);
        for (int i = 0; i < entries; ++i)
            data.setVariableText("brigade_entry", anyTag(in), false);
        const int employed = in.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < employed; ++i)
            data.setVariableInt("brigade_employ",
                                in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, 60) : fuzzValue(in), false);
    }
    if (in.ConsumeBool())
        data.setVariableText("atk_power", in.ConsumeBool() ? "fz_nothing" : "", true);
}

// Spots, powers and where the persons stand: stationed at a spot, roaming at one (also a spot that
// is gone), or nowhere; lords, talents, ranks and friendships as a save may hold them, and the
// player playing a power, a person, or watching a hero.
void placeWorld(FuzzedDataProvider& in, GameData& data) {
    std::vector<SpotData*> spots;
    for (int i = 0; i < kSpots; ++i)
        if (SpotData* spot = data.getOrLoadSpot(spotTag(i)))
            spots.push_back(spot);
    std::vector<PowerData*> powers;
    for (int i = 0; i < kPowers; ++i)
        if (PowerData* power = data.getOrLoadPower(powerTag(i)))
            powers.push_back(power);
    if (spots.empty())
        return;
    for (const auto& [id, person] : data.persons) {
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            break;
        case 1:
            person->locationSpot = in.ConsumeIntegralInRange<int>(0, 7)
                                       ? spots[in.ConsumeIntegralInRange<size_t>(0, spots.size() - 1)]->id
                                       : std::string("fz_gone");
            break;
        default:
            spots[in.ConsumeIntegralInRange<size_t>(0, spots.size() - 1)]->members.insert(id);
            break;
        }
        person->isTalent = in.ConsumeBool();
        person->rank = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, 5) : fuzzValue(in);
        person->merits = fuzzValue(in);
        person->loyal = fuzzValue(in);
        person->isUniqueMember = in.ConsumeIntegralInRange<int>(0, 3) == 0;
        person->sortPriority = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-101, 5) : person->sortPriority;
    }
    for (PowerData* power : powers) {
        if (in.ConsumeBool())
            continue;
        if (UnitData* lord = anyPerson(in, data); lord && in.ConsumeIntegralInRange<int>(0, 5)) {
            power->master = lord->id;
            lord->isMaster = true;
        } else {
            power->master = "fz_gone";
        }
    }
    const int pairs = powers.empty() ? 0 : in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < pairs; ++i) {
        PowerData* a = powers[in.ConsumeIntegralInRange<size_t>(0, powers.size() - 1)];
        PowerData* b = powers[in.ConsumeIntegralInRange<size_t>(0, powers.size() - 1)];
        if (in.ConsumeBool())
            data.setFriendship(*a, *b, fuzzValue(in));
        else
            data.setLeague(*a, *b, in.ConsumeBool() ? INT32_MAX : fuzzValue(in));
    }
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        if (!powers.empty())
            data.setPlayerPower(*powers[in.ConsumeIntegralInRange<size_t>(0, powers.size() - 1)]);
        break;
    case 1:
        // Watching: nobody played, the last played person (or none) the hero.
        data.releasePlayer(in.ConsumeBool());
        break;
    default:
        break;
    }
}

FrameWnd* worldWindow(FuzzedDataProvider& in) {
    FrameWnd* const windows[] = {&powersInfoWnd, &personsInfoWnd, &politicsWnd, &poliWnd, &heroMenuWnd, &heroMemberWnd};
    return in.PickValueInArray(windows);
}

void resetWorldWindows(TroopGame& game) {
    powersInfoWnd.reset(&game.window, &game.player);
    personsInfoWnd.reset(&game.window, &game.player);
    politicsWnd.reset(&game.window, &game.player);
    poliWnd.reset(&game.window, &game.player);
    heroMenuWnd.reset(&game.window, &game.player);
    heroMemberWnd.reset(&game.window, &game.player);
}

// Closed and let go of the game window, which goes with the run.
void closeWorldWindows() {
    for (FrameWnd* w : {static_cast<FrameWnd*>(&powersInfoWnd), static_cast<FrameWnd*>(&personsInfoWnd),
                        static_cast<FrameWnd*>(&politicsWnd), static_cast<FrameWnd*>(&poliWnd),
                        static_cast<FrameWnd*>(&heroMenuWnd), static_cast<FrameWnd*>(&heroMemberWnd)})
        w->close(false);
    powersInfoWnd.reset(nullptr, nullptr);
    personsInfoWnd.reset(nullptr, nullptr);
    politicsWnd.reset(nullptr, nullptr);
    poliWnd.reset(nullptr, nullptr);
    heroMenuWnd.reset(nullptr, nullptr);
    heroMemberWnd.reset(nullptr, nullptr);
}

// A point on what a world window lays out: a column head, a row's name, a politics entry, a unit
// cell, a member slot with its F and B, a hero menu button; one past the tables now and then.
Point worldItemPoint(FuzzedDataProvider& in, const FrameWnd& w) {
    const int32_t dx = in.ConsumeIntegralInRange<int32_t>(0, 15), dy = in.ConsumeIntegralInRange<int32_t>(0, 15);
    const int32_t i = in.ConsumeIntegralInRange<int32_t>(0, in.ConsumeBool() ? 4 : 130);
    Rect r{};
    if (&w == &powersInfoWnd || &w == &personsInfoWnd) {
        if (in.ConsumeBool()) {
            const int32_t columns = &w == &powersInfoWnd ? PowersInfoWnd::kColumns : PersonsInfoWnd::kColumns;
            const Rect head = &w == &powersInfoWnd ? powersInfoWnd.headRect(i % columns)
                                                   : personsInfoWnd.headRect(i % columns);
            return Point{w.rect.left + head.left + dx, w.rect.top + head.top + dy};
        }
        r = &w == &powersInfoWnd ? PowersInfoWnd::nameCell(i) : PersonsInfoWnd::nameCell(i);
    } else if (&w == &politicsWnd) {
        r = Rect{8, 4 + PoliticsWnd::kRowPitch * i, 180, 36 + PoliticsWnd::kRowPitch * i};
    } else if (&w == &poliWnd) {
        r = PoliWnd::cellRect(i);
    } else if (&w == &heroMemberWnd) {
        const int32_t slot = i % (HeroMemberWnd::kSlots + 1);
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            r = HeroMemberWnd::frontRect(slot);
            break;
        case 1:
            r = HeroMemberWnd::backRect(slot);
            break;
        default:
            r = HeroMemberWnd::pictureRect(slot);
            break;
        }
    } else {
        r = HeroMenuWnd::kButtonRects[i % HeroMenuWnd::kButtonCount];
    }
    const int32_t width = std::max(r.right - r.left, 1), height = std::max(r.bottom - r.top, 1);
    return onScreen(w, r.left + dx % width, r.top + dy % height);
}

// The world windows opened, drawn again, sorted, hovered, clicked and dragged in.
void runWorldWindows(FuzzedDataProvider& in, TroopGame& game) {
    GameData& data = game.data;
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
        powersInfoWnd.open();
        break;
    case 1:
        powersInfoWnd.buildList(in.ConsumeIntegralInRange<int32_t>(0, PowersInfoWnd::kColumns - 1), in.ConsumeBool(),
                                in.ConsumeBool());
        break;
    case 2:
        personsInfoWnd.open();
        break;
    case 3:
        personsInfoWnd.buildList(in.ConsumeBool(), in.ConsumeIntegralInRange<int32_t>(0, PersonsInfoWnd::kColumns - 1),
                                 in.ConsumeBool(), in.ConsumeBool());
        break;
    case 4:
        // The replay answered yes for a listed person, or for one destroyed since.
        if (UnitData* person = personsInfoWnd.rowPerson(in.ConsumeIntegralInRange<int32_t>(0, 3)))
            personsInfoWnd.replayPersonId = person->id;
        personsInfoWnd.adoptReplayPerson(data);
        break;
    case 5:
        if (in.ConsumeBool())
            politicsWnd.open();
        else
            politicsWnd.refresh(in.ConsumeBool(), in.ConsumeBool());
        break;
    case 6:
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            poliWnd.open(in.ConsumeBool() ? data.findSpot(spotTag(in.ConsumeIntegralInRange<int>(0, kSpots - 1)))
                                          : nullptr);
            break;
        case 1:
            poliWnd.refresh(in.ConsumeBool());
            break;
        default:
            // The "erase_poli" answer, asked or not.
            poliWnd.eraseSelected();
            break;
        }
        break;
    case 7:
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            heroMenuWnd.setPerson(in.ConsumeBool() ? anyPerson(in, data) : data.playerPerson);
            break;
        case 1:
            heroMenuWnd.refresh();
            break;
        case 2:
            heroMenuWnd.drawStatus(in.ConsumeBool());
            break;
        case 3:
            // A spot object of the map beside or under the menu's resting place.
            if (SpotData* record = data.findSpot(spotTag(in.ConsumeIntegralInRange<int>(0, kSpots - 1)))) {
                Spot object(nullptr, in.ConsumeIntegralInRange<int32_t>(-100, screenWidth + 100),
                            in.ConsumeIntegralInRange<int32_t>(-100, screenHeight + 100), "", record);
                heroMenuWnd.moveAwayFromSpot(&object);
            }
            break;
        default:
            heroMenuWnd.roamAway();
            break;
        }
        break;
    case 8: {
        // A right drag among the member slots, ended by a release or a close.
        if (in.ConsumeBool())
            heroMemberWnd.open(Point{in.ConsumeIntegralInRange<int32_t>(0, screenWidth),
                                    in.ConsumeIntegralInRange<int32_t>(0, screenHeight)});
        Point p = worldItemPoint(in, heroMemberWnd);
        heroMemberWnd.onPress(false, p.x, p.y);
        const int steps = in.ConsumeIntegralInRange<int>(0, 4);
        for (int k = 0; k < steps; ++k) {
            p = worldItemPoint(in, heroMemberWnd);
            heroMemberWnd.onHover(p.x, p.y);
            heroMemberWnd.act();
        }
        if (in.ConsumeIntegralInRange<int>(0, 4) == 0)
            heroMemberWnd.close(in.ConsumeBool());
        else
            heroMemberWnd.onRelease(p.x, p.y);
        break;
    }
    default:
        runMouse(in, *worldWindow(in), worldItemPoint);
        break;
    }
}

// Records destroyed under the world windows: a power replaced by a fresh record of its id, a
// person taken off its spot and destroyed, a person stationed at another spot too.
void changeRecords(FuzzedDataProvider& in, GameData& data) {
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
        auto fresh = std::make_unique<PowerData>();
        fresh->initFromScript(powerTag(in.ConsumeIntegralInRange<int>(0, kPowers - 1)), data);
        data.registerPower(std::move(fresh));
        break;
    }
    case 1:
        // The player's own person stays, as the game keeps it.
        if (UnitData* person = anyPerson(in, data); person && person != data.playerPerson) {
            if (SpotData* spot = person->getSpot())
                spot->members.erase(person->id);
            data.deletePerson(person);
        }
        break;
    default:
        if (UnitData* person = anyPerson(in, data))
            if (SpotData* spot = data.findSpot(spotTag(in.ConsumeIntegralInRange<int>(0, kSpots - 1))))
                spot->members.insert(person->id);
        break;
    }
}

// What the member lists may be: the windows lengthen no list past seven, and a list longer than
// that (a script's or a save's) only moves to a new leader or shrinks.
struct MemberBounds {
    size_t longest = CharaWnd::kMaxMembers;
    size_t longLists = 0;
};

MemberBounds memberBounds(GameData& data) {
    MemberBounds bounds;
    for (const auto& [id, person] : data.persons) {
        bounds.longest = std::max(bounds.longest, person->troopMembers.size());
        bounds.longLists += person->troopMembers.size() > size_t(CharaWnd::kMaxMembers);
    }
    return bounds;
}

void checkMemberBounds(GameData& data, const MemberBounds& bounds) {
    const MemberBounds now = memberBounds(data);
    if (now.longest > bounds.longest || now.longLists > bounds.longLists)
        std::abort();
}

// Every window closed, a drag's picture off the view, before the world and the game window go;
// the next run's stage start resets them.
void endStage(TroopGame& game) {
    charaWnd.cancelDrag();
    game.player.closeWorldWindows();
    game.player.closeUnitWindows();
    for (FrameWnd* w : kWindows)
        w->close(false);
    closeWorldWindows();
    dialogWnd.queue.clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // What the game's start-up gives the game data.
    installSkillTargetOrders();
    installMapObjectHooks();
    screenWidth = 1024;
    screenHeight = 768;
    createSharedFonts();
    initWindows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    plat::srand15(in.ConsumeIntegral<uint32_t>());
    const std::string script = buildScript(in);

    dialogWnd.queue.clear();
    TroopGame game;
    // Each run's world replaces the last one as a load does: the record count moves on, so that
    // windows find their records again rather than trust pointers into the world gone.
    static uint64_t generation = 0;
    game.data.recordGeneration = ++generation;
    static const ScriptFile file{"fuzz.dat", "fuzz.dat"};
    // The generated text is always well formed.
    if (const char* error = game.data.scripts.parser().parseScriptText(script, file)) {
        std::fprintf(stderr, "fuzz.dat: line %d: %s\n%s", game.data.scripts.parser().lineNumber(), error,
                     script.c_str());
        std::abort();
    }
    try {
        game.data.addBuiltinSkills();
        game.data.readTuningValues();
        buildPersons(in, game.data);
        placeWorld(in, game.data);
        setVariables(in, game.data);
        game.player.clearUnits();
        brigadeWnd.reset(&game.window, &game.player);
        resetWorldWindows(game);
        const MemberBounds bounds = memberBounds(game.data);
        for (int op = 0; op < kMaxOps && in.remaining_bytes() > 0; ++op) {
            switch (in.ConsumeIntegralInRange<int>(0, 13)) {
            case 11:
            case 12:
                runWorldWindows(in, game);
                break;
            case 13:
                changeRecords(in, game.data);
                break;
            case 0:
                openWindow(in, game);
                break;
            case 1:
            case 2:
            case 3:
                runMouse(in, *in.PickValueInArray(kWindows));
                break;
            case 4:
                runDrag(in, game);
                break;
            case 5:
                runDrop(in, game.data);
                break;
            case 6:
                rebuild(in, game);
                break;
            case 7:
                closeSome(in, game);
                break;
            case 8:
                changeWorld(in, game);
                break;
            case 9:
                runErrand(in, game);
                break;
            default:
                runFrames(in, game);
                break;
            }
            checkMemberBounds(game.data, bounds);
        }
    } catch (const GameException&) {
        // A record the data cannot build ends the run with its message: a clean end.
    }
    endStage(game);
    generation = game.data.recordGeneration;
    return 0;
}

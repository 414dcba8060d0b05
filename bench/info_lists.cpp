// The powers and persons lists. The persons list over a world of 50,000 masters and talents (500
// spots of 50 powers, the settled ones in troops of a leader and three retainers, and 1,000 roaming
// at the spots): its opening, which collects, sorts and draws them, and one column's sort. The
// powers list over 200 powers of five spots each, with troops at every spot: its opening.
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/PathResolver.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"

#include "BundledData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kUnitKinds = 100;
constexpr int32_t kClasses = 10;

// Names that start with single bytes, letters and kana of the kana key's table, and other kanji.
std::string nameOf(int32_t i) {
    static const char* const starts[] = {"A", "z", "Ｂ", "ア", "カ", "ン", "北", "漢", "ｱ", "山"};
    return std::string(starts[i % 10]) + "名" + std::to_string(i);
}

// Races, classes, talents' units and powers' masters, and the spots and powers: spots s0.. in runs
// of spotsPerPower to each power.
std::string worldScript(int32_t powers, int32_t spotsPerPower) {
    std::string text = "race human\n{\n\tname = 人\n}\nrace elf\n{\n\tname = エルフ\n}\n";
    for (int32_t c = 0; c < kClasses; ++c) {
        text += "class bc" + std::to_string(c) + "\n{\n\tname = " + nameOf(c) + "\n\tfkey = k" +
                std::to_string(c * 7 % kClasses) + "\n\trace = " + (c % 2 ? "elf" : "human") +
                "\n\thp = " + std::to_string(30 + c) + "\n\tattack = " + std::to_string(10 + c) +
                "\n\tdefense = 9\n\tspeed = 50\n\tmove = 60\n\texp = 10\n\texp_mul = 110\n\tprice = 30\n}\n";
    }
    for (int32_t u = 0; u < kUnitKinds; ++u) {
        text += "unit bu" + std::to_string(u) + "\n{\n\tname = " + nameOf(u * 37) + "\n\tclass = bc" +
                std::to_string(u % kClasses) + "\n\trace = " + (u % 3 ? "human" : "elf") + "\n\ttalent = on\n}\n";
    }
    for (int32_t p = 0; p < powers; ++p) {
        const std::string id = std::to_string(p);
        text += "unit bm" + id + "\n{\n\tname = " + nameOf(p * 13) + "\n\tclass = bc" + std::to_string(p % kClasses) +
                "\n\trace = human\n\ttalent = on\n}\n";
        text += "power bp" + id + "\n{\n\tname = " + nameOf(p * 11) + "\n\tmaster = bm" + id + "\n\tmoney = " +
                std::to_string(p * 97 % 1000) + "\n\tmember = ";
        for (int32_t s = 0; s < spotsPerPower; ++s)
            text += (s ? ", s" : "s") + std::to_string(p * spotsPerPower + s);
        text += "\n}\n";
    }
    for (int32_t s = 0; s < powers * spotsPerPower; ++s)
        text += "spot s" + std::to_string(s) + "\n{\n\tname = " + nameOf(s * 7) + "\n\tgain = " +
                std::to_string(20 + s % 30) + "\n}\n";
    return text;
}

// A world of powers, each with its master at its first spot, whose spots are all on the map.
struct ListWorld {
    ListWorld(int32_t powers, int32_t spotsPerPower) {
        data.gameCtrl = &ctrl;
        data.gameEvent = &event;
        ctrl.gameData = &data;
        event.gameData = &data;
        const ScriptFile file{"lists.dat", "lists.dat"};
        if (const char* error = data.scripts.parser().parseScriptText(worldScript(powers, spotsPerPower), file)) {
            std::fprintf(stderr, "lists.dat: line %d: %s\n", data.scripts.parser().lineNumber(), error);
            std::exit(1);
        }
        data.addBuiltinSkills();
        data.readTuningValues();
        data.gainPer = 100;
        plat::srand15(1);
        const int32_t spots = powers * spotsPerPower;
        for (int32_t s = 0; s < spots; ++s) {
            const std::string name = "s" + std::to_string(s);
            spotList.push_back(data.getOrLoadSpot(name));
            auto object = std::make_unique<Spot>(nullptr, s * 7 % 1900, s * 13 % 1900, "", spotList.back());
            object->shown = true;
            event.spotObjects[name] = std::move(object);
        }
        for (int32_t p = 0; p < powers; ++p) {
            PowerData& power = *data.registerPower(*data.getOrLoadPower("bp" + std::to_string(p)));
            ctrl.addPower(power);
            UnitData& master = make("bm" + std::to_string(p), p);
            master.isMaster = master.isLeader = true;
            power.master = master.id;
            spotList[size_t(p) * size_t(spotsPerPower)]->members.insert(master.id);
        }
        for (int32_t p = 0; p + 1 < powers; ++p)
            data.setFriendship(*data.findPower("bp" + std::to_string(p)), *data.findPower("bp" + std::to_string(p + 1)),
                               p % 100);
    }
    UnitData& make(const std::string& tag, int32_t i) {
        UnitData* person = data.createPerson(tag, false, false);
        if (!person) {
            std::fprintf(stderr, "%s was not built\n", tag.c_str());
            std::exit(1);
        }
        person->isTalent = true;
        person->level = 1 + i % 60;
        person->rank = i % 4;
        person->merits = i * 31 % 1000;
        person->loyal = i * 17 % 100;
        return *person;
    }
    // Talents at the spots round the ring, a leader and three retainers a troop, all of them in the
    // spot's members as a troop stands there.
    void settle(int32_t count) {
        std::vector<UnitData*> leaders(spotList.size(), nullptr);
        for (int32_t i = 0; i < count; ++i) {
            const size_t s = size_t(i) % spotList.size();
            UnitData& person = make("bu" + std::to_string(i % kUnitKinds), i);
            UnitData* leader = leaders[s];
            if (!leader || leader->troopMembers.size() == 3) {
                person.isLeader = true;
                leaders[s] = &person;
            } else {
                leader->troopMembers.push_back(person.id);
            }
            spotList[s]->members.insert(person.id);
        }
    }
    void roam(int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            data.addRoamer(make("bu" + std::to_string(i % kUnitKinds), i), spotList[size_t(i) % spotList.size()]->id);
    }
    size_t mastersAndTalents() const {
        size_t n = 0;
        for (const auto& [id, person] : data.persons)
            n += person->isMasterOrTalent() ? 1 : 0;
        return n;
    }
    GameData data;
    GameCtrl ctrl;
    GameEvent event;
    std::vector<SpotData*> spotList;
};

// 50 powers of ten spots: 50 masters, 48,950 settled talents and 1,000 roamers.
ListWorld& personsWorld() {
    static ListWorld* w = [] {
        auto* built = new ListWorld(50, 10);
        built->settle(48950);
        built->roam(1000);
        return built;
    }();
    return *w;
}

// 200 powers of five spots with four troops of four at each.
ListWorld& powersWorld() {
    static ListWorld* w = [] {
        auto* built = new ListWorld(200, 5);
        built->settle(200 * 5 * 16);
        return built;
    }();
    return *w;
}

// A game window with its frame loop and a player, the windows laid out.
struct ListStage {
    ListStage() {
        benchdata::useBundledScenario();
        createSharedFonts();
        game.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                   std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        game.resetForStage(0);
        player.gameWindow = &game;
        initWindows();
    }
    // The lists attached to the world's data, closed.
    void show(ListWorld& world) {
        player.gameData = &world.data;
        player.gameEvent = &world.event;
        powersInfoWnd.close(false);
        personsInfoWnd.close(false);
        powersInfoWnd.reset(&game, &player);
        personsInfoWnd.reset(&game, &player);
    }
    static void settle(FadeWnd& wnd) {
        for (int i = 0; i < 12; ++i)
            wnd.act();
    }
    GameTask task;
    GameWindow game;
    Player player;
};

ListStage& stage() {
    static auto* s = new ListStage;
    return *s;
}

void BM_PersonsListOpen(benchmark::State& state) {
    ListWorld& world = personsWorld();
    ListStage& s = stage();
    s.show(world);
    for (auto _ : state) {
        personsInfoWnd.open();
        state.PauseTiming();
        personsInfoWnd.close(false);
        state.ResumeTiming();
    }
    state.counters["persons"] = static_cast<double>(world.mastersAndTalents());
    state.counters["listed"] = static_cast<double>(personsInfoWnd.rows.size());
    if (personsInfoWnd.rows.size() != world.mastersAndTalents())
        state.SkipWithError("the list left persons out");
}
BENCHMARK(BM_PersonsListOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each round sorts by the next column, alternating the direction, from the order the round before
// left.
void BM_PersonsListSort(benchmark::State& state) {
    ListWorld& world = personsWorld();
    ListStage& s = stage();
    s.show(world);
    personsInfoWnd.open();
    ListStage::settle(personsInfoWnd);
    int32_t round = 0;
    for (auto _ : state) {
        personsInfoWnd.buildList(false, round % PersonsInfoWnd::kColumns, round / PersonsInfoWnd::kColumns % 2 == 0,
                                 true);
        ++round;
    }
    state.counters["listed"] = static_cast<double>(personsInfoWnd.rows.size());
    personsInfoWnd.close(false);
}
BENCHMARK(BM_PersonsListSort)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PowersListOpen(benchmark::State& state) {
    ListWorld& world = powersWorld();
    ListStage& s = stage();
    s.show(world);
    world.data.setPlayerPower(*world.data.findPower("bp0"));
    for (auto _ : state) {
        powersInfoWnd.open();
        state.PauseTiming();
        powersInfoWnd.close(false);
        state.ResumeTiming();
    }
    state.counters["powers"] = static_cast<double>(powersInfoWnd.rows.size());
    if (powersInfoWnd.rows.size() != 200)
        state.SkipWithError("the list left powers out");
}
BENCHMARK(BM_PowersListOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One frame of watching play in the persons world: the world driver hands the watched hero to the
// panel, which describes the hero anew (standing among a thousand in its power, retainers) and
// draws only what changed.
void BM_WatchedHeroPanelFrame(benchmark::State& state) {
    ListWorld& world = personsWorld();
    ListStage& s = stage();
    s.show(world);
    GameData& data = world.data;
    UnitData* hero = nullptr;
    for (const std::string& id : world.spotList[0]->members) {
        UnitData* person = data.findPerson(id);
        if (person && !person->isMaster && person->troopMembers.size() == 3) {
            hero = person;
            break;
        }
    }
    if (!hero) {
        state.SkipWithError("no leader with retainers at the first spot");
        return;
    }
    for (const std::string& id : hero->troopMembers)
        data.findPerson(id)->isUniqueMember = true;
    data.setVariableText("@hero", hero->id, true);
    heroMenuWnd.reset(&s.game, &s.player);
    heroMenuWnd.setPerson(hero);
    heroMenuWnd.refresh();
    ListStage::settle(heroMenuWnd);
    for (auto _ : state) {
        if (data.isSpectatingHero()) {
            heroMenuWnd.setPerson(data.getHeroPerson());
            heroMenuWnd.refresh();
        }
    }
    if (!heroMenuWnd.isOpen(true) || !heroMenuWnd.drawn || heroMenuWnd.drawn->retainers.empty())
        state.SkipWithError("the panel did not show the hero with its retainers");
    state.counters["in_power"] = static_cast<double>(hero->getPower()->countPersons());
    heroMenuWnd.close(false);
    heroMenuWnd.setPerson(nullptr);
}
BENCHMARK(BM_WatchedHeroPanelFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();

// Fuzz target for the event commands: the input picks calls from the command tables themselves (so
// that a command added to a table is tried without a change here) with arguments of any shape:
// names of the world's powers, spots, persons, skills and classes, string variables holding lists
// of them, route keys, refused file names and numbers up to the int32 edges. The calls run as one
// event through the runner on a small world with its spots and routes shown, on the world map or in
// a battle, with a view and a player controller; the world then saves and loads what it saved.
#include "battle/SkillTargets.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "flow/CommandDispatch.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "platform/Image.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three powers (one without a master), five spots (one of politics, one ownerless), masters, a
// talent, a roamer-to-be, a full troop of seven and generic members; two classes and skills.
const char* const kWorld = R"(
context {
 world_bgm = fz_world1, fz_world2
 battle_bgm = fz_battle
 world_volume = 60
 battle_volume = -500
}
scenario fz {
}
skill fz_sk1 {
 func = status
 attr = training
 time = 10
}
skill fz_sk2 {
 func = status
 attr = training
 time = 5
}
class fz_cls {
 race = human
 hp = 100
 exp = 10
 exp_mul = 100
 lv_max = 5
}
class fz_cls2 {
 race = human
 hp = 80
 exp = 20
}
unit fz_man {
 class = fz_cls
}
unit fz_king {
 name = King
 class = fz_cls
 talent = on
 flag = fz_banner
 member = fz_man, fz_man, fz_man, fz_man, fz_man, fz_man, fz_man
}
unit fz_queen {
 name = Queen
 class = fz_cls2
 talent = on
 member = fz_man, fz_hero
}
unit fz_hero {
 name = Hero
 class = fz_cls
 talent = on
 level = 3
 skill = fz_sk1
}
unit fz_wand {
 name = Wanderer
 class = fz_cls2
 talent = on
}
power fz_p1 {
 name = First
 master = fz_king
 flag = fz_flag1
 money = 1000
 member = fz_s1, fz_s2
}
power fz_p2 {
 name = Second
 master = fz_queen
 member = fz_s3, fz_s4
}
power fz_p3 {
 name = Third
 member = fz_s6
}
spot fz_s1 {
 name = One
 x = 100
 y = 100
 image = fz_pic
 member = fz_king
}
spot fz_s2 {
 name = Two
 x = 300
 y = 120
 politics = on
}
spot fz_s3 {
 name = Three
 x = 500
 y = 300
 member = fz_queen
}
spot fz_s4 {
 name = Four
 x = 200
 y = 400
 member = fz_wand
}
spot fz_s5 {
 name = Five
 x = 600
 y = 500
 image = fz_pic
}
spot fz_s6 {
 name = Six
 x = 700
 y = 100
}
event fz_other {
 set(fz_ran, 1)
}
)";

// The event that lays the world out before the fuzzed calls run.
const char* const kLayOut = R"(
event fz_layout {
 addSpot(fz_s1) addSpot(fz_s2) addSpot(fz_s3) addSpot(fz_s4) addSpot(fz_s5) addSpot(fz_s6)
 addPower(fz_p1) addPower(fz_p2) addPower(fz_p3)
 roamUnit(fz_wand)
 showSpot(fz_s1) showSpot(fz_s2) showSpot(fz_s3) showSpot(fz_s4) showSpot(fz_s5) showSpot(fz_s6)
 linkSpot(fz_s1, fz_s2) linkSpot(fz_s2, fz_s3) linkEscape(fz_s3, fz_s4) linkSpot(fz_s4, fz_s5)
}
)";

// Words a call may take: the world's names, names of nothing, the variables, route keys, a
// generic tag with its "+", the fix and dungeon words, files outside the folder and wildcards.
const char* const kWords[] = {
    "fz_p1",         "fz_p2",
    "fz_p3",         "fz_none",
    "fz_s1",         "fz_s2",
    "fz_s3",         "fz_s4",
    "fz_s5",         "fz_s6",
    "fz_king",       "fz_queen",
    "fz_hero",       "fz_wand",
    "fz_man",        "fz_man+1",
    "fz_man+",       "fz_sk1",
    "fz_sk2",        "fz_cls",
    "fz_cls2",       "fz_pic",
    "fz_pic.png",    "fz_s2+fz_s1",
    "@fz_a",         "@fz_b",
    "@fz_none",      "@",
    "flag",          "on",
    "off",           "home",
    "King",          "Hero",
    "../fz_pic.png", "/etc/passwd",
    "fz_*",          "sub/../fz_pic.png",
    "fz_world1",
};

// Mostly small numbers, now and then the edges a sum or a size must survive.
int32_t commandNumber(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.ConsumeIntegralInRange<int32_t>(-3, 10);
    case 1:
        return in.ConsumeIntegralInRange<int32_t>(-150, 1200);
    case 2: {
        static constexpr int32_t edges[] = {INT32_MIN + 1, INT32_MAX, 0, -1, 1, -50, 100, 1000000, 65536};
        return in.PickValueInArray(edges);
    }
    default:
        return in.ConsumeIntegral<int32_t>();
    }
}

// A word the parser reads as one argument: no separators, quotes or line ends.
std::string commandWord(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 7) != 0)
        return in.PickValueInArray(kWords);
    std::string word = in.ConsumeRandomLengthString(12);
    std::string kept;
    for (char c : word) {
        if (c != ',' && c != '(' && c != ')' && c != '{' && c != '}' && c != '\n' && c != '\r' && c != '"' &&
            c != '/' && c != '*' && c != ';' && c != '\0' && c != '\t' && c != ' ' && c != '#')
            kept += c;
    }
    return kept.empty() ? "fz_x" : "fz_" + kept;
}

// Every table that both groups try, in the order of the dispatch.
std::vector<const std::vector<CommandEntry>*> commandTables() {
    return {&flowCommands(),  &spotCommands(),  &sceneCommands(),     &musicCommands(),
            &diploCommands(), &worldCommands(), &spotValueCommands(), &personCommands()};
}

std::string commandCall(FuzzedDataProvider& in) {
    static const std::vector<const std::vector<CommandEntry>*> tables = commandTables();
    const std::vector<CommandEntry>& table = *tables[in.ConsumeIntegralInRange<size_t>(0, tables.size() - 1)];
    if (table.empty())
        return {};
    const CommandEntry& entry = table[in.ConsumeIntegralInRange<size_t>(0, table.size() - 1)];
    std::string call = std::string(entry.name) + "(";
    const int count = in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            call += ", ";
        call += in.ConsumeBool() ? commandWord(in) : std::to_string(commandNumber(in));
    }
    return call + ")";
}

// A folder of the scenario's own: one small picture that showImage, setbcg and the spot images
// can read, and the place the save command writes to.
void makeFuzzFolder() {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "marchlands-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::abort();
    fs::create_directories(fs::path(folder) / "image");
    plat::Bitmap picture(12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            picture.setPixel(
                x, y, 0xFF000000u | static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 25));
    const std::vector<uint8_t> png = plat::encodePng(picture);
    std::ofstream(fs::path(folder) / "image" / "fz_pic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    scenarioFolderHost = folder;
    scenarioFolder = "fz/";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scenarioFolderHost, ignored);
    });
}

struct CommandsGame {
    CommandsGame() {
        data.gameCtrl = &ctrl;
        data.gameEvent = &event;
        ctrl.gameData = &data;
        event.gameData = &data;
        event.gameCtrl = &ctrl;
        event.stepBudget = 2000;
        data.scenarioName = "fz";
        window.setUp(&task, nullptr, std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        event.gameWindow = &window;
        event.player = &player;
        player.gameWindow = &window;
        player.gameEvent = &event;
        player.gameData = &data;
        event.viewBounds = {0, 0, 1200, 900};
        player.resetView();
    }
    ~CommandsGame() {
        // Objects on the view go before the view and the records they name.
        event.eventImages.clear();
        event.eventCharas.clear();
        event.clearSpotObjects();
    }
    // Declared first, destroyed last: the map objects name its records.
    GameData data;
    GameCtrl ctrl;
    GameTask task;
    GameWindow window;
    GameEvent event;
    Player player;
};

// Runs the event in passes as the frame loop would, its waits for the player answered.
void runToEnd(CommandsGame& game, const char* name, int32_t mode) {
    game.event.startEvent(name, mode, true, 1);
    for (int pass = 0; pass < 60 && game.event.isBusy(); ++pass) {
        game.event.messageWait = false;
        dialogWnd.queue.clear();
        game.event.runScript(true);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // What the game's start-up gives the game data.
    installSkillTargetOrders();
    installMapObjectHooks();
    screenWidth = 640;
    screenHeight = 480;
    makeFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    compatibilityMode = in.ConsumeBool();
    debugMode = false;
    const int32_t mode = in.ConsumeBool() ? 2 : 1;

    std::string events = "event fz_calls {\n";
    const int calls = in.ConsumeIntegralInRange<int>(1, 24);
    for (int i = 0; i < calls; ++i)
        events += " " + commandCall(in) + "\n";
    events += "}\n";

    CommandsGame game;
    static const ScriptFile file{"fuzz.dat", "fuzz.dat"};
    if (game.data.scripts.parser().parseScriptText(std::string(kWorld) + kLayOut + events, file))
        return 0;
    try {
        game.data.addBuiltinSkills();
        game.data.readTuningValues();
        game.data.gameMode = 1;
        game.event.gameMode = 1;
        runToEnd(game, "fz_layout", 1);
        // The variables the calls may read: lists of names, one of them with names of nothing.
        game.event.setStringVar("fz_a", {"fz_p1", "fz_p2", "fz_p3"});
        game.event.setStringVar("fz_b", {"fz_s1", "fz_king", "fz_none", "fz_man", "fz_s5"});
        game.data.gameMode = mode;
        game.event.gameMode = mode;
        game.event.inBattle = mode == 2;
        runToEnd(game, "fz_calls", mode);
    } catch (const GameException&) {
        // A script error ends the run with its message: a clean end.
    }
    // What the calls left must save, and load as it was saved; the map objects go first, as a
    // load's new stage drops them.
    game.event.eventImages.clear();
    game.event.clearSpotObjects();
    try {
        SaveOutStream header;
        writeSaveHeader(header, game.data.makeSaveHeader());
        game.data.loadSaveImage(game.data.buildSaveImage(header.bytes.data(), header.position()));
    } catch (const LoadException&) {
        std::abort();
    } catch (const GameException&) {
    }
    return 0;
}

// The battle entry: the world map's way into a battle, the start of a scripted battle, the
// registries the battle map fills, the siege cells, the player's sides and the battle script's
// presentation commands.
#include "flow/BattleEntry.h"

#include "battle/Block.h"
#include "battle/DungeonFloor.h"
#include "battle/DungeonObjects.h"
#include "battle/Enemy.h"
#include "battle/MiniMapWnd.h"
#include "battle/StaticUnit.h"
#include "battle/TimeWnd.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/GameEventStages.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/PathResolver.h"
#include "world/GameCtrl.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Map pixels per siege cell: map points and the battle bounds are divided by this to get cell
// columns and rows.
constexpr int32_t kTileSide = 32;
// The time limit used when there is no game data to read one from.
constexpr int32_t kDefaultBattleLimit = 500;
constexpr int32_t kCaptionFrames = 20;
constexpr int32_t kCaptionFont = 50;
// Zoom targets handed to the player: the overview's value is the larger one and the close-up's the
// smaller, and the zoom keys move the target between them in steps.
constexpr int32_t kOverviewZoom = 200;
constexpr int32_t kCloseUpZoom = 50;

// Kept for the run: a world-map battle is fought over no spot of the world.
SpotData& blankBattleSpot() {
    // A function-local static, so battleSpot can keep pointing at it after prepareBattle returns
    // and it survives from one battle to the next.
    static SpotData spot;
    return spot;
}

// A nonzero "battle_limit" script variable wins. A missing variable, or one set to 0, falls
// through to the context value, "btl_limit_c" for a siege and "btl_limit" otherwise.
int32_t battleLimit(GameData& data, bool siege) {
    const ScriptVar* variable = data.peekVariable("battle_limit");
    if (variable && variable->value != 0)
        return variable->value;
    return data.contextInt(siege ? "btl_limit_c" : "btl_limit");
}

// The placement point of a unit, the map point of a block; none for anything else.
bool objectPoint(const Chara* object, int32_t& x, int32_t& y) {
    // Units are tried before blocks. On false, x and y are left as the caller set them.
    if (const auto* unit = dynamic_cast<const Unit*>(object)) {
        x = unit->footX;
        y = unit->footY;
        return true;
    }
    if (const auto* block = dynamic_cast<const Block*>(object)) {
        x = block->anchorX;
        y = block->anchorY;
        return true;
    }
    return false;
}

} // namespace

// An empty folder, a missing stage directory or no match each give an empty list. Each directory
// entry's name is converted from UTF-8 to CP932, keeping the raw name if that fails, before the
// pattern test.
std::vector<std::string> findTestMaps(const std::string& folderHost) {
    std::vector<std::string> names;
    if (folderHost.empty())
        return names;
    const auto stageDir = plat::findGamePath(folderHost, "stage");
    if (!stageDir || !plat::isDirectory(*stageDir))
        return names;
    std::vector<std::string> files;
    for (const plat::DirEntry& entry : plat::listDirectory(*stageDir)) {
        if (entry.isDirectory)
            continue;
        std::string name = plat::utf8ToCp932(entry.name).value_or(entry.name);
        if (!matchesNamePattern(name, "test*.map"))
            continue;
        // The resolver keeps the result inside the folder, so a link cannot lead out of it.
        const auto host = plat::findGamePath(folderHost, "stage/" + name);
        if (!host || !plat::isRegularFile(*host))
            continue;
        files.push_back(std::move(name));
    }
    // Sorting happens on the full file names, before they are cut, so "test10.map" comes before
    // "test2.map" in byte order.
    std::sort(files.begin(), files.end());
    // The pattern guarantees a dot, so each name is cut at its first one: "test01.map" gives
    // "test01".
    for (const std::string& file : files)
        names.push_back(file.substr(0, file.find('.')));
    return names;
}

// Resets every per-battle registry and the side setup to a neutral default. The player defends a
// blank spot against the neutral power, with enemy1 attacking and the player defending. It then
// draws a test map and, with a manager, runs the caption followed by a fade-out.
void GameEvent::prepareBattle() {
    ++battlePreparations;
    siegeFlag = siegeFlag2 = false;
    battleObjects.clear();
    breakableUnits.clear();
    tileSet.clear();
    battleMapName.clear();
    battleBackground.clear();
    battleBackgroundEvent.clear();
    battleEventList.clear();
    countdownCounter = 0;
    // Kill counts are cleared here and again in startScriptBattle, because that call can also be
    // reached without this one.
    std::fill(std::begin(killCounts), std::end(killCounts), 0);
    generalUnits[0] = generalUnits[1] = nullptr;
    dungeonMap = nullptr;
    floorCleared = false;

    SpotData& blank = blankBattleSpot();
    blank.gameData = gameData;
    battleSpot = &blank;
    // Both sides start as the neutral power, or as null when there is no game data.
    attackingPower = defendingPower = gameData ? &gameData->neutralPower : nullptr;
    playerAttacks = false;
    playerDefends = true;
    personTroopLeader.clear();
    bannerSpot.clear();
    // The blank spot's party, which holds nobody.
    battleParties.clear();
    battleParties.emplace(blank.id, 0);
    attackerCommander = enemy1;
    defenderCommander = player;

    const std::vector<std::string> maps = findTestMaps(scenarioFolderHost);
    // The draw has no effect without test maps: battleMapName then stays cleared.
    if (!maps.empty())
        battleMapName = maps[static_cast<size_t>(randomBelow(maps.size()))];

    // Without a manager, the state is reset but nothing is shown.
    if (!manager)
        return;
    // The fade is passed to the caption as what follows it, so the caption, shown at 40% of the
    // screen height for kCaptionFrames frames, plays before the fade-out.
    auto* fade = new FadeOutSheet(manager, 2);
    (new MessageSheet(roundToInt(screenHeight * 0.4), kCaptionFont, manager, "戦場へ出撃します", fade,
                      kCaptionFrames))
        ->start();
}

// Starts the clock and the battle mode for any battle, whether or not prepareBattle ran. A dungeon
// floor takes its time limit and exit state from the floor data; other battles take the limit from
// battleLimit.
void GameEvent::startScriptBattle() {
    clockTickCounter = 0;
    corpseCount = 0;
    // A dungeon floor or a scene's battle comes in without the battle entry: every battle counts
    // its own kills.
    std::fill(std::begin(killCounts), std::end(killCounts), 0);
    gameMode = 2;
    inBattle = true;
    battleEventStack.clear();
    firedBattleEvents.clear();
    // The siege cells are built from battleObjects as they stand now: objects registered after
    // this call add no cells unless buildTileSet runs again.
    if (siegeFlag)
        buildTileSet();
    // The manager's pause and speed hooks read the in-battle flag set above: no flag of their own.
    for (Person* commander : std::initializer_list<Person*>{player, enemy1, enemy2})
        if (commander)
            commander->prepareBattle();

    if (dungeonMap) {
        timeWnd.startBattle(currentDungeonFloor.timeLimit, attackerCommander, defenderCommander);
        // The floor's own "open@n" goes before the dungeon's "open".
        const std::string& tag = currentDungeonFloor.tag;
        // The floor key counts from 1: floorIndex 0 looks up "open@1". The widening to 64 bits
        // keeps the +1 from overflowing.
        const ScriptData* floorOpen = gameData ? gameData->findData(
                                                     "dungeon", tag, "open@" + std::to_string(int64_t{currentDungeonFloor.floorIndex} + 1))
                                               : nullptr;
        const std::string open = floorOpen ? floorOpen->text
                                 : gameData ? gameData->getStructValue("dungeon", tag, "open").text
                                            : std::string();
        // Only the exact text "on" opens the exit. Any other text, or an empty one, closes it.
        if (manager && manager->stage.dungeonExit)
            manager->stage.dungeonExit->open = open == "on";
        // Dungeon floors return here so that the generic battle limit below does not replace the
        // floor's time limit.
        return;
    }
    const int32_t limit = gameData ? battleLimit(*gameData, siegeFlag) : kDefaultBattleLimit;
    timeWnd.startBattle(limit, attackerCommander, defenderCommander);
}

// Appends without checking for duplicates. buildTileSet skips repeats only per cell.
void GameEvent::addBattleObject(Chara* object) {
    battleObjects.push_back(object);
}

void GameEvent::addBreakableUnit(StaticUnit* unit) {
    breakableUnits.push_back(unit);
}

// Each registered breakable dies. The three sounds play once for the whole batch, and only when
// there was something to break, in battle mode 2 and with a manager. Clearing the list afterwards
// makes a second call do nothing.
void GameEvent::breakAllBreakables() {
    for (StaticUnit* unit : breakableUnits)
        unit->die();
    if (!breakableUnits.empty() && gameMode == 2 && manager)
        for (const char* sound : {"break", "open", "flag"})
            manager->playSound(sound, nullptr);
    breakableUnits.clear();
}

uint32_t GameEvent::tileKey(int32_t column, int32_t row) {
    // The row goes in the high 16 bits and the column in the low 16: column 3, row 2 gives
    // 0x00020003. A negative column is masked, so -1 shares a key with column 65535.
    return (static_cast<uint32_t>(row) << 16) | (static_cast<uint32_t>(column) & 0xFFFFu);
}

// Only sieges have cells. The bounds are cut to whole cells by integer division, and each object's
// cell is expanded once thanks to the handled set.
void GameEvent::buildTileSet() {
    if (!siegeFlag)
        return;
    tileSet.clear();
    const int32_t left = battleBounds.left / kTileSide, top = battleBounds.top / kTileSide;
    const int32_t right = battleBounds.right / kTileSide, bottom = battleBounds.bottom / kTileSide;
    std::set<uint32_t> handled;
    for (const Chara* object : battleObjects) {
        int32_t x = 0, y = 0;
        if (!objectPoint(object, x, y))
            continue;
        const int32_t column = x / kTileSide, row = y / kTileSide;
        if (!handled.insert(tileKey(column, row)).second)
            continue;
        // The 2 x 2 square whose lower-right cell the object's is, cut to the map.
        for (int32_t r = std::max(row - 1, top); r < std::min(row + 1, bottom); ++r)
            for (int32_t c = std::max(column - 1, left); c < std::min(column + 1, right); ++c)
                tileSet.insert(tileKey(c, r));
    }
}

// Outside a siege, nothing is blocked. For example, point (70, 40) is looked up as column 2, row
// 1.
bool GameEvent::isTileBlocked(int32_t x, int32_t y) const {
    if (!siegeFlag)
        return false;
    return tileSet.count(tileKey(x / kTileSide, y / kTileSide)) != 0;
}

// Side 0 is the attacker and side 1 the defender, matching playerAttacks and playerDefends. The
// checks run in order and the first one that applies decides.
bool GameEvent::isPlayerSide(int32_t side) const {
    // The played person's own battle, fought in its turn or another's, whether it governs or roams:
    // the player commands the side its troop fights on.
    if (fightsWithPersonTroop())
        return side == 0 ? playerAttacks : side == 1 && playerDefends;
    // A world-map battle without the person's troop is watched.
    if (gameData && gameData->playsPersonAlone() && battleSpot && !dungeonMap)
        return false;
    // Without a world controller, or in its phase 0, only the defending side can be the player's.
    if (!gameCtrl || gameCtrl->phase == 0)
        return side == 1 && playerDefends;
    const UnitData* person = gameData ? gameData->playerPerson : nullptr;
    // Past phase 0, only a governing player person with no player power takes the attack or defend
    // flags. Every other case gives false.
    if (!gameData || gameData->playerPower || !person || !person->isGovernor)
        return false;
    if (side == 0)
        return playerAttacks;
    return side == 1 && playerDefends;
}

// True only when the game is played as a lone person and that person's id equals the recorded
// troop leader. An empty leader never matches.
bool GameEvent::fightsWithPersonTroop() const {
    const UnitData* person = gameData ? gameData->playerPerson : nullptr;
    return person && gameData->playsPersonAlone() && !personTroopLeader.empty() &&
           person->id == personTroopLeader;
}

// Each of the three commands returns true, even when it does nothing.
bool battleOverviewCommand(CommandArgs& args) {
    miniMapWnd.show();
    if (Player* player = args.event.player)
        player->setZoomTarget(kOverviewZoom);
    return true;
}

bool battleCaptionCommand(CommandArgs& args) {
    GameEvent& event = args.event;
    if (!event.manager || !event.gameData)
        return true;
    GameData& data = *event.gameData;
    const ScriptVar* number = data.peekVariable("bnumber");
    // The caption's number is the "bnumber" variable plus one, so a missing variable gives battle
    // 1. The 64-bit sum avoids overflow at the top of the range.
    const int64_t battles = int64_t{number ? number->value : 0} + 1;
    const std::string powers =
        event.sideName(data, true) + "　ｖｓ　" + event.sideName(data, false);
    const int32_t y = roundToInt(screenHeight * 0.5);
    const std::string title = "第" + std::to_string(battles) + "回戦闘";
    // The powers line, at half the screen height, is chained after the title, which is drawn 90
    // pixels above it. So the title shows first, then the "attacker vs defender" line.
    auto* second = new MessageSheet2(kCaptionFrames, nullptr, powers, event.manager, y);
    (new MessageSheet(y - 90, kCaptionFont, event.manager, title, second, kCaptionFrames))->start();
    return true;
}

bool battleCloseUpCommand(CommandArgs& args) {
    if (Player* player = args.event.player)
        player->setZoomTarget(kCloseUpZoom);
    return true;
}

// Picks a board in three passes: the board already showing this unit, else the first free board,
// else the one with the smallest depthKey. msgBoards must not be empty, since the last pass starts
// from index 0.
void GameEvent::attachMessageBoard(Unit* unit, std::string_view text) {
    BattleMsgBoard* chosen = nullptr;
    for (BattleMsgBoard& board : msgBoards)
        if (board.displayCounter != kNoneValue && board.unit == unit) {
            chosen = &board;
            break;
        }
    for (BattleMsgBoard& board : msgBoards) {
        if (chosen)
            break;
        if (board.displayCounter == kNoneValue || !board.unit)
            chosen = &board;
    }
    if (!chosen) {
        // Strictly lower: on equal keys the lower index stays.
        int32_t oldest = INT32_MAX;
        chosen = &msgBoards[0];
        for (BattleMsgBoard& board : msgBoards)
            if (board.depthKey() < oldest) {
                oldest = board.depthKey();
                chosen = &board;
            }
    }
    // Without a manager, the show is stamped with frame 0.
    chosen->show(unit, text, manager ? manager->task.frameCounter() : 0);
}

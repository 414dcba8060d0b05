// The stage handlers of the title, the prologue, the selection map, the world map and the battle
// stage; the start-up's title buttons and commanders; the game state's work per frame; the script
// every map battle begins with.
#include "flow/GameEventStages.h"

#include "battle/Block.h"
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Unit.h"
#include "base/DataPath.h"
#include "base/HeadlessTrace.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "engine/MemoryDC.h"
#include "base/Utility.h"
#include "engine/ui/FadeSheet.h"
#include "flow/GameEvent.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "platform/Session.h"
#include "platform/Window.h"
#include "scriptlang/NoneValue.h"
#include "scriptlang/ScriptElement.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "world/GameCtrl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

struct TitleButtonRow {
    const char* picture;
    const char* hintKey; // none: no hint
};
constexpr TitleButtonRow kTitleButtonRows[5] = {
    {"easy.png", "mode_easy_text"}, {"normal.png", "mode_normal_text"},
    {"hard.png", "mode_hard_text"}, {"continue.png", nullptr},
    {"tool.png", nullptr},
};
constexpr int32_t kTitleButtonWidth = 162;
constexpr int32_t kTitleButtonStep = 50;

// One character: a lead byte with its trail byte, or a single byte.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::isCp932Lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool sameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != 1 || b.size() != 1)
        return a == b;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(a[0]) == fold(b[0]);
}

// The picture of the host path; none when it is missing or cannot be decoded.
std::unique_ptr<MemoryDC> readStagePicture(const std::string& hostPath) {
    if (hostPath.empty())
        return nullptr;
    auto picture = std::make_unique<MemoryDC>();
    if (!readImageFile(hostPath, *picture) || picture->bitmap.empty())
        return nullptr;
    return picture;
}

// The picture stretched over the whole of a new one of that size.
std::unique_ptr<MemoryDC> fitPicture(std::unique_ptr<MemoryDC> picture, int32_t w, int32_t h) {
    if (!picture || (picture->width() == w && picture->height() == h))
        return picture;
    auto target = std::make_unique<MemoryDC>();
    createMemoryDC(*target, w, h);
    picture->stretchTo(*target, 0, 0, w, h);
    return target;
}

// The picture's size, raised to the screen's.
plat::Rect maxSize(int32_t w, int32_t h) {
    return plat::Rect{0, 0, std::max(w, screenWidth), std::max(h, screenHeight)};
}

plat::Rect maxSize(const MemoryDC* picture) {
    return picture ? maxSize(picture->width(), picture->height()) : maxSize(0, 0);
}

// The first match of the pattern in the chosen scenario folder, else in the standard folder.
std::vector<StagePicture> findInScenarioThenDefault(std::string_view pattern) {
    auto found = findStagePictures(scenarioFolderHost, pattern);
    if (found.empty())
        found = findStagePictures(defaultScenarioFolderHost(), pattern);
    return found;
}

// Who stands on the field of a person's own battle: per commander with units, "player" or
// "computer", its side and its units' names in the order they were made.
void traceArmies(const GameEvent& event) {
    for (const Person* commander :
         std::initializer_list<const Person*>{event.player, event.enemy1, event.enemy2}) {
        if (!commander || commander->units.empty())
            continue;
        std::string line = std::string(commander == event.player ? "player" : "computer") + " " +
                           std::to_string(commander->sideIndex) + ":";
        for (const Unit* unit : commander->units)
            line += " " + (unit->record ? unit->record->getName() : std::string("?"));
        traceHeadless("army", line);
    }
}

bool commandsAsPlayer(const Person* commander) {
    const auto* enemy = dynamic_cast<const Enemy*>(commander);
    return enemy && enemy->kind == 1;
}

// The floor's party by group: the leaders still in the world, all in group 0.
std::map<int32_t, std::vector<UnitData*>> dungeonPartyOf(GameEvent& event) {
    std::map<int32_t, std::vector<UnitData*>> party;
    if (!event.gameData)
        return party;
    for (const std::string& id : event.dungeonParty)
        if (UnitData* leader = event.gameData->findPerson(id))
            party[0].push_back(leader);
    return party;
}

// The loaded map's objects: all into the battle's registry, blocking blocks and units into the
// spatial index, everything with a picture onto the field.
void registerPlacedObjects(GameEvent& event, NewGameStage& stage) {
    auto* model = event.gameWindow ? dynamic_cast<NewGameModel*>(event.gameWindow->model()) : nullptr;
    if (model)
        model->attachStage(false, &stage);
    for (Chara* object : stage.placedObjects) {
        event.addBattleObject(object);
        const auto* block = dynamic_cast<const Block*>(object);
        if (model && ((block && block->coll) || dynamic_cast<const Unit*>(object)))
            model->insertUnit(object);
        const ImageUV* picture = object->getImage().uv;
        if (event.gameWindow && picture && !picture->isEmpty())
            event.gameWindow->addChara(object);
    }
}

} // namespace

bool matchesNamePattern(std::string_view name, std::string_view pattern) {
    const auto n = characters(name);
    const auto p = characters(pattern);
    size_t i = 0, j = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (i < n.size()) {
        if (j < p.size() && p[j] == "*") {
            star = j++;
            resume = i;
            continue;
        }
        if (j < p.size() && sameCharacter(n[i], p[j])) {
            ++i;
            ++j;
            continue;
        }
        if (star == std::string_view::npos)
            return false;
        // The star takes one more character and the rest is tried again.
        j = star + 1;
        i = ++resume;
    }
    while (j < p.size() && p[j] == "*")
        ++j;
    return j == p.size();
}

std::vector<StagePicture> findStagePictures(const std::string& folderHost, std::string_view pattern) {
    std::vector<StagePicture> found;
    if (folderHost.empty())
        return found;
    const auto imageDir = plat::findGamePath(folderHost, "image");
    if (!imageDir || !plat::isDirectory(*imageDir))
        return found;
    for (const plat::DirEntry& entry : plat::listDirectory(*imageDir)) {
        if (entry.isDirectory)
            continue;
        std::string name = plat::utf8ToCp932(entry.name).value_or(entry.name);
        if (!matchesNamePattern(name, pattern))
            continue;
        // The resolver keeps the result inside the folder, so a link cannot lead out of it.
        const auto host = plat::findGamePath(folderHost, "image/" + name);
        if (!host || !plat::isRegularFile(*host))
            continue;
        found.push_back({std::move(name), *host});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const StagePicture& a, const StagePicture& b) { return a.name < b.name; });
    return found;
}

void GameEvent::setupTitleMenu(GameManager& owner) {
    manager = &owner;
    gameWindow = &owner.gameWindow;
    gameData = &owner.gameData;
    gameCtrl = &owner.gameCtrl;
    const int32_t x = (screenWidth - kTitleButtonWidth) / 2;
    const int32_t y = roundToInt(screenHeight * 0.6);
    for (int32_t i = 0; i < 5; ++i) {
        const TitleButtonRow& row = kTitleButtonRows[i];
        const std::string hint = row.hintKey ? gameData->contextText(row.hintKey) : std::string();
        // A missing picture leaves the button without a picture, and the title never shows it.
        makePictureButton(row.picture, titleButtons[i], gameWindow, x, y + kTitleButtonStep * i, hint);
    }
    stage = 0;
    gameMode = 0;
    if (!ownedPlayer_) {
        ownedPlayer_ = std::make_unique<Player>(&owner);
        ownedEnemies_[0] = std::make_unique<Enemy>(2, &owner);
        ownedEnemies_[1] = std::make_unique<Enemy>(4, &owner);
    }
    player = ownedPlayer_.get();
    enemy1 = ownedEnemies_[0].get();
    enemy2 = ownedEnemies_[1].get();
    // The harness skips the title and the prologue as the difficulty button and the prologue's
    // end would.
    if (const auto difficulty = plat::session().newGame) {
        gameData->setGameMode(*difficulty);
        gameData->startScenario("");
        stage = 1;
    }
}

void GameEvent::openMainMenuOfPlayer() {
    mainMenuPending = gameData && gameData->isSpectator();
    if (!mainMenuPending)
        menuWnd.open();
}

void GameEvent::tellWarIsOver() {
    // A finished game loaded again: its turns never move, so the menu would only start battles in
    // a world that cannot go on. The answer to the tag says how to go on from here.
    if (gameCtrl->gameClear)
        player->showDialog("大陸の戦乱が終わりました", "gameclear", 1, 500, nullptr);
    else
        player->showDialog("ゲームオーバーです", "gameover", 1, 500, "decide3");
}

void GameEvent::act() {
    if (gameMode == 1) {
        runScript(false);
        if (mainMenuPending && stage == 1 && gameData && !gameData->isSpectator())
            openMainMenuOfPlayer();
        menuWnd.refreshIfChanged();
        return;
    }
    if (gameMode != 2)
        return;
    // The battle script waits under a running battle; a tick that ends the battle lets it go on.
    if (inBattle) {
        battleTick();
        if (inBattle)
            return;
    }
    runScript(false);
}

void GameEvent::resetStage() {
    if (!manager)
        return;
    manager->task.resetForStage();
    manager->task.addActor(this);
}

namespace {

GameView* viewOf(const GameEvent& event) {
    return event.gameWindow ? event.gameWindow->view() : nullptr;
}

// The background for the stage; a picture mode without a picture shows none.
void setBackground(GameEvent& event, int32_t mode, std::unique_ptr<MemoryDC> picture,
                   NewGameStage* stage = nullptr) {
    if (!event.gameWindow)
        return;
    if (mode == GameView::kPicture && !picture)
        mode = GameView::kNoBackground;
    event.gameWindow->resetForStage(mode, stage, std::move(picture));
}

// The Player reset for the stage and on the actor list.
void startPlayer(GameEvent& event) {
    if (!event.player)
        return;
    event.player->clearUnits();
    if (event.manager)
        event.manager->task.addActor(event.player);
}

// The camera and the visible rectangle at the origin.
void toOrigin(GameEvent& event) {
    if (event.gameWindow)
        event.gameWindow->scrollTo(0, 0);
}

void fadeIn(GameEvent& event) {
    if (event.manager)
        (new FadeInSheet(event.manager))->start();
}

void releaseWorldTiles(GameEvent& event) {
    if (GameView* view = viewOf(event))
        view->releaseWorldTiles();
}

} // namespace

void GameEvent::startTitleStage() {
    if (gameData && gameData->window)
        gameData->window->setTitle(gameData->contextText("title_name") +
                                   (debugMode ? "　デバッグモード" : ""));
    clearScript();
    releaseWorldTiles(*this);
    gameMode = 0;
    siegeFlag = siegeFlag2 = false;
    inBattle = false;
    messageWait = false;
    viewBounds = screenBounds();
    resetStage();

    const auto found = findStagePictures(scenarioFolderHost, "title.*");
    std::unique_ptr<MemoryDC> picture = found.empty() ? nullptr : readStagePicture(found.front().hostPath);
    if (picture) {
        const plat::Rect size = maxSize(picture.get());
        picture = fitPicture(std::move(picture), size.right, size.bottom);
    } else {
        // The system picture keeps its own size.
        const auto system = plat::findGamePath(dataRoot, "a_system/title.png");
        picture = system ? readStagePicture(*system) : nullptr;
    }
    setBackground(*this, GameView::kPicture, std::move(picture));
    startPlayer(*this);
    for (int32_t i = 0; i < 5; ++i) {
        MenuText& button = titleButtons[i];
        if (button.holder)
            showPictureButton(button, gameWindow);
    }
    toOrigin(*this);
    fadeIn(*this);

    if (!manager || !gameData)
        return;
    const std::string music = gameData->contextText("title_bgm");
    if (music.empty()) {
        manager->music.stop(true);
        return;
    }
    const int32_t volume = gameData->contextInt("title_volume");
    manager->music.play(music + ".mid", gameData->contextInt("title_bgm_s"), true,
                        volume == 0 ? kNoneValue : volume, false);
}

void GameEvent::startPrologueStage() {
    gameMode = 4;
    siegeFlag = siegeFlag2 = false;
    inBattle = false;
    messageWait = false;
    viewBounds = screenBounds();
    resetStage();

    const auto candidates = findInScenarioThenDefault("pre*.jpg");
    std::unique_ptr<MemoryDC> picture;
    if (!candidates.empty()) {
        randomInt(0, 1); // one draw is dropped before the choice
        const auto index = static_cast<size_t>(randomInt(0, static_cast<int64_t>(candidates.size())));
        picture = readStagePicture(candidates[std::min(index, candidates.size() - 1)].hostPath);
        if (picture) {
            const plat::Rect size = maxSize(picture.get());
            picture = fitPicture(std::move(picture), size.right, size.bottom);
        }
    }
    setBackground(*this, GameView::kPicture, std::move(picture));
    startPlayer(*this);
    toOrigin(*this);
    fadeIn(*this);
}

void GameEvent::startSelectStage() {
    gameMode = 5;
    siegeFlag = siegeFlag2 = false;
    inBattle = false;
    messageWait = false;
    resetStage();

    std::string path;
    if (gameData)
        path = gameData->getStructValue("scenario", gameData->scenarioName, "map").text;
    if (!path.empty()) {
        path = "image/" + path;
    } else {
        const auto found = findInScenarioThenDefault("world.*");
        path = "image/" + (found.empty() ? std::string("world.png") : found.front().name);
    }
    std::unique_ptr<MemoryDC> picture = readStagePicture(resolveDataPath(path));
    viewBounds = maxSize(picture.get());
    setBackground(*this, GameView::kPicture, std::move(picture));
    releaseWorldTiles(*this);
    startPlayer(*this);

    clearSpotObjects();
    if (gameData)
        showSelectLinks(gameData->getScenarioBlock(gameData->scenarioName).elements);
    if (player) {
        player->clearSelection();
        player->showDialog("プレイヤーの勢力を選択してください", "", 1, 100, nullptr);
    }
    powersInfoWnd.open();
    toOrigin(*this);
    fadeIn(*this);
}

void GameEvent::startWorldStage() {
    gameMode = 1;
    siegeFlag = siegeFlag2 = false;
    inBattle = false;
    messageWait = false;
    waitCounter = kNoneValue;
    resetStage();

    GameView* view = viewOf(*this);
    std::unique_ptr<MemoryDC> picture;
    if (view && view->worldTiles().columns != 0 && view->worldTiles().rows != 0) {
        // The tiles of an earlier visit are kept: nothing is read again.
        viewBounds = maxSize(view->worldTiles().width, view->worldTiles().height);
    } else {
        std::string name = gameData ? gameData->getVariable("background").text : std::string();
        if (name.empty() && gameData)
            name = gameData->contextText("init_background");
        picture = readStagePicture(resolveDataPath("image/" + name));
        viewBounds = maxSize(picture.get());
        if (picture)
            picture = fitPicture(std::move(picture), viewBounds.right, viewBounds.bottom);
    }
    setBackground(*this, GameView::kWorldMap, std::move(picture));
    startPlayer(*this);
    showRaisedPowerNotices();
    // The flags follow the world map's window; the turn steps once a frame from here on.
    heroFlag.init(gameWindow, this);
    for (HeroFlagObj& flag : extraFlags)
        flag.init(gameWindow, this);
    if (manager)
        manager->task.addActor(&manager->gameCtrl);

    // The stage end emptied the screen; the world event may show or hide spots next.
    restoreSpotObjects();
    startEvent("world", 1, false, 1);
    runScript(false);
    // The menu belongs to this stage only once the Player has reset the stage's windows. It is
    // the player's: a watched game, where nobody is played, has none.
    mainMenuPending = false;
    if (manager && player) {
        brigadeWnd.reset(gameWindow, player);
        if (gameCtrl && gameCtrl->stopped && gameCtrl->endedWhenLoaded)
            tellWarIsOver();
        else
            openMainMenuOfPlayer();
    }

    if (manager && gameData) {
        std::vector<std::string> names;
        for (const ScriptElement* entry : gameData->getContextList("world_bgm").elements)
            names.push_back(textOf(entry) + ".mid");
        if (!names.empty()) {
            manager->music.playList(names);
            if (const int32_t volume = gameData->contextInt("world_volume"))
                manager->music.setVolume(volume, true);
        }
    }
    if (player)
        player->jumpTo(0, 0);
    fadeIn(*this);
}

void GameEvent::startBattleStage() {
    gameMode = 2;
    inBattle = false;
    messageWait = false;
    waitCounter = kNoneValue;
    for (BattleMsgBoard& board : msgBoards)
        board.prepareForBattle(gameWindow);
    resetStage();

    for (Person* commander : std::initializer_list<Person*>{player, enemy1, enemy2})
        if (commander)
            commander->clearUnits();
    if (manager) {
        manager->gameData.holdDeletedPersons();
        // The battle's end takes away the non-actors made for the battle, not the world's own.
        for (const auto& entry : manager->gameData.persons)
            entry.second->predatesBattle = true;
    }
    if (manager && player)
        manager->task.addActor(player);
    if (manager && enemy1)
        manager->task.addActor(enemy1);

    const bool withMap = !battleMapName.empty();
    const bool onFloor = !withMap && dungeonMap;
    // A person played alone commands only its own troop: a world-map battle it takes no part in is
    // watched, whichever side the entry gave the player.
    const bool personWatches =
        withMap && battleSpot && gameData && gameData->playsPersonAlone() && !fightsWithPersonTroop();
    if (player && enemy1 && enemy2) {
        if (personWatches) {
            player->setSide(nullptr, 0, nullptr);
            enemy1->setSide(attackingPower, 0, enemy2);
            enemy2->setSide(defendingPower, 1, enemy1);
        } else if (withMap && commandsAsPlayer(attackerCommander)) {
            player->setSide(attackingPower, 0, enemy1);
            enemy1->setSide(defendingPower, 1, player);
            enemy2->setSide(nullptr, 0, nullptr);
        } else if (withMap && commandsAsPlayer(defenderCommander)) {
            player->setSide(defendingPower, 1, enemy1);
            enemy1->setSide(attackingPower, 0, player);
            enemy2->setSide(nullptr, 0, nullptr);
        } else if (withMap) {
            player->setSide(nullptr, 0, nullptr);
            enemy1->setSide(attackingPower, 0, enemy2);
            enemy2->setSide(defendingPower, 1, enemy1);
        } else if (onFloor) {
            player->setSide(attackingPower, 1, enemy1);
            enemy1->setSide(defendingPower, 0, player);
            enemy2->setSide(nullptr, 0, nullptr);
        }
    }
    // The second commander leads the defenders of a watched battle.
    if (manager && enemy2 && enemy2->sidePower)
        manager->task.addActor(enemy2);

    const bool emptyStage = !withMap && !onFloor && battleBackground.empty() && scriptFrames.empty();
    plat::Point start{0, 0};
    if ((withMap || onFloor) && manager) {
        NewGameStage& stage = manager->stage;
        if (withMap)
            stage.loadMap(battleSpot, attackerCommander, battleMapName);
        else
            stage.loadMap(nullptr, attackerCommander, *dungeonMap, "dungeon " + currentDungeonFloor.tag);
        setBackground(*this, GameView::kBattleFloor, nullptr, &stage);
        registerPlacedObjects(*this, stage);
        if (withMap && stage.hasCells()) {
            stage.deployArmies();
            if (fightsWithPersonTroop())
                traceArmies(*this);
        } else if (onFloor) {
            stage.deployDungeonArmies(defenderCommander, attackerCommander, currentDungeonFloor.tag,
                                      currentDungeonFloor.floorIndex, dungeonPartyOf(*this));
        }
        viewBounds = battleBounds = stage.displayRect;
        start = {stage.startDisplayPoint.x, stage.startDisplayPoint.y};
    } else if (withMap || onFloor) {
        viewBounds = battleBounds = screenBounds();
        start = {screenWidth / 2, screenHeight / 2};
        setBackground(*this, GameView::kBattleFloor, nullptr);
    } else if (!battleBackground.empty()) {
        std::unique_ptr<MemoryDC> picture = readStagePicture(resolveDataPath("image/" + battleBackground));
        int32_t w = 0, h = 0;
        if (gameData) {
            w = gameData->getStructValue("event", battleBackgroundEvent, "w").number;
            h = gameData->getStructValue("event", battleBackgroundEvent, "h").number;
        }
        if (w == 0 && picture)
            w = picture->width();
        if (h == 0 && picture)
            h = picture->height();
        // A scene larger than a picture can be is held at the largest one.
        w = std::min(std::max(w, screenWidth), plat::kMaxImageSide);
        h = std::min(std::max(h, screenHeight), plat::kMaxImageSide);
        viewBounds = battleBounds = plat::Rect{0, 0, w, h};
        if (manager) {
            manager->stage.reset(w, h);
            viewBounds = battleBounds = manager->stage.mapRect;
        }
        setBackground(*this, GameView::kPicture, fitPicture(std::move(picture), w, h));
    } else {
        viewBounds = battleBounds = screenBounds();
        if (manager) {
            manager->stage.reset(screenWidth, screenHeight);
            viewBounds = battleBounds = manager->stage.mapRect;
        }
        setBackground(*this, GameView::kNoBackground, nullptr);
    }
    if (player)
        player->jumpTo(0, 0);
    if (withMap || onFloor) {
        attackRays.clear();
        attackRays.owner = gameWindow;
        if (gameWindow && gameWindow->view())
            gameWindow->view()->addOverlayChara(&attackRays);
        if (player)
            player->jumpTo(start.x - screenWidth / 2, start.y - screenHeight / 2);
        pushDefaultBattleScript();
        worldMusicFlag = false;
        if (manager)
            manager->music.stop(true);
    }
    if (!battleBackgroundEvent.empty())
        runScript(false);
    // Nothing would ever leave a stage with nothing on it.
    if (emptyStage) {
        fadeToStage(1);
        return;
    }
    fadeIn(*this);
}

void GameEvent::pushDefaultBattleScript() {
    static ScriptBattle battle;
    static ScriptFunc pb1("pb1"), wait1("wait"), pb2("pb2"), pb3("pb3"), wait2("wait");
    pushFrame(ScriptElements{&battle}, 2, ScriptFrame::kBlock);
    startEvent("fight", 2, true, 2);
    pushFrame(ScriptElements{&pb1, &wait1, &pb2, &pb3, &wait2}, 2, ScriptFrame::kBlock);
}

void GameEvent::chooseBattleMusic() {
    worldMusicFlag = false;
    if (!manager || !gameData)
        return;
    const std::string spotMusic =
        dungeonMap ? gameData->getStructValue("dungeon", currentDungeonFloor.tag, "bgm").text
                   : battleSpot ? battleSpot->getValue("bgm").text : std::string();
    if (!spotMusic.empty()) {
        manager->music.play(spotMusic + ".mid", 0, true, kNoneValue, true);
        return;
    }
    std::vector<std::string> names;
    for (const ScriptElement* entry : gameData->getContextList("battle_bgm").elements)
        names.push_back(textOf(entry) + ".mid");
    if (names.empty())
        return;
    manager->music.playList(names);
    if (const int32_t volume = gameData->contextInt("battle_volume"))
        manager->music.setVolume(volume, true);
}

#include "flow/GameManager.h"

#include "battle/BattleStatusWnd.h"
#include "battle/Block.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/ObjectPool.h"
#include "battle/PauseWnd.h"
#include "battle/RushMissile.h"
#include "battle/SkillTargets.h"
#include "base/Globals.h"
#include "base/HeadlessTrace.h"
#include "engine/ImageManager.h"
#include "engine/ProgramEntry.h"
#include "base/Utility.h"
#include "engine/ui/ChildOwner.h"
#include "engine/ui/Chara.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GlobalWindows.h"
#include "flow/Player.h"
#include "flow/PlayerWindowCalls.h"
#include "platform/Gfx.h"
#include "platform/Sys.h"
#include "platform/Window.h"
#include "scriptlang/ConditionFunctions.h"
#include "world/Spot.h"

#include <map>
#include <stdexcept>

GameManager gameManager;

namespace {

// The object grid of the battle stage and the world map: 12800 map pixels in 128-pixel cells.
constexpr int32_t kModelCells = 12800 / 128 + 1;
constexpr uint32_t kSoundRepeatMs = 200;

// The integer a data item of the sound structure gives.
int32_t itemNumber(const ScriptElement* element) {
    if (const auto* data = dynamic_cast<const ScriptData*>(element))
        return data->number;
    if (const auto* list = dynamic_cast<const ScriptBlock*>(element))
        for (const ScriptElement* entry : list->elements)
            if (const auto* data = dynamic_cast<const ScriptData*>(entry))
                return data->number;
    return 0;
}

} // namespace

GameManager::GameManager() {
    // The battle's pools the destructors at exit reach are made before the manager is complete, so
    // they are destroyed after it; their sprites go before the engine's frame loop and window.
    Block::poolSize();
    ObjectPool::table();
    releaseGameObjects = &ObjectPool::deleteAll;
    // The engine reaches the game's own manager through its base; a test's manager stays out of it.
    if (this == &gameManager)
        setRunningManager(this);
    gameData.images = &atlasImageSource();
    // Before any scenario is read: its heal skills are bound to the battle's target orders, and
    // its records ask after their map objects.
    installSkillTargetOrders();
    installMapObjectHooks();
    installPlayerWindowCalls();
}

GameManager::~GameManager() {
    releaseFonts();
    Block::deletePool();
}

void GameManager::releaseFonts() {
    // Only what the start-up made: the font table may be gone before the manager at exit.
    if (!fontsCreated_)
        return;
    deleteSharedFonts();
    releaseEventPictures();
    fontsCreated_ = false;
}

bool GameManager::isDialogBusy() {
    return ::isDialogBusy();
}

void GameManager::releaseHeldPictures() {
    MiniMapWnd::releaseLabel();
}

void GameManager::startUp() {
    seedRandom();
    fontsCreated_ = true;
    // A game without text cannot be played: the start-up fails and says so.
    if (!createSharedFonts())
        throw std::runtime_error(
            "フォントの初期化に失敗しました\n"
            "（IPAPGothic のフォントファイル、または MARCHLANDS_FONT の名指すファイルを開けません）");
    buildConditionFunctionTable();
    Block::createPool();
    task.bind(this);
    task.setFrameRate(25);
    setupGameWindow();
    gameData.gameCtrl = &gameCtrl;
    gameData.gameEvent = &gameEvent;
    gameData.window = mainWindow();
    gameCtrl.gameData = &gameData;
    stage.readDefinitions(this);
    gameEvent.setupTitleMenu(*this);
    gameCtrl.reset();
    initWindows();

    SoundManager::Table volumes{{"default", gameData.contextInt("sound_volume")}};
    for (const ScriptStruct::Item& item : gameData.getSoundStruct())
        volumes.emplace(item.name, itemNumber(item.element.get()));
    const SoundManager::Table counts{{"default", gameData.contextInt("sound_count")}};
    sound.init(counts, volumes);
    sound.setMasterVolume(0.5);
    sound.createDevice();

    const int32_t musicVolume = gameData.contextInt("bgm_volume");
    if (musicOff) {
        music.init(musicVolume, false);
        return;
    }
    music.init(musicVolume, sound.hasDevice());
    // The music manager keeps each name lower-cased with ".mid" appended.
    const ScriptBlock noFade = gameData.getContextList("nofade_bgm");
    for (const ScriptElement* entry : noFade.elements)
        if (const auto* data = dynamic_cast<const ScriptData*>(entry))
            music.addNoFadeName(data->text);
}

void GameManager::setupGameWindow() {
    plat::Window* window = mainWindow();
    if (window)
        window->setInputBuffered(true);
    gameWindow.setUp(&task, std::make_unique<NewGameModel>(kModelCells),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, window ? &window->input() : nullptr));
}

int32_t GameManager::run() {
    runState = 0;
    plat::gfx::clear(0xFF000000);
    int32_t result = 0;
    while (runState != 2) {
        startCurrentStage();
        result = task.run();
    }
    return result;
}

void GameManager::startCurrentStage() {
    traceHeadless("stage", formatInt(gameEvent.stage));
    switch (gameEvent.stage) {
    case 0:
        gameEvent.startTitleStage();
        break;
    case 1:
        gameEvent.startWorldStage();
        break;
    case 2:
        gameEvent.startBattleStage();
        break;
    case 4:
        gameEvent.startPrologueStage();
        break;
    case 5:
        gameEvent.startSelectStage();
        break;
    default:
        break; // the frame loop runs whatever objects exist
    }
}

void GameManager::endStage() {
    if (runState == 2)
        music.stop(false);
    task.deleteActors();
    gameWindow.clear();
    gameEvent.teardown();
    ObjectPool::releaseAll();
    ChildOwner::releaseAllLinks();
    Block::resetPool();
    RushMissile::releaseAll();
}

void GameManager::pollInput() {
    GameMouse* mouse = gameWindow.mouse();
    if (!mouse)
        return;
    mouse->poll();
    if (mouse->isEscapeDown())
        if (plat::Window* window = mainWindow())
            window->postClose();
}

bool GameManager::isPauseToggleRequested() {
    if (task.isModal())
        return false;
    const Player* player = gameEvent.playerController();
    return player && player->pauseRequested;
}

namespace {

bool inBattle(const GameEvent& event) {
    return event.gameMode == 2 && event.inBattle;
}

} // namespace

void GameManager::enterPause() {
    Player* player = gameEvent.playerController();
    if (inBattle(gameEvent)) {
        pauseWnd.show();
    } else if (gameEvent.gameMode == 1 && gameData.isSpectator() && player) {
        player->closeWorldWindows();
        gameEvent.hideSpotMarks();
        player->showDialog("ポーズしました\nスペースキーか中央クリックで解除できます\n右クリックすると機能ウィンドウが出ます", "", 1,
                           200, nullptr);
    }
}

void GameManager::leavePause() {
    Player* player = gameEvent.playerController();
    if (inBattle(gameEvent)) {
        pauseWnd.close(true);
        battleStatusWnd.close(1);
    } else if (gameEvent.gameMode == 1 && gameData.isSpectator() && player) {
        player->closeWorldWindows();
        gameEvent.hideSpotMarks();
    }
}

void GameManager::setNormalSpeed() {
    if (!gameEvent.inBattle)
        return;
    task.setFrameRate(25);
    if (GameMouse* mouse = gameWindow.mouse())
        mouse->clearButtons();
}

void GameManager::setConfiguredSpeed() {
    if (!gameEvent.inBattle)
        return;
    task.setFrameRate(pauseWnd.attached ? pauseWnd.chosenSpeed : 25);
    if (GameMouse* mouse = gameWindow.mouse())
        mouse->clearButtons();
}

void GameManager::playSound(std::string_view name, const Chara* emitter) {
    if (soundAllowed(name, emitter))
        sound.play(name);
}

bool GameManager::soundAllowed(std::string_view name, const Chara* emitter) {
    if (name == "@")
        return false;
    if (emitter && !isAudible(gameWindow, *emitter))
        return false;
    const uint32_t now = plat::clockMs();
    const auto it = lastPlayed_.find(name);
    if (it == lastPlayed_.end()) {
        lastPlayed_.emplace(name, now);
        return true;
    }
    if (now - it->second < kSoundRepeatMs)
        return false;
    it->second = now;
    return true;
}

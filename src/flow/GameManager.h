#pragma once
// The root of the running game and the one place that ties it together: the engine (frame loop,
// game window, sound and music) in GameMngBase, the game itself (game data, game state, world
// turns, battle stage) here.
#include "battle/NewGameStage.h"
#include "engine/GameMngBase.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "world/GameCtrl.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Chara;

class GameManager : public GameMngBase {
  public:
    GameManager();
    ~GameManager() override;

    // The one-time start-up after the scenario is loaded.
    void startUp() override;
    // The end of the run: the shared fonts and the event pictures, which live in tables of their
    // own; the manager's destruction at exit does it otherwise.
    void releaseFonts() override;
    void setupGameWindow();

    int32_t run() override;
    // The handler of the stage the game state asks for; the frame loop runs it next.
    void startCurrentStage();
    void endStage() override;
    void pollInput() override;
    bool isPauseToggleRequested() override;
    void enterPause() override;
    void leavePause() override;
    void setNormalSpeed() override;
    void setConfiguredSpeed() override;
    // Also a 200 ms repeat guard per name; "@" is no sound.
    void playSound(std::string_view name, const Chara* emitter) override;
    // Whether playSound plays the name now; a yes counts as a play for the repeat guard.
    bool soundAllowed(std::string_view name, const Chara* emitter);

    // The engine's questions to the game.
    void releaseHeldPictures() override;
    GameData& mainGameData() override { return gameData; }
    const GameEvent& mainGameEvent() override { return gameEvent; }
    void setNextStage(int32_t next) override { gameEvent.stage = next; }
    bool isMessageWaiting() override { return gameEvent.messageWait; }
    void setMessageWait(bool wait) override { gameEvent.messageWait = wait; }
    bool isDialogBusy() override;

    GameData gameData;
    GameEvent gameEvent;
    GameCtrl gameCtrl;
    NewGameStage stage;

  private:
    bool fontsCreated_ = false;
    // The sound repeat guard: the clock time of each name's last play.
    std::map<std::string, uint32_t, std::less<>> lastPlayed_;
};

// Built before the program entry, destroyed at process exit.
extern GameManager gameManager;

#pragma once
// The root of the running game: the engine (frame loop, game window, sound and music) in
// GameMngBase, the game itself (game data, game state, world turns, battle stage) in GameManager.
#include "battle/NewGameStage.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/MusicManager.h"
#include "engine/SoundManager.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "world/GameCtrl.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Chara;

class GameMngBase {
  public:
    GameMngBase();
    virtual ~GameMngBase();
    GameMngBase(const GameMngBase&) = delete;
    GameMngBase& operator=(const GameMngBase&) = delete;

    virtual int32_t run() = 0;
    virtual void endStage() = 0;
    virtual void pollInput();
    virtual bool isPauseToggleRequested();
    virtual void enterPause() {}
    virtual void leavePause() {}
    virtual void setNormalSpeed() {}
    virtual void setConfiguredSpeed() {}
    // Plays only when the emitter, if any, lies in the visible area widened by the view's margins.
    virtual void playSound(std::string_view name, const Chara* emitter);
    // One name of the list at random; nothing when the list is empty.
    void playRandomSound(const std::vector<std::string>& names, const Chara* emitter);

    // 0 the stage runs, 1 leave the stage, 2 quit the program.
    int32_t runState = 0;
    GameTask task;
    GameWindow gameWindow;
    SoundManager sound;
    MusicManager music;
};

class GameManager : public GameMngBase {
  public:
    GameManager();
    ~GameManager() override;

    // The one-time start-up after the scenario is loaded.
    void startUp();
    // The end of the run: the shared fonts and the event pictures, which live in tables of their
    // own; the manager's destruction at exit does it otherwise.
    void releaseFonts();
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

// Both non-empty and overlapping, every comparison strict.
bool rectsOverlap(const Rect& a, const Rect& b);

#pragma once
// The engine's half of the running game: the frame loop, the game window, sound and music. The
// game itself (game data, game state, world turns, battle stage) is GameManager's, which derives
// from this and answers what the engine asks of the game through the virtuals below.
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/MusicManager.h"
#include "engine/SoundManager.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Chara;
class GameData;
class GameEvent;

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

    // What the run, the sheets and the texts ask of the game. A manager without a game (the frame
    // loop's own tests) has none of it: asking stops the program with a message.
    // The one-time start-up after the scenario is loaded.
    virtual void startUp();
    // The end of the run: the fonts and the pictures the game keeps in tables of its own.
    virtual void releaseFonts() {}
    // The game's pictures held beyond a stage, released while the texture registry still exists.
    virtual void releaseHeldPictures() {}
    virtual GameData& mainGameData();
    virtual const GameEvent& mainGameEvent();
    // The game state's stage the frame loop starts after this one ends.
    virtual void setNextStage(int32_t stage);
    // The game state's caption wait: set while a caption sheet shows, cleared by the game.
    virtual bool isMessageWaiting();
    virtual void setMessageWait(bool wait);
    // Whether the game's dialog queue holds texts or an unanswered question: the sheets wait.
    virtual bool isDialogBusy();

    // 0 the stage runs, 1 leave the stage, 2 quit the program.
    int32_t runState = 0;
    GameTask task;
    GameWindow gameWindow;
    SoundManager sound;
    MusicManager music;

  protected:
    // The game's objects that must go before the frame loop and the window (its pools of
    // sprites); the manager above sets it, the destructor calls it.
    void (*releaseGameObjects)() = nullptr;
};

// The manager of the running game: the top layer's gameManager, which names itself here when it
// is built and takes itself back when destroyed. Asked for while there is none, the program stops
// with a message.
GameMngBase& runningManager();
void setRunningManager(GameMngBase* manager);

// Whether the emitter overlaps the window's visible area widened by the view's margins, strictly
// on both axes.
bool isAudible(const GameWindow& window, const Chara& emitter);

// Both non-empty and overlapping, every comparison strict.
bool rectsOverlap(const Rect& a, const Rect& b);

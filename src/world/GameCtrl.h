#pragma once
// The world-turn controller. For now it holds the turn state that the game data and the conditions
// read, the order of the powers' phases and the peace test; the turn logic and the computer powers
// join it later.
#include <cstdint>
#include <string>
#include <vector>

class GameData;
class PowerData;
class SaveInStream;
class SaveOutStream;

class GameCtrl {
  public:
    // Turn 0, phase 0, every flag cleared, the power order emptied; the game data stays bound.
    void reset();

    // No living power borders a spot of another owner, save powers allied to it without end.
    bool isPeace() const;
    // The power whose phase it is; none in phases 0 and 1 and after the last power.
    PowerData* currentPower() const;

    // The turn logic of a new game: flags, turn and phase cleared, the power order drawn.
    void beginGame();

    // The turn state of a save file.
    struct TurnState {
        bool stopped = false;
        bool gameClear = false;
        int32_t turn = 0;
        int32_t phase = 0;
        std::vector<std::string> powerOrder;
    };
    void saveState(SaveOutStream& out) const;
    // With peekOnly the items are read and the controller is left unchanged.
    void loadState(SaveInStream& in, bool peekOnly);
    static TurnState readState(SaveInStream& in);
    // Names of missing powers and repeated names are skipped.
    void applyState(const TurnState& state);
    // After a loaded game is in place: the commission and the phase-event flags cleared.
    void resumeAfterLoad();

    GameData* gameData = nullptr;
    bool stopped = false;
    bool gameClear = false;
    bool gameOver = false;
    bool newTurn = false;
    bool playerTurn = false;
    bool playerEnd = false;
    bool computerTurn = false;
    bool delegated = false;
    int32_t turn = 0;
    int32_t phase = 0;
    // Power ids in turn order.
    std::vector<std::string> powerOrder;
};

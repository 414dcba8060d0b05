#pragma once
// The world-turn controller: the turn and phase state that the game data, the conditions and the
// commands read, the order of the powers' phases, the phase and turn ends and the endings.
// What it keeps across frames names records by id, so a record deleted meanwhile is skipped.
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"
#include "gamedata/WorldHooks.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameData;
class GameEvent;
class Player;
class PowerData;
class SaveInStream;
class SaveOutStream;
class SpotData;
class TroopStrengthMemo;
class UnitData;

class GameCtrl : public Actionable, public NoDeletedObject {
  public:
    // Fills the game data's table of calls into the controller.
    GameCtrl();

    // What a phase end settled; all 0 after a call that ended no power's phase.
    struct TurnEndCounts {
        int32_t trained = 0;
        int32_t salaries = 0;
        int32_t earned = 0;
    };

    // Start-up: turn 0, phase 0, every flag cleared, the power order and the persons list emptied;
    // the game data stays bound and the computer powers' work lists stay.
    void reset();
    // The state of a world about to be built: what reset clears and the computer powers' work.
    void clearForNewWorld();

    // The turn logic of a new game: the state cleared and the power order drawn.
    void beginGame();
    // The power whose phase it is; none in phases 0 and 1 and after the last power.
    PowerData* currentPower() const;
    // A power already in the order keeps its place.
    void addPower(const PowerData& power);
    // The threshold of friendship below which the power attacks, drawn once per phase start.
    static int32_t drawRaidValue(GameData& data, const PowerData& power);

    // The world driver: at most one step of the turn per frame, none while anything else holds
    // the screen.
    void act() override;
    // Ends the running phase and starts the next; the only change of the phase index.
    TurnEndCounts finishPhase();

    // The computer powers' steps and the played side's turn.
    bool runDiplomacy();
    void chooseWarTargets();
    void planMovesZoned();
    void planMovesNoZone();
    // Troop sums still open from the war planning are closed once the leaders are gathered:
    // the hires change them.
    bool runEmployment(std::optional<TroopStrengthMemo>* troopSums = nullptr);
    bool tryRaid();
    void executeMoves();
    void runPersonsPhase();
    void beginPlayerTurn();

    // Diplomacy: the proposals (asked power first, proposer last) and the player's answers.
    bool proposeAlliance(PowerData& asked, PowerData& proposer);
    bool proposeFriendship(PowerData& asked, PowerData& proposer);
    bool proposeCommonFront(PowerData& asked, PowerData& target, PowerData& proposer);
    void answerAllianceProposal(bool yes);
    void answerFriendshipProposal(bool yes);
    void answerCommonFrontProposal(bool yes);

    // Employment of the current computer power; freePlaces counts down as persons are taken on.
    bool recruitRoamingPersons(std::vector<UnitData*>& leaders, int32_t& freePlaces);
    void hireMercenaries(std::vector<UnitData*>& leaders, std::vector<std::string>& candidates,
                         int32_t& freePlaces);
    void createMercenary(const std::vector<UnitData*>& leaders, const std::vector<std::string>& candidates,
                         int32_t& freePlaces);
    void acceptEmploymentOffer();

    // The persons phase's steps for one person.
    void recruitPerson(UnitData& person);
    bool tryRebellion(UnitData& person, const std::vector<SpotData*>& raisable,
                      const std::vector<SpotData*>& steal);
    void startRebellion(UnitData& person, SpotData& target);

    // True when the played side has just been found lost; the notice is queued only while the
    // game runs, so that a script asking again does not queue another.
    bool checkGameOver();
    // Every living power borders only spots of powers allied to it without end.
    bool isPeace();
    void setGameClear();
    // The built-in ending: how the war ended for the played power or person.
    void doGameEnding();

    // The turn state of a save file.
    using TurnState = SavedTurnState;
    void saveState(SaveOutStream& out) const;
    // With peekOnly the items are read and the controller is left unchanged.
    void loadState(SaveInStream& in, bool peekOnly);
    static TurnState readState(SaveInStream& in);
    // Names of missing powers and repeated names are skipped.
    void applyState(const TurnState& state);
    // After a loaded game is in place: the flags and work lists cleared, the raid value drawn.
    void resumeAfterLoad();

    GameData* gameData = nullptr;
    bool stopped = false;
    bool gameClear = false;
    // The game was loaded after its end: its world map offers no way on but the function window.
    bool endedWhenLoaded = false;
    // The player handed the rest of the own phase to the computer.
    bool delegated = false;
    // The player's turn start has done its once-per-phase steps; the phase end clears it, and so
    // does every way back to the world map, so that the turn starts again there.
    bool playerTurnBegun = false;
    // The phase-event flags, true only inside the "world" event of a phase change.
    bool newTurn = false;
    bool playerTurn = false;
    bool playerEnd = false;
    bool computerTurn = false;
    int32_t turn = 0;
    // 0 opens the turn, 1 the persons phase, 2 + i the i-th power, n + 2 the turn end; any value
    // outside 0..n + 2 is taken as the turn end.
    int32_t phase = 0;
    // Power ids in turn order.
    std::vector<std::string> powerOrder;
    // The persons phase's work: person ids and the next to take.
    std::vector<std::string> personsList;
    int32_t personsCursor = 0;
    // The current computer power's war targets and its border spots facing them, by spot name.
    std::vector<std::string> targetList;
    std::vector<std::string> moveList;
    // The next target of the raid step; kNoneValue outside the raids, -1 after diplomacy.
    int32_t aiStage = kNoneValue;
    bool replan = false;
    int32_t raidValue = 100;
    // The player's person offered service, the spot of the offer, the third power of a common-front
    // question: ids, written just before their question is queued.
    std::string offeredPerson;
    std::string offeredSpot;
    std::string commonFrontTarget;

  private:
    void stepComputerPower(PowerData& power);
    void refreshWatchedHeroPanel(UnitData* hero);
    void planMoves();
    // The war targets chosen and the troops dealt toward them.
    void planWar();
    GameEvent* event() const;
    Player* player() const;
    void notify(std::string_view text, std::string_view tag, int32_t frames, const char* sound);
    void notifyWithFace(std::string_view text, std::string_view face, int32_t frames);
    void startWorldEvent();
    void endPowerPhase(PowerData& power, TurnEndCounts& counts);
    void startNextPhase();
    void endTurn();
    void expireAlliances(PowerData& power, std::vector<std::string>& testedPairs);
    void decayFriendships();
    void scrollToEndingSpot();
    void celebrate();
};

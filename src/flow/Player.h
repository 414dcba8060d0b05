#pragma once
// The human side: the commander of the player's battle side, the actor that reads the pointer once
// per frame and hands the mouse to the open windows, and the keeper of the open-window list.
#include "battle/BattleMarkers.h"
#include "battle/BattleWnd.h"
#include "battle/Enemy.h"
#include "battle/MiniMapWnd.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/Picture.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"
#include "scriptlang/NoneValue.h"
#include "world/GameCtrl.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

class FrameWnd;
class GameData;
class GameEvent;
class GameManager;
class GameWindow;
class GameModel;
class NewGameMouse;
class PowerData;
class Spot;
class SpotLabel;
class UnitData;

class Player : public Enemy {
  public:
    // Without an owner the links stay empty; tests set them.
    explicit Player(GameManager* owner = nullptr);
    ~Player() override;

    void act() override;
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }

    // The commander operations: the stage's neutral state with its windows reset; the side's
    // set-up when a battle starts; the level-ups after it, every window but the dialog closed.
    void clearUnits() override;
    void prepareBattle() override;
    // The view's smooth scroll to the played person's unit, else to the first troop's first living
    // member.
    void centreOnOwnUnit();
    void levelUpUnits() override;
    void arrangeTroops(int32_t x, int32_t y, int32_t direction, int32_t) override {
        arrangeTroopsInLines(x, y, direction);
    }

    // The mouse to the open windows; true when a window took it.
    bool dispatchMouse();
    // Cancels the pointer interaction: drag, route, captured and hovered window.
    void clearSelection();

    // A notice or a question in the dialog window; none as the sound is the default sound.
    void showDialog(std::string_view message, std::string_view tag, int32_t buttons, int32_t frames,
                    const char* sound);
    void showFaceDialog(std::string_view message, std::string_view tag, int32_t buttons, std::string_view face,
                        int32_t frames, const char* sound);
    void showError(std::string_view message);
    // The name is both the tag and the variable that gets 1 or 0.
    void showQuestion(std::string_view name, std::string_view text);
    void showMessage(std::string_view person, std::string_view speaker, std::string_view text);
    void endMessage(bool restoreAll);
    // Every world-map window closed, the unit windows of a spot first.
    void closeWorldWindows();
    void closeUnitWindows();
    // The open main menu drawn anew, so that a change of money shows at once.
    void redrawMainMenu();

    // The open windows, front-most first: higher layer first, then higher order number; stable.
    // Appends the window (an older entry of it is dropped) and sorts again.
    void addOpenWindow(FrameWnd* window);
    void removeOpenWindow(FrameWnd* window);
    bool isWindowOpen(const FrameWnd* window) const;
    void sortOpenWindows();
    // The first open window whose on-screen part holds the point.
    FrameWnd* findWindowAt(int32_t x, int32_t y) const;
    // Moves the window to a new top-left point, at least half of it on screen, and brings it to
    // the front.
    void moveWindow(FrameWnd* window, int32_t x, int32_t y);

    // --- map view ---
    // A smooth scroll toward a view top-left point, clamped into the view bounds with the margins.
    void scrollTo(int32_t x, int32_t y);
    void scrollToCentre(int32_t x, int32_t y);
    // The placeholder of a spot the map does not show is passed over.
    void scrollToSpot(const Spot* spot);
    // Ignored while a smooth scroll is pending.
    void jumpTo(int32_t x, int32_t y);
    void jumpToCentre(int32_t x, int32_t y);
    void setZoomTarget(int32_t value);
    // The target ends either 0 or in 40..100.
    void adjustZoomTarget(int32_t delta);
    bool isViewMoving() const;
    // Run by act every frame, the zoom first; the scroll is true while it moved the view.
    void stepZoom();
    // The view marker as large as the ground in view at the minimap's scale, on the screen centre.
    void sizeViewMarker();
    bool stepScroll();
    // Scrolls while the pointer touches a screen edge; true while it is on an edge.
    bool edgeScroll();
    // Zoom, scroll target and edge scroll back to rest, the edge scroll armed.
    void resetView();

    int32_t scrollTargetX = kNoneValue, scrollTargetY = kNoneValue;
    int32_t edgeScrollCounter = 0;
    // Cleared by a map drag: the edges scroll again once the pointer has left them.
    bool edgeScrollArmed = true;
    int32_t zoom = 0, zoomTarget = 0;
    // The map point the view marker was last centred on.
    int32_t viewMarkerCentreX = 0, viewMarkerCentreY = 0;
    // --- end of map view ---

    GameManager* owner = nullptr;
    GameWindow* gameWindow = nullptr;
    NewGameMouse* mouse = nullptr;
    GameData* gameData = nullptr;
    GameEvent* gameEvent = nullptr;
    SelectedRect dragRect;
    PathArrow routeArrow;
    double lineShift = 160.0;
    double routeDistance = 10000.0;
    ShotTargetFlag lockOnFlag;
    int32_t lockOnTarget = kNoneValue;
    ScrollDot viewMarker;
    int32_t screenX = 0, screenY = 0;
    int32_t mapX = 0, mapY = 0;
    int32_t wheelDelta = 0;
    // Asks the frame loop to toggle the pause; lives for one frame.
    bool pauseRequested = false;
    std::vector<FrameWnd*> openWindows;
    // Windows that left the list to fade out. Still on screen, they take the presses that land on
    // them, so that none goes through to what lies under a closing window.
    std::vector<FrameWnd*> closingWindows;
    // The window that took a press keeps the mouse until the release.
    FrameWnd* capturedWindow = nullptr;
    // The window that took the press being held: until the release the press reaches no other
    // window and not the map, even when that window closes or the pointer leaves it.
    FrameWnd* pressHolder = nullptr;
    FrameWnd* hoveredWindow = nullptr;
    // Set while a drag rectangle is being drawn.
    int32_t dragAnchorX = kNoneValue, dragAnchorY = kNoneValue;
    // The pointer was over an open window in the last dispatch.
    bool pointerOverWindow = false;
    bool mapDrag = false;
    bool messageShown = false;
    int32_t hoverPointX = kNoneValue, hoverPointY = kNoneValue;
    // The hovered title button, the prologue's shown marker, the world map's last automatic save.
    int32_t stageMarker = kNoneValue;
    // The music of the player's spot has been started.
    bool spotMusic = false;

    // The highlighted plate of the selection map; the map drag's grab point and view origin.
    SpotLabel* highlightedLabel = nullptr;
    int32_t grabX = kNoneValue, grabY = kNoneValue, grabViewX = kNoneValue, grabViewY = kNoneValue;

    // The frame's pointer on screen and on the map, and the wheel.
    void readPointer();
    // The world-map spot under the pointer: its sprite, else its name plate.
    Spot* spotUnderPointer() const;
    // Ctrl or Shift with the right button drags the map; true while it does.
    bool handleGrabScroll();

    // --- the player's world turn (PlayerTurn.cpp) ---
    // Every frame of the player's phase; its work happens while the turn's menu is not fully open.
    void beginTurn();
    // The turn start of single-person play.
    void showStateNotice();
    // The phase ended: what its end settled.
    GameCtrl::TurnEndCounts endTurn();
    // The answer yes to "turnend": the turn end, then a notice for each count of 1 or more.
    void answerTurnEnd();
    // The notices of the counts of 1 or more, in the order training, salaries, earnings.
    static std::vector<std::string> turnEndNotices(int32_t trainingLevel,
                                                   const GameCtrl::TurnEndCounts& counts);
    void playSpotMusic();
    // The player's power has its phase on the world map, so its turn may end.
    bool isPowerTurnRunning() const;
    // --- end of the player's world turn ---

    // --- battle selection and move orders (BattleSelection.cpp) ---
    void prepareBattleSelection();
    void refreshUnitSelection();
    // Kind 0 every troop, 1 the front line, 2 the rear.
    void selectAllTroops(int32_t kind);
    // Units whose hp ratio is at or below the threshold (below set), else at or above it.
    void selectUnitsByHealth(double threshold, bool below);
    void selectTroop(Troop* troop);
    void unselectTroop(Troop* troop);
    void deselectTroop(Troop* troop);
    bool isTroopSelected(const Troop* troop) const;
    void addUnitToSelection(Unit* unit);
    void removeUnitFromSelection(Unit* unit);
    // The unit group alone as soon as it holds a unit, else the troop selection.
    const std::list<Troop*>& selectedTroops();
    // False when no order was given.
    bool orderSelectionTo(int32_t x, int32_t y);
    void orderTroopsTo(int32_t x, int32_t y, double heading);
    void setFormationMode(int32_t mode) { armyFormation = mode; }
    int32_t formationMode() const { return armyFormation; }
    // Of the player's side, alive, in a troop and not retreating.
    bool isSelectableUnit(const Unit* unit) const;
    // Both selections emptied without touching their units, the line formation, no arrow drag.
    void resetBattleSelection();
    // The selections let go of the side's troops and units before they are deleted.
    void releaseUnits() override;

    // Kept sorted front line first, then by the leaders' sort priority.
    std::list<Troop*> troopSelection;
    // The single units the player picked; its heading is that of their last order.
    Troop unitSelectionTroop{nullptr, nullptr};
    // 1 line, 2 dense, 0 every troop to the one point.
    int32_t armyFormation = 1;
    // A right-button heading arrow is being dragged.
    bool headingDrag = false;
    // --- end of battle selection ---

  private:
    GameCtrl* turnCtrl() const;
    void playTurnSound(std::string_view sound);
    // Writes "auto.sav" at the first call of a turn; true when this call wrote it.
    bool autoSaveOncePerTurn();
    // Window input may wait while a modal runs or, on the world map, while an event runs.
    bool isBusy() const;
    bool acceptsInput(const FrameWnd* window, bool busy) const;
    bool pressPath();
    // The press path's answer to a window's result.
    bool takePressResult(FrameWnd* window, int32_t result);
    // The front-most window under the point that is fading out, none when none is there.
    FrameWnd* closingWindowAt(int32_t x, int32_t y);
    bool releasePath();
    void leaveHovered();
    // Steps 6 to 9 of the frame once no window took the input.
    void handleKeysAndMode();
    // Every mouse button state of the frame cleared.
    void clearMouseButtons();
    // Resets the windows of the stage of this game mode and attaches them.
    void resetStageWindows(int32_t mode);
    void resetPictureWindows();
    // The debug re-parse of the scripts, refused while anything points into them.
    void reparseScripts();

    void handleDialogAnswer();
    // A new game with the chosen side, then the fade to the world map.
    void startChosenGame(UnitData* person, PowerData* power);
    void handleTitleInput();
    void unhoverTitleButton();
    void runTitleButton(int32_t index);
    void showPrologueText();
    void handleSelectionInput();
    // The highlighted spot's plate back to normal, and forgotten.
    void unhighlightSpot();
    // The wheel, Up and Down zoom; they still run while a window took the mouse.
    bool handleBattleViewKeys();

  public:
    // --- battle input (BattleInput.cpp); each handler is true when it consumed the frame ---
    void handleBattleInput();
    // Space or the middle button asks for the pause, or for its end; paused, the pointer shows
    // what lies under it.
    bool handlePauseAndHover();
    bool handleLeftButton();
    bool updateDragRect();
    bool finishLeftDrag();
    bool handleRightButton();
    bool handleBattleKeys();
    // A life bar's unit under the pointer, else the unit drawn on top there; none.
    Unit* unitUnderPointer();
    // The drag rectangle began with a double-click: it selects single units.
    bool unitRectMode = false;

  private:
    void startDragRect(bool unitMode);
    // The shot target of the unit selection, else of every selected troop, cancelled.
    void cancelShotTargets();
    void breakObjectsUnderPointer();
    // Scratch kept for the run, so that a frame's input allocates nothing.
    std::vector<Unit*> pointerUnits_;
    std::vector<Unit*> rectUnits_;
    // --- end of battle input ---
    // The world map's own input: a right click that no window took opens the function window.
    void handleWorldMapInput();
};

// The first spot sprite of the grid that overlaps the rectangle, the cells visited row by row.
Spot* findSpotInRect(GameModel& grid, const Rect& rect);
// The prologue text has closed: the scenario list when the folder offers scenarios, else the
// world set up afresh and the fade to the world map.
void finishPrologue(GameData& data, GameEvent& event);

#pragma once
// The one place through which sprites and screen pictures are shown, hidden and moved: it keeps a
// sprite's rectangle, its grid cell, the actor list and the view's overlay lists in step.
#include "engine/GameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameView.h"
#include "engine/MemoryDC.h"
#include "engine/Picture.h"

#include <cstdint>
#include <memory>

class BattleFloor;
class Chara;
class FrontView;
class GameTask;

class GameWindow {
  public:
    GameWindow() = default;
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Start-up: the frame loop that receives actors, the grid, the view and the input reader; the
    // rectangle becomes the screen.
    void setUp(GameTask* task, std::unique_ptr<GameModel> model, std::unique_ptr<GameView> view,
               std::unique_ptr<GameMouse> mouse);
    // Every stage handler calls this first. Modes: 0 none, 1 battle floor (the stage), 2 picture,
    // 3 world map (its picture, or none when its tiles already exist).
    void resetForStage(int32_t backgroundMode, BattleFloor* stage = nullptr,
                       std::unique_ptr<MemoryDC> picture = nullptr);
    void clear();
    void draw();

    void addFrontView(FrontView* view);
    void removeFrontView(FrontView* view);
    void raiseFrontView(FrontView* view);

    void addChara(Chara* sprite);
    // With dispose a pooled sprite is marked free and any other deleted when the stage's frame
    // loop ends.
    void removeChara(Chara* sprite, bool dispose);
    void placeChara(Chara* sprite, int32_t x, int32_t y);
    // In place keeps the sprite's serial while it stays in its cell; otherwise it is filed anew.
    void placeCharaCentre(Chara* sprite, int32_t x, int32_t y, bool inPlace);
    // Centred on x with its bottom edge at y.
    void placeCharaFoot(Chara* sprite, int32_t x, int32_t y);
    void moveCharaBy(Chara* sprite, int32_t dx, int32_t dy);
    void scrollTo(int32_t x, int32_t y);
    void scrollBy(int32_t dx, int32_t dy);
    // The rectangle widened by the view's margins.
    Rect getVisibleWorldRect() const;

    GameTask* task() const { return task_; }
    GameModel* model() const { return model_.get(); }
    GameView* view() const { return view_.get(); }
    GameMouse* mouse() const { return mouse_.get(); }
    // The map rectangle shown at the base camera distance: its top-left is the camera position.
    const Rect& rect() const { return rect_; }

  private:
    // Moves the parent's children to its new top-left plus their offsets.
    void placeChildren(Chara* parent, bool keepCells);
    void moveInCells(Chara* sprite, int32_t x, int32_t y);
    void removeFromGrid(Chara* sprite);
    void insertIntoGrid(Chara* sprite);

    GameTask* task_ = nullptr;
    std::unique_ptr<GameModel> model_;
    std::unique_ptr<GameView> view_;
    std::unique_ptr<GameMouse> mouse_;
    Rect rect_;
};

// Centred on x with its bottom edge at y, size kept; the grid is not told.
void setRectFoot(Rect& rect, int32_t x, int32_t y);

#pragma once
// A screen-wide overlay that runs for a number of frames while the frame loop is modal: a fade or
// a caption. Sheets chain, and the last of a chain may end the stage by naming the next one.
#include "engine/MemoryDC.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/FrontView.h"

#include <cstdint>
#include <memory>
#include <string>

class GameMngBase;
class GameWindow;

// Target stages: below this, the stage the chain's end starts.
constexpr int32_t kNoStageChange = 10000;
// Only this sheet leaves the frame loop at its end; its picture stays (the lingering black).
constexpr int32_t kKeepSheetPicture = 10001;

class Sheet : public Actionable {
  public:
    explicit Sheet(GameMngBase* owner);
    // Deletes the successors that never started: a stage that ends mid-chain deletes only the
    // sheets on the frame loop.
    ~Sheet() override;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    void act() override {}
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }
    // On the frame loop, the picture on top of every window, the name in the modal set.
    virtual void start();

    GameMngBase* owner;
    GameWindow* gameWindow;
    int32_t targetStage = kNoStageChange;
    // Frames of a caption.
    int32_t duration = 0;
    Sheet* next = nullptr;
    Sheet* previous = nullptr;
    bool started = false;
    // "Sheet" + a number unique for the run.
    std::string name;
    // Frames done.
    int32_t step = 0;
    std::unique_ptr<FrontView> skin;
    std::unique_ptr<MemoryDC> dc;

  protected:
    // The last step is done: the modal entry ends, then the next sheet runs, or the stage ends
    // with the target, or the chain's pictures are taken away. removeChain false leaves them.
    void finish(bool removeChain, bool keepPicture);
};

// Takes the sheet's picture off the view's window list.
void removeSheetSkin(Sheet& sheet);

// How many sheets have been made so far (the next one's number).
int32_t sheetCount();

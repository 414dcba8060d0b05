#pragma once
// A speech board beside a battle unit: the unit's face and its words on a 400 x 80 picture that
// grows out of nothing, stays for the display time and shrinks away (or fades, for a dead unit).
#include "engine/MemoryDC.h"
#include "engine/TextureHolder.h"
#include "engine/ui/A_Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameWindow;
class Unit;

// The board's lines: split at "\n" and "$" outside double-byte characters, then wrapped where the
// part taken so far reaches the usable width (that character stays on the line). A line always
// takes at least one character, so no width can stall it. Stops after maxLines lines.
std::vector<std::string_view> splitBoardText(std::string_view text, int32_t usableWidth,
                                             const std::function<int32_t(std::string_view)>& measure,
                                             size_t maxLines = SIZE_MAX);

// The game state owns its boards: clearing the grid or the actors leaves them be.
class BattleMsgBoard : public A_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 80;
    static constexpr int32_t kLineStep = 24;
    static constexpr int32_t kDefaultMsgTime = 50;
    static constexpr uint32_t kTransparent = 0x000001;
    // The face and text rectangles with the face left, then with the face right.
    static constexpr Rect kFaceLeftFace{0, 0, 80, 80};
    static constexpr Rect kFaceLeftText{90, 8, 396, 80};
    static constexpr Rect kFaceRightFace{320, 0, 400, 80};
    static constexpr Rect kFaceRightText{8, 8, 310, 80};

    BattleMsgBoard();
    ~BattleMsgBoard() override;

    bool actsWhilePaused() const override { return true; }
    void act() override;
    CharaImage getImage() const override;
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;

    void createSurface();
    void prepareForBattle(GameWindow* window);
    // frame: the frame loop's counter, so that a later board is drawn over an earlier one.
    void show(Unit* speaker, std::string_view said, int32_t frame);
    void hide();
    // Idle without touching any window: the stage the board was on is gone.
    void makeIdle();
    // The pointer over the face of a shown board keeps it up: paused, or once it has grown.
    void holdOnHover(int32_t mapX, int32_t mapY, bool paused);

    const MemoryDC& picture() const { return picture_; }
    const TextureHolder* boardTexture() const { return texture_.get(); }
    int32_t msgTime() const { return msgTime_; }
    // The map rectangle drawCustom draws at when zoomed.
    Rect zoomedRect() const;

    Unit* unit = nullptr;
    int32_t displayCounter = kNoneValue;
    bool faceLeft = true;
    std::string text;

  private:
    void drawText();
    void drawFace();
    void followUnit();
    void resizeAroundCentre(int32_t w, int32_t h);
    bool paused() const;

    MemoryDC picture_;
    std::unique_ptr<TextureHolder> texture_;
    int32_t msgTime_ = kDefaultMsgTime;
};

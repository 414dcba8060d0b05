#pragma once
// The panel in the top-right corner of a battle the player commands: one row per own troop with the
// leader's face and a life bar per member (at most eight), in 5 % steps, selected members framed in
// yellow. A bar click selects its unit, a face click the whole row. Its rows are released at the
// battle's teardown, before the commanders delete their units.
//
// The bars are not painted into the window picture: they are drawn each frame as quads from the main
// atlas on top of it, so that they change without redrawing the window.
#include "base/ImageUV.h"
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>

class Troop;
class Unit;

class AllLifeWnd : public FrameWnd {
  public:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kLaidOutHeight = 500;
    static constexpr int32_t kMaxRows = 20;
    static constexpr int32_t kBarsPerRow = 8;
    static constexpr int32_t kRowHeight = 24;
    static constexpr int32_t kCellWidth = 12;
    // The face column; the bar cells start right of it.
    static constexpr int32_t kFaceWidth = 32;
    static constexpr int32_t kCellCount = 300;
    static constexpr int32_t kFaceCount = 50;
    static constexpr int32_t kVertexCapacity = 1500;
    // The pictures "t_hp0".."t_hp20", then the dead and the escaped member's.
    static constexpr int32_t kFullPicture = 20;
    static constexpr int32_t kDeadPicture = 21;
    static constexpr int32_t kLeftPicture = 22;
    static constexpr int32_t kPictureCount = 23;
    static constexpr uint32_t kBarColour = 0xFFFFFFFF;
    static constexpr uint32_t kFrameColour = 0xFFFFFF00;
    static constexpr int32_t kBarsEvery = 32;

    void setup();
    // Every battle: attached at the top-right corner, unpinned, no rows, the bar pictures read.
    void reset(GameWindow* window, Player* player);
    // The rows of the controller's own troops, their faces painted once, the bar quads placed.
    void buildRows();
    // The bars renewed; a closed window opens at its corner.
    void show();
    // Every bar's picture and the frames of the selected members.
    void updateBars();
    // Closed at once and every row forgotten: the units are about to go.
    void release();

    // The picture index of a unit's bar: 0..20 by its hit points, else the dead or escaped picture.
    static int32_t barPicture(const Unit& unit);
    // A troop whose first member is the player's and which the map did not place.
    static bool isOwnTroop(const Troop* troop);
    // Where the window sits: flush with the screen's right edge, at the top.
    Rect cornerRect() const;
    // The vertices of one frame from index a on: background, bars, frames. Answers the number
    // written, 0 when the buffer has no room for them this frame.
    int32_t stageVertices(std::span<QuadVertex> buffer, int32_t a) const;

    TextureHolder* getTexture() override { return nullptr; }
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;
    void restore() override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
    void act() override;

    // 0 while the help text shows.
    int32_t hoverMark = kNoneValue;
    // The cell last toggled by a right press: a held right button toggles each bar once.
    int32_t pressedBar = kNoneValue;
    bool pinned = false;
    int32_t rowCount = 0;
    int32_t barVertexCount = 0;
    int32_t frameVertexCount = 0;
    int32_t barWidth = 0;
    int32_t barHeight = 0;
    // Content coordinates; cell 8 r + j is member j of row r.
    std::array<Rect, kCellCount> barCells{};
    std::array<Unit*, kCellCount> barUnits{};
    std::array<Rect, kFaceCount> faceCells{};
    std::array<QuadVertex, 4> backgroundQuad{};
    std::array<QuadVertex, kVertexCapacity> barVertices{};
    std::array<QuadVertex, kVertexCapacity> frameVertices{};
    std::array<ImageUV, kPictureCount> pictures{};

    static const char* const kHelpText;

  private:
    // The face of the troop's leader at the top of row r.
    void drawFace(const Troop& troop, int32_t row);
    // The corps list's frames, the troop window and these bars after a selection change.
    void refreshSelectionWindows();
};

extern AllLifeWnd allLifeWnd;

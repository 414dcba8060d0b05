#pragma once
// What the player's battle input and the missiles draw over the field: the drag rectangle, the
// move-order arrow, the lock-on flag over a shot target and the frame's batch of ray lines.
#include "engine/TextureHolder.h"
#include "base/Utility.h"
#include "engine/ui/A_Chara.h"
#include "engine/ui/FrontView.h"
#include "engine/ui/NoDeletedObject.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GameWindow;

class SelectedRect : public FrontView {
  public:
    static constexpr uint32_t kGreen = 0xFF00FF00;
    static constexpr uint32_t kYellow = 0xFFFFFF00;

    TextureHolder* getTexture() override { return nullptr; }
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;

    void setCorners(int32_t x2, int32_t y2, int32_t x1, int32_t y1);
    void hide();
    // The screen points of the two corners, as a rectangle.
    Rect screenRect() const;
    // The closed outline drawn: clipped to the screen of that size.
    std::array<QuadVertex, 5> outline(int32_t screenW, int32_t screenH) const;

    GameWindow* owner = nullptr;
    bool shown = false;
    int32_t firstX = 0, firstY = 0;
    int32_t secondX = 0, secondY = 0;
    bool green = false;
};

class PathArrow : public FrontView {
  public:
    // The heading value that means: taken from the two points.
    static constexpr double kFromPoints = 10000.0;
    static constexpr int32_t kHeadLength = 96;

    TextureHolder* getTexture() override { return nullptr; }
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;

    void setStraight(double newHeading, int32_t x, int32_t y);
    void setSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool setLength);
    void hide();
    double heading() const;
    // The line strip of 12 screen points between the start and end given in screen pixels.
    std::array<Point, 12> vertices(Point s, Point e) const;
    // Red to yellow and back over the pulse.
    uint32_t pulseColour() const;

    GameWindow* owner = nullptr;
    bool shown = false;
    int32_t counter = 0;
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    double length = 160.0;
    double storedHeading = kFromPoints;
};

// The Player owns its flag, and the game state its rays: clearing the grid or the actors leaves
// them be.
class ShotTargetFlag : public A_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kSize = 64;
    static constexpr int32_t kGreyFrom = 400;
    static constexpr int32_t kGoneAt = 500;

    ShotTargetFlag();
    ~ShotTargetFlag() override;

    void act() override;
    CharaImage getImage() const override { return {nullptr, texture_.get()}; }

    void loadImage();
    void showAt(int32_t x, int32_t y);
    void hide();
    bool shown() const { return counter != kNoneValue; }

    int32_t counter = kNoneValue;
    int32_t targetX = 0, targetY = 0;

  private:
    // A flag filed in the grid is moved through its window, so that its cell follows.
    void placeFoot(int32_t x, int32_t y, bool filed);

    std::unique_ptr<TextureHolder> texture_;
};

// Missiles are built against these names.
struct AttackRays : public A_Chara, public NoDeletedObject {
    static constexpr size_t kMaxPoints = 1000;
    struct RayPoint {
        int32_t x = 0;
        int32_t y = 0;
    };

    AttackRays() : A_Chara(0, 0, nullptr, 0, 0, nullptr) {}

    CharaImage getImage() const override { return {}; }
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;

    void addSegment(RayPoint from, RayPoint to, int32_t colour);
    void clear();
    // The line-list vertices of the queued segments from firstFree of the buffer on; answers the
    // vertex count.
    int32_t fillVertices(std::span<QuadVertex> buffer, int32_t firstFree) const;

    std::vector<RayPoint> points;
    std::vector<int32_t> colours;
};

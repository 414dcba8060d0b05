#pragma once
// The battle field in small at the screen's bottom-right corner: the terrain in the field's
// projection, a triangle for every unit, the generals' labels and the frame of the part of the field
// the screen shows. A left click or drag moves the view there, a right click sends the selection.
// The map loader builds it for every battle map, which also fixes the size of the terrain's grid.
#include "battle/UnitAttachments.h"
#include "engine/ui/FrameWnd.h"
#include "platform/Math3d.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class BattleState;
class NewGameStage;

// The player's view marker: a mark that belongs to no unit, its rectangle the screen's part of the
// field in minimap pixels.
class ScrollDot : public Dot {
  public:
    Unit* ownerUnit() const override { return nullptr; }
    void setUp(GameWindow* window, int32_t w, int32_t h) { place(window, 0, 0, w, h); }
};

class MiniMapWnd : public FrameWnd {
  public:
    // The long side of the grid, whatever the map's size.
    static constexpr int32_t kGridCells = 130;
    static constexpr int32_t kSurfaceSide = 520;
    static constexpr int32_t kLabelWidth = 192;
    static constexpr int32_t kLabelHeight = 64;
    // The window quad, the click triangle, the view frame and the two label quads.
    static constexpr int32_t kFixedVertices = 25;
    static constexpr uint32_t kViewFrameColour = 0xFFFFFF00;

    MiniMapWnd() = default;
    ~MiniMapWnd() override;

    // Once at start-up: the largest surfaces, the label picture.
    void setup();
    // Every battle map: attached, sized for the map, every mark off, resting at the bottom-right
    // corner. A map without rows or columns, or an empty display rectangle, leaves it unattached.
    void build(GameWindow* window, Player* player, int32_t rows, int32_t columns, const Rect& displayRect);
    // The grid of a map: its long side kGridCells cells.
    static void gridSize(int32_t rows, int32_t columns, int32_t& gridColumns, int32_t& gridRows);
    // The content of a grid: the diamond of the quarter view, two pixels a cell when flat.
    static Point contentSize(int32_t gridColumns, int32_t gridRows, bool quarter);
    // Paints the terrain and opens at the resting place, or comes to the front when open.
    void show();
    void paintTerrain();

    // A unit's mark or the view marker centred on a display point of the field.
    void placeDot(Dot* mark, int32_t x, int32_t y);
    // The unit's triangle (or a general's label) rewritten from the mark's rectangle.
    void updateDot(Dot* mark);
    void removeDot(Dot* mark);
    bool hasDot(const Dot* mark) const { return dotSlot(mark) != kNoneValue; }
    // The first vertex of the mark's triangle, or kNoneValue.
    int32_t dotSlot(const Dot* mark) const;
    int32_t dotCount() const { return dotVertexCount / 3; }
    // Every unit's mark off the minimap.
    void clearDots();

    Point gridToContent(int32_t row, int32_t column) const;
    // As (column, row).
    Point contentToGrid(int32_t x, int32_t y) const;
    bool isOnMap(const Point& content) const;

    TextureHolder* getTexture() override { return nullptr; }
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    static const char* helpText();

    int32_t dragOffsetX = kNoneValue, dragOffsetY = kNoneValue;
    int32_t helpShown = kNoneValue;
    // (0, 0, columns, rows) of the grid; the content is FrameWnd's contentRect.
    Rect gridRect;
    double displayScaleX = 1.0;
    double displayScaleY = 1.0;
    int32_t clickCountdown = 0;
    Point clickPoint;
    bool quarter = true;
    std::vector<QuadVertex> dotVertices;
    int32_t dotVertexCount = 0;
    std::array<QuadVertex, 4> windowQuad{};
    std::array<QuadVertex, 3> clickTriangle{};
    std::array<QuadVertex, 10> viewFrame{};
    std::array<QuadVertex, 8> labelQuads{};

    static std::unique_ptr<TextureHolder> labelTexture;
    // Before the textures go at the end of a run: the holder leaves the registry.
    static void releaseLabel();
    // The shared label picture: "General" and "Enemy" with their leader lines.
    static void drawLabels(plat::Bitmap& dst);
    static Point screenPos;

  private:
    const BattleState& event() const;
    NewGameStage* stage() const;
    // The content origin on the screen.
    Point contentOrigin() const;
    void dropHelp();

    // Looked up, never walked: the order of the keys decides nothing.
    std::unordered_map<const Dot*, int32_t> dotSlots;
    // The mark of every triangle, so that the last one can be moved into a hole.
    std::vector<const Dot*> slotMarks;
};

extern MiniMapWnd miniMapWnd;

#pragma once
// The politics windows, whose contents the scenario writes. PoliticsWnd lists the entries of the
// context list "politics" (or "camp" when the player plays a person without a power) in triples
// of label, target and help tag: spots as buttons, script variables as read-only lines. A spot's
// button opens PoliWnd, the grid of the persons stationed there: a left click hires with that
// person as employer, a right click offers to take the person off the spot.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class Player;
class SpotData;
class UnitData;

class PoliticsWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxEntries = 50;
    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kSetupContentHeight = 500;
    static constexpr int32_t kVisibleHeight = 188;
    static constexpr int32_t kHeaderHeight = 32;
    static constexpr int32_t kRowPitch = 36;
    static constexpr int32_t kGap = 12;

    enum Kind : int32_t { kSpotEntry = 0, kVariableEntry = 1 };

    struct Entry {
        // The spot's id, or the variable's name.
        std::string id;
        int32_t kind = kSpotEntry;
        std::string detailTag;
        Rect box;
    };

    ~PoliticsWnd() override;

    void setup();
    void reset(GameWindow* window, Player* player);
    // Beside the hero menu in single-person play, else beside the main menu, at the screen's bottom.
    void open();
    using FadeWnd::open;
    // With onlyIfOpen it does nothing unless the window is open, and presents at the end.
    void refresh(bool onlyIfOpen, bool front);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // Camp mode: the player plays a person and no power.
    static bool campMode(const GameData& data);
    // The context list and the caption of the player's state.
    static const char* listName(const GameData& data);
    static const char* caption(const GameData& data);
    // The content height for a list of that many values: its complete triples, at most 50, in rows
    // of 36 pixels, gaps counted as rows.
    static int32_t contentHeight(size_t values);
    // Where the window stands beside a menu resting at base, for a window of that size.
    static Rect placeBeside(const Rect& base, int64_t width, int64_t height);

    std::array<Entry, kMaxEntries> entries{};
    int32_t entryCount = 0;
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    // In window coordinates, fixed by the set-up from the header.
    Rect flagRect;
    Rect captionRect;

  protected:
    virtual void showHelp(std::string_view text);
    virtual void closeHelp();
    // The politics units of the spot, in the global unit window.
    virtual void openSpot(SpotData& spot);

  private:
    // The first entry under a screen point, spot entries only with spotsOnly; none.
    int32_t entryAt(int32_t x, int32_t y, bool spotsOnly) const;
    void drawEntryEdge(int32_t index, uint32_t edge);
    void drawCaption(GameData& shown);
};

class PoliWnd : public FadeWnd {
  public:
    static constexpr int32_t kCells = 128;
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kCellSide = 40;
    static constexpr int32_t kWidth = 328;
    static constexpr int32_t kContentHeight = 648;
    static constexpr int32_t kVisibleHeight = 300;
    static constexpr int32_t kHeaderHeight = 30;
    // The priority of a framed person that ends a row group.
    static constexpr int32_t kGroupPriority = -100;
    // The hovered cell while the mouse is over the window but on no person.
    static constexpr int32_t kWindowHovered = 1000;

    ~PoliWnd() override;

    void setup();
    void reset(GameWindow* window, Player* player);
    // Centred on the screen; an open window shows the new spot in front.
    void open(SpotData* spot);
    using FadeWnd::open;
    // With onlyIfOpen it does nothing unless the window is open, and presents at the end.
    void refresh(bool onlyIfOpen);
    // The answer yes to "erase_poli": the candidate's id leaves the shown spot; its record stays.
    void eraseSelected();

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    static Rect cellRect(int32_t index);
    // The cells of persons of these priorities, in ascending order: a person after a run of framed
    // ones starts the next grid row; none past the last cell.
    static std::vector<int32_t> placeCells(std::span<const int32_t> sortedPriorities);

    // Found by id; none when gone.
    SpotData* shownSpot();
    UnitData* cellPerson(int32_t index);
    UnitData* eraseCandidate();

    int32_t cellCount = 0;
    std::array<Rect, kCells> cells{};
    std::array<std::string, kCells> cellIds{};
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    bool pressedLeft = true;
    // Empty for none.
    std::string spotId;
    std::string candidateId;
    // In window coordinates, fixed by the set-up from the header.
    Rect titleRect;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);
    virtual void closeHelp();
    // The person in the detail window; none closes it.
    virtual void showDetail(const UnitData* person);
    virtual void openHiring(UnitData& employer, const Point& screenPoint);
    virtual void closeHiring(bool animate);

  private:
    // The cell holding a person under a screen point; none.
    int32_t personCellAt(int32_t x, int32_t y);
    void drawPerson(const UnitData& person, int32_t cell);
};

extern PoliticsWnd politicsWnd;
extern PoliWnd poliWnd;

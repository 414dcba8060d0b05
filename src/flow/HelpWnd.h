#pragma once
// The one tooltip of the game: a short help text at the top-left corner of the screen, a skill's
// help for a person, or the summary of a spot (owner, values and the troops standing there).
#include "engine/ui/FrameWnd.h"

#include <cstdint>
#include <string_view>

class SpotData;
class UnitData;

class HelpWnd : public FrameWnd {
  public:
    static constexpr int32_t kMaxSide = 480;
    static constexpr int32_t kSummaryWidth = 300;

    void setup();
    // Every stage start: attached, above the other windows.
    void reset(GameWindow* window, Player* player);
    // An empty text closes the window.
    void showText(std::string_view text);
    void showDataHelp(std::string_view skillName, const UnitData* person);
    void showSpotSummary(const SpotData& spot);
    // While the window stands (open or opening), a spot summary shows at the bottom-left corner
    // rather than over it from the top; one shown already moves there now.
    void keepSummaryClearOf(const FrameWnd& window);
    void layoutText(std::string_view text);
    void drawSpotSummary(const SpotData& spot);
    // Rows of the summary: 180 pixels shared by the leaders (none counts as one), at most 24 each.
    static int32_t summaryRowHeight(int32_t leaders);
    static int32_t summaryHeight(int32_t leaders);

    // The pointer sees through the tooltip.
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    Rect summaryLine1;
    Rect summaryLine2;

  private:
    // At the top-left corner, or the bottom-left one: an open window comes to the front there.
    void showAtCorner(bool low = false);
    bool summaryLow() const;

    bool showingSummary_ = false;
    const FrameWnd* summaryKeepOut_ = nullptr;
};

extern HelpWnd helpWnd;

#pragma once
// The message window of event scripts: a wide panel at the bottom of the screen that reveals its
// text line by line, pauses at the markers inside it and ends with a click (or by itself in a
// watched game), with the speaker's face at its right end.
#include "engine/ui/FadeWnd.h"
#include "engine/ui/MsgMark.h"
#include "platform/Font.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Longer texts are not foreseen: later "#" are removed without a pause, later "@" only break the
// line, and lines beyond the last are not laid out.
constexpr int32_t kMaxMessagePauses = 99;
constexpr int32_t kMaxMessageLines = 20;
constexpr int32_t kMessageLinePitch = 48;

// The text with every "#" taken out and the byte offsets of its pauses in that text, then -1.
struct MessageMarks {
    std::string text;
    std::vector<int32_t> marks;
};
MessageMarks scanMessageMarkers(std::string_view text);

// One piece drawn by the layout: bytes [begin, end) of the text with its cell top-left at (x, y).
struct MessageRun {
    int32_t x = 0;
    int32_t y = 0;
    size_t begin = 0;
    size_t end = 0;
};
struct MessageLayout {
    std::vector<Rect> lines; // each line's reveal area, at most kMaxMessageLines
    std::vector<MessageRun> runs;
};
// Lays the text out up to the byte offset limit inside the area: lines are cut where they reach
// the area's width less 24, and a "。" that would begin a line hangs at the end of the full line
// above it.
MessageLayout layoutMessageText(const plat::Font& font, std::string_view text, size_t limit,
                                const Rect& area);

// A watched game has nobody to click: its message pages, and every other wait that only a click
// ends, end by themselves once they have stood this many frames (and one more).
constexpr int32_t kWatchedWaitFrames = 150;

// The bobbing mark that asks for the next click.
class MsgNextMark : public FrontView {};

class GameData;
class GameEvent;

class MessageWnd : public FadeWnd, public MsgMark {
  public:
    static constexpr int32_t kContentWidth = 800;
    static constexpr int32_t kContentHeight = 200;

    void setup();
    // Every stage start: attached to the stage's window and controller, no message.
    void reset(GameWindow* window, Player* player);
    // None as the text shows an empty message; none as the speaker draws no face.
    void setMessage(std::optional<std::string_view> text, std::optional<std::string_view> speaker);
    void draw(bool onlyWhenOpen);
    void act() override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    bool acceptsInputWhileBusy() const override { return true; }
    int32_t close(bool animate) override;
    // The click's effect: the next page, or the end of the message after the last.
    void advancePage();
    bool lastPageShown() const { return page > markCount; }
    // Run by the player's controller every frame: in a watched game on the world map or in a battle,
    // a caption's wait and a screen text end as the click would once they have stood as long as a
    // page, unless a press is held (left held for a caption, on the text for a screen text).
    void stepWatchedWaits(GameEvent& event, const GameData& data, bool leftHeld);
    // The text area for the present speaker, in content coordinates.
    Rect textRect() const;

    MsgNextMark nextMark;
    bool messageActive = false;
    int32_t armedPress = kNoneValue;
    std::string text;
    int32_t page = 0;
    int32_t markCount = 0;
    std::vector<int32_t> marks;
    std::string speaker;
    bool hasSpeaker = false;
    int32_t autoCounter = 0;
    int32_t autoLimit = INT32_MAX;
    // The watched wait being timed (none, a screen text, a caption) and the frames it has stood.
    int32_t watchedWait = 0;
    int32_t watchedWaitFrames = 0;
    int32_t lineCount = 0;
    std::vector<Rect> lineRects;
    std::vector<int32_t> revealPositions;
    Rect faceRect;

  private:
    void presentLines();
    void drawFace();
    void traceCurrentPage() const;
};

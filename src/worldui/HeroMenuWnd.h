#pragma once
// The panel of single-person play at the bottom of the screen: the played person's standing (name,
// face, power, rank, precedence, money) over seven buttons. In watching play the same panel shows
// the watched hero, nearly transparent, with the hero's retainers instead of the buttons.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class BoxButtons;
class GameData;
class Player;
class Spot;
class SpotData;
class UnitData;

class HeroMenuWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 250;
    static constexpr int32_t kHeight = 230;
    static constexpr int32_t kButtonCount = 7;
    // The hovered index while the mouse is over the panel but on no button.
    static constexpr int32_t kPanelHovered = 1000;
    static constexpr int32_t kWatchingAlpha = 48;
    enum Button : int32_t { kTurnEnd, kTroop, kRoam, kHire, kTools, kWatch, kExplore };
    static const Rect kButtonRects[kButtonCount];

    // What the panel draws of a person: the panel is drawn again only when this changed.
    struct Status {
        std::string name;
        bool governor = false;
        std::string face;
        bool roaming = false;
        // Roaming or serving the neutral power: "放浪中" instead of a flag and a name.
        bool wandering = false;
        std::string powerName;
        std::string flagImage;
        std::string rankText;
        bool retainer = false;
        std::string precedence;
        std::string quota;
        int32_t money = 0;
        // Watching play: the retainer line (empty when none) replaces the buttons.
        bool watching = false;
        std::string retainers;
        bool exploreButton = false;
        int32_t skinAlpha = 0;
        bool operator==(const Status&) const = default;
    };

    ~HeroMenuWnd() override;

    void setup();
    // Every world stage start: attached, nothing pressed or hovered, 探索 only with "dungeon" "on".
    void reset(GameWindow* window, Player* player);
    // The person the panel shows and acts on; none closes it at the next refresh.
    void setPerson(UnitData* person);
    // Found again by its id once records were destroyed; none when gone or none set.
    UnitData* shownPerson();
    // Drawn, placed at the bottom right and opened (or brought to the front).
    void refresh();
    // With present it does nothing unless the panel is open, and presents at the end. An unchanged
    // panel is not drawn again.
    void drawStatus(bool present);
    // The panel goes to the other side of the screen when its resting place covers the object.
    void moveAwayFromSpot(const Spot* object);
    // The answers "roam_hero" and "raise_hero".
    void roamAway();
    void raiseBanner();

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    static Status describe(GameData& data, UnitData& person, bool watching, bool exploreButton);
    // The rank text: "マスター", by rank, or the leader's name + "の陪臣".
    static std::string rankText(const UnitData& person);
    static std::string caption(int32_t button, bool roaming);
    static std::string helpText(int32_t button, bool roaming);
    static std::string panelHelp(bool roaming);
    // Nobody is played and a watched hero exists.
    static bool isWatching(GameData& data);
    // The panel's left edge after moving away from an object's screen rectangle (already widened).
    static int32_t awayLeft(const Rect& resting, const Rect& object, int32_t windowWidth);

    std::array<Rect, kButtonCount> buttons{};
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    std::string personId;
    // What was drawn last; none forces the next drawing.
    std::optional<Status> drawn;

  protected:
    virtual void showHelp(std::string_view text);
    // The windows the buttons open.
    virtual void openMembers(const Point& at);
    virtual void openHiring(UnitData& employer, const Point& at);
    virtual void openTools(const Point& at);
    virtual void openDungeon(const SpotData& spot, std::string_view tag);

  private:
    BoxButtons boxes();
    // Draws the shown person's panel when it differs from what was drawn; true when it drew.
    bool paintIfChanged();
    void paint(const Status& status);
    void runCommand(int32_t button, const Point& at);
    void ask(std::string_view question, std::string_view tag);
    void refuse(std::string_view text);
    void notice(std::string_view text, int32_t frames, const char* sound);

    UnitData* person_ = nullptr;
    uint64_t generation_ = 0;
};

extern HeroMenuWnd heroMenuWnd;

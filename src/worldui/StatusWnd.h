#pragma once
// The unit status window: one person whole, with the effects of passive skills, the skill icons
// and the attributes, and the buttons 雇用, 解雇, 転職 and 訓練. The temporary status window shows
// the same picture for a hovered unit, without buttons, and lets the mouse pass through.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class Player;
class ScriptBlock;
class UnitData;

// What the status window shows of a person beyond its record: its parameters and attribute levels
// with the passive skills of its troop applied, and the skills whose icons it shows.
struct StatusFigures {
    std::array<int32_t, 11> base{};
    std::array<int32_t, 11> effective{};
    std::map<std::string, int32_t> attributes;
    std::vector<std::string> skills;
};

class StatusWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxSkillIcons = 100;
    static constexpr int32_t kWidth = 380;
    static constexpr int32_t kHeight = 420;
    static constexpr int32_t kRows = 13;
    // Items of the hover: the buttons 0..3, the hand range, the class and the name lines, then
    // the skill icons from kFirstIconItem; kEmptyArea off every item.
    static constexpr int32_t kHandRangeItem = 4;
    static constexpr int32_t kClassItem = 5;
    static constexpr int32_t kNameItem = 6;
    static constexpr int32_t kFirstIconItem = 7;
    static constexpr int32_t kEmptyArea = 1000;
    enum Button : int32_t { kHire = 0, kDismiss = 1, kClassChange = 2, kTrain = 3 };
    static const Rect kButtonRects[4];
    static const Rect kNameRect;
    static const Rect kClassRect;
    static const Rect kHandRangeRect;

    ~StatusWnd() override;

    void setup();
    // Every stage start: attached, no person, nothing pressed or hovered.
    void reset(GameWindow* window, Player* player);
    void open(UnitData& person);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void drawStats(bool redraw);
    void drawSkills();
    // Training from the 訓練 button.
    void trainUnit(int32_t levels);
    // The "dispose" question answered 決定: the person it named is destroyed, a leader with its
    // members.
    void dismissPerson();
    // Only "extract_vassal" asks for it and nothing gives its price: it changes nothing.
    void promoteToDirectVassal();
    // The person shown, found again after records were destroyed; none when gone or none shown.
    UnitData* shownPerson();

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    void act() override;

    // The parameters, attribute levels and skill list shown for a person.
    static StatusFigures computeFigures(GameData& data, const UnitData& person);
    // An attribute level after a passive skill of that strength.
    static int32_t raisedAttribute(int32_t level, int64_t time, bool direct);
    // The level text and its colour; a level outside 0..10 as the nearest of them.
    static const char* attributeText(int32_t level);
    static uint32_t attributeColour(int32_t level);
    // "雇用" for leaders, "解雇" for anyone but the played person and a leader of its troop.
    static bool mayHire(const UnitData& person);
    static bool mayDismiss(GameData& data, const UnitData& person);
    // The skills of a learn list not named before, each with the level it is learnt at.
    static std::string learnLines(GameData& data, const ScriptBlock& list);

    // The id of the person shown, empty when none: the record is found again by it.
    std::string personId;
    // The id the last dismissal question named: what its answer dismisses.
    std::string disposeId;
    int32_t pressedButton = kNoneValue;
    int32_t hoverKey = kNoneValue;
    bool pressLeft = false;
    bool hireEnabled = false;
    bool dismissEnabled = false;
    bool trainEnabled = false;
    std::array<Rect, kMaxSkillIcons> skillRects{};
    std::array<std::string, kMaxSkillIcons> skillNames{};
    int32_t skillCount = 0;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);
    virtual bool hasButtons() const { return true; }
    // The whole picture of a person into the content; the record is read only during the call.
    void drawPerson(GameData& shown, const UnitData& person);
    // Keeps the id of a person shown; `tracked` persons are found again, temporary ones are not.
    void keepPerson(const UnitData& person, bool tracked);
    void forgetPerson();
    // A kept person destroyed since it was shown closes the window.
    bool lostPerson();

    UnitData* person_ = nullptr;
    GameData* shownData_ = nullptr;
    uint64_t generation_ = 0;
    bool tracked_ = false;

  private:
    void drawButtons(GameData& shown, const UnitData& person);
    void drawFigures(GameData& shown, const UnitData& person);
    void drawSkillIcons(GameData& shown, const UnitData& person, const std::vector<std::string>& skills);
    void drawAttributes(GameData& shown, const std::map<std::string, int32_t>& attributes);
    int32_t buttonAt(const Point& p) const;
    int32_t itemAt(const Point& p) const;
    void hoverItem(int32_t item);
    void clearHover();

    // Attribute keys already told to have no name, so that a redraw does not tell them again.
    std::set<std::string, std::less<>> toldUnnamedAttributes_;
};

class TempStatusWnd : public StatusWnd {
  public:
    // Shows a person with the top-left corner at (x, y); no alpha keeps the configured skin alpha.
    // The person may be a temporary record that dies right after the call.
    void showPerson(std::optional<int32_t> skinAlpha, int32_t x, int32_t y, const UnitData& person);

    int32_t close(bool animate) override;
    int32_t onHover(int32_t x, int32_t y) override;
    bool acceptsMouse() const override { return false; }

  protected:
    bool hasButtons() const override { return false; }
};

extern StatusWnd statusWnd;
extern TempStatusWnd tempStatusWnd;

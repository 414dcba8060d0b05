/*
 * Draws and runs the battle command window: a header of fixed buttons described by kHeader, and
 * below it a grid of skill icons gathered from every living unit in the selected troops. draw
 * rebuilds everything: it collects and sorts skills, lays out cells with layoutIcons, resizes the
 * window, refills buttonRects and buttonSkills with header buttons first and icons after, then
 * frames the modes, formations and skills the units currently use. Mouse handlers map a point to a
 * button index with buttonAt; most buttons act on press, while Clear, Retreat and left-clicked
 * limited skills capture the mouse and finish in onRelease. refresh shows, hides or closes the
 * window as the selection changes.
 */
#include "battle/TroopWnd.h"

#include "battle/BattleHost.h"
#include "battle/BuiltinSkills.h"
#include "battle/FlyText.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "base/Globals.h"
#include "engine/MemoryDC.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "engine/ui/WndLines.h"
#include "gamedata/SkillData.h"
#include "platform/Raster.h"

#include <algorithm>

// Hooks set from outside; every use here checks the hook first.
TroopWnd::Links TroopWnd::links;

namespace {

constexpr uint32_t kDarkBlue = 0x000020;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kTroopWndWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kYellowGreen = 0x80FF00;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kMagenta = 0xFF00FF;
// The classic pressed look: raised outside, sunken inside.
constexpr uint32_t kPressedEdge = plat::EdgeRaisedOuter | plat::EdgeSunkenInner;
constexpr int32_t kIconSide = 24;
constexpr int32_t kCellSide = 32;
constexpr int32_t kWideCell = 64;
constexpr int32_t kCellGap = 4;
constexpr int32_t kRowStep = 36;
// The ordinary skills start a row a little further below the limited-use ones.
constexpr int32_t kGroupStep = 40;

struct HeaderButton {
    // Offsets from the header's left (or right, for the first two) and top.
    int32_t left, top, right, bottom;
    // When set, left and right are distances back from the client's right edge, pinning the button
    // to the right.
    bool fromRight;
    const char* label;
    uint32_t fill;
    const char* help;
};

// Rows are looked up by button index, so their order must match the button constants that onPress
// and draw switch on; rows from kStandard on are the skill-mode buttons that modeSkill fills.
constexpr HeaderButton kHeader[TroopWnd::kHeaderButtons] = {
    {16, 0, 0, 16, true, "", kBlack, "部隊選択をクリアします"},
    {64, 2, 24, 26, true, "退却", kBlack, "部隊を退却させます"},
    {4, 2, 44, 26, false, "自動", kDarkBlue,
     "選択ユニットを「自動モード」にします\n「Ｘキー」でも全ユニットを自動攻撃モードに出来ます"},
    {48, 2, 88, 26, false, "手動", kDarkBlue, "手動モードにします"},
    {92, 2, 132, 26, false, "固定", kDarkBlue, "固定モードにします\n敵が近くにいても一切動きません"},
    {140, 2, 180, 26, false, "横列", kDarkBlue, "全体を横列陣形にします"},
    {184, 2, 224, 26, false, "密集", kDarkBlue, "全体を密集陣形にします"},
    {180, 30, 220, 54, false, "停止", kDarkBlue, "ユニットを停止させます"},
    {224, 30, 264, 54, false, "方隊", kDarkBlue, "部隊を方形隊列にします"},
    {268, 30, 308, 54, false, "横隊", kDarkBlue, "部隊を横列隊形にします"},
    {4, 30, 40, 54, false, "標準", kBlack, "使用スキルの優先順位を標準にします"},
    {44, 30, 80, 54, false, "射撃", kBlack, "自動で射撃を行います。射撃ボタンを押さなくても発射します"},
    {84, 30, 120, 54, false, "剣", kBlack, "接近攻撃スキルのみを使用します"},
    {124, 30, 160, 54, false, "禁止", kBlack, "攻撃を禁止します\n早く移動させたい時、敵から引き離したい時に使います"},
};

// The order mode each mode button gives.
int32_t orderModeOf(int32_t button) {
    // Auto gives 2, manual 0, any other button 1; draw reads the same numbers back to frame the
    // active modes.
    return button == TroopWnd::kAuto ? 2 : button == TroopWnd::kManual ? 0 : 1;
}

Rect insetBy(const Rect& r, int32_t d) {
    return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// Where the icon of a cell is drawn: centred across, four pixels below the top.
Rect iconRectOf(const Rect& cell) {
    const int32_t left = cell.left + (cell.right - cell.left - kIconSide) / 2;
    // A 64-wide cell at x 4 puts its icon at x 24 to 48, from top + 4 to top + 28.
    return Rect{left, cell.top + 4, left + kIconSide, cell.top + 4 + kIconSide};
}

bool limited(const SkillData* s) {
    // Limited skills get wide cells, sort first and are handled apart in pressModeSkillOrIcon.
    return s->special > 0;
}

void showOver(const Unit* unit, const char* picture) {
    FlyText::spawnMessage(unit, picture, true, 0);
}

} // namespace

const char* TroopWnd::buttonLabel(int32_t button) {
    // No range check: button must be below kHeaderButtons.
    return kHeader[button].label;
}

const char* TroopWnd::helpText(int32_t button) {
    return kHeader[button].help;
}

const SkillData* TroopWnd::modeSkill(int32_t button) {
    switch (button) {
    case kStandard:
        return BuiltinSkills::emptySkill();
    case kShoot:
        return BuiltinSkills::kindRecord("special");
    case kSword:
        return BuiltinSkills::kindRecord("sword");
    case kForbid:
        return BuiltinSkills::defaultOrder();
    default:
        // Buttons before kStandard carry no skill.
        return nullptr;
    }
}

Rect TroopWnd::headerButtonRect(const Rect& client, int32_t button) {
    const HeaderButton& h = kHeader[button];
    const int32_t c = client.left, b = client.top, r = client.right;
    // With client right 320, the second row (offsets 64 and 24) spans x 256 to 296.
    if (h.fromRight)
        return Rect{r - h.left, b + h.top, r - h.right, b + h.bottom};
    return Rect{c + h.left, b + h.top, c + h.right, b + h.bottom};
}

void TroopWnd::sortSkills(std::vector<const SkillData*>& skills) {
    // Limited skills first, then allfunc ones, then ascending func, then mp-free before costed;
    // stable_sort keeps collection order among ties.
    std::stable_sort(skills.begin(), skills.end(), [](const SkillData* a, const SkillData* b) {
        if (limited(a) != limited(b))
            return limited(a);
        if (a->allfunc != b->allfunc)
            return a->allfunc;
        if (a->func != b->func)
            return a->func < b->func;
        return (a->mp == 0) && (b->mp != 0);
    });
}

std::vector<Rect> TroopWnd::layoutIcons(std::span<const SkillData* const> skills, int32_t& contentHeight) {
    std::vector<Rect> cells;
    const int32_t rightLimit = kWidth - kIconMargin;
    int32_t x = kIconMargin, y = kIconMargin;
    int32_t bottom = 0;
    bool previousLimited = false;
    for (const SkillData* s : skills) {
        if (static_cast<int32_t>(cells.size()) >= kMaxIcons)
            break;
        const bool wide = limited(s);
        // Leaving the limited group starts a new row kGroupStep down, so with sorted input
        // ordinary skills never share a row with wide ones.
        if (!cells.empty() && previousLimited && !wide) {
            x = kIconMargin;
            y += kGroupStep;
        }
        const int32_t w = wide ? kWideCell : kCellSide;
        // Wraps when the cell would cross rightLimit, unless it already starts a row, so an
        // over-wide cell is still placed.
        if (x + w > rightLimit && x != kIconMargin) {
            x = kIconMargin;
            y += kRowStep;
        }
        cells.push_back(Rect{x, y, x + w, y + kCellSide});
        bottom = y + kCellSide;
        // With margin m, two limited cells sit at x = m and m + 68; an ordinary one after them
        // starts at x = m, y = m + 40.
        x += w + kCellGap;
        previousLimited = wide;
    }
    // The same margin below the last row as above the first.
    contentHeight = cells.empty() ? 6 : std::min(bottom + kIconMargin, kContentSurfaceHeight);
    return cells;
}

void TroopWnd::setup() {
    name.clear();
    wearSkin(1, 128);
    hasCloseBox = false;
    movable = false;
    hidden = false;
    opened = false;
    pressedButton = hoveredButton = kNoneValue;
    // Laid out at the full content surface height, then shrunk to the empty height 6 that
    // layoutIcons also reports.
    layout(kWidth, kWidth, kContentSurfaceHeight, kVisibleHeight, kHeaderHeight, true);
    layout(kWidth, kWidth, 6, kVisibleHeight, kHeaderHeight, false);
    present(false);
}

void TroopWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressedButton = hoveredButton = kNoneValue;
    // No buttons exist until the next draw, so buttonAt and drawButtonAt see none.
    buttonCount = 0;
    retreatArmed = false;
    windowText = TextDC{&windowPicture().bitmap, sharedFont(12, false), kTroopWndWhite};
    contentText = TextDC{&contentDC.bitmap, sharedFont(12, false), kTroopWndWhite};
}

bool TroopWnd::battleRunning() const {
    const BattleState* state = controller ? battleHost().stateOf(*controller) : nullptr;
    return state && state->inBattle;
}

std::vector<Unit*> TroopWnd::selectedLivingUnits() const {
    std::vector<Unit*> out;
    if (!controller)
        return out;
    // Reads the selected troops only, not the ad-hoc unit selection.
    for (const Troop* troop : battleHost().selectedTroops(*controller))
        for (Unit* unit : troop->members)
            if (unit && !unit->dead)
                out.push_back(unit);
    return out;
}

void TroopWnd::refresh() {
    // Nothing happens until the commandsBattle hook exists and returns true and a controller is
    // attached.
    if (!links.commandsBattle || !links.commandsBattle() || !controller)
        return;
    // With nothing selected, a hidden window is unhidden and struck from the open-window list, and
    // a visible one is closed.
    if (battleHost().troopSelection(*controller).empty() &&
        battleHost().unitSelection(*controller).members.empty()) {
        if (hidden) {
            hidden = false;
            battleHost().removeOpenWindow(*controller, this);
        } else if (isOpen(false)) {
            close(false);
        }
        return;
    }
    if (hidden) {
        draw(false);
        return;
    }
    // A press still held is shown released and forgotten, since draw rebuilds the buttons.
    if (pressedButton != kNoneValue) {
        drawButtonAt(pressedButton, false);
        pressedButton = kNoneValue;
    }
    draw(false);
    if (!battleRunning())
        return;
    if (isOpen(false)) {
        present(true);
        return;
    }
    const auto w = static_cast<int32_t>(rectWidth(windowRect));
    const auto h = static_cast<int32_t>(rectHeight(windowRect));
    // A new window opens 4 pixels from the left, its bottom on the stripTop hook's value or,
    // without it, the screen bottom.
    const int32_t bottom = links.stripTop ? links.stripTop() : screenHeight;
    rect = Rect{4, bottom - h, 4 + w, bottom};
    open(nullptr);
}

void TroopWnd::drawHeaderButton(int32_t button, bool pressed) {
    plat::Bitmap& dst = windowPicture().bitmap;
    Rect r = buttonRects[button];
    if (button == kClear) {
        plat::drawFrameControl(dst, r, plat::FrameControl::Close, pressed);
        plat::drawEdge(dst, r, pressed ? kPressedEdge : plat::EdgeRaised, plat::BorderRect);
        return;
    }
    plat::fillRect(dst, r, kHeader[button].fill);
    drawLine(dst, windowText.font, kHeader[button].label, r, kTroopWndWhite);
    // Other mode buttons get no edge at rest; their state shows through the coloured frames
    // reframe draws.
    if (button == kRetreat || pressed)
        plat::drawEdge(dst, r, pressed ? kPressedEdge : plat::EdgeRaised, plat::BorderRect);
}

void TroopWnd::drawButtonAt(int32_t button, bool pressed) {
    // Ignores indices past those laid out by the last draw.
    if (button < 0 || button >= buttonCount)
        return;
    if (button < kHeaderButtons) {
        drawHeaderButton(button, pressed);
    } else {
        Rect r = buttonRects[button];
        plat::drawEdge(contentDC.bitmap, r, pressed ? kPressedEdge : plat::EdgeRaised, plat::BorderRect);
    }
    present(false);
}

void TroopWnd::reframe(int32_t button, uint32_t colour) {
    // Draws on the window picture, so it serves header buttons only; passing a button's fill
    // colour erases its highlight.
    wndlines::frameTwice(windowPicture().bitmap, buttonRects[button], colour);
}

void TroopWnd::draw(bool onlyIfOpen) {
    if (onlyIfOpen && !isOpen(false))
        return;
    if (!controller || (battleHost().troopSelection(*controller).empty() &&
                        battleHost().unitSelection(*controller).members.empty())) {
        close(false);
        return;
    }
    // Re-arms Retreat, which onPress refuses after a reset until a draw has run.
    retreatArmed = true;
    const std::vector<Unit*> units = selectedLivingUnits();
    std::vector<const SkillData*> skills;
    for (const Unit* unit : units)
        for (const SkillData* s : unit->availableSkills())
            if (s && std::find(skills.begin(), skills.end(), s) == skills.end())
                skills.push_back(s);
    sortSkills(skills);
    int32_t contentHeight = 0;
    const std::vector<Rect> cells = layoutIcons(skills, contentHeight);

    // layout resizes windowRect; the on-screen rect keeps its top-left and takes the new size.
    const Rect keep = rect;
    layout(kWidth, kWidth, contentHeight, kVisibleHeight, kHeaderHeight, false);
    rect = Rect{keep.left, keep.top, keep.left + windowRect.right, keep.top + windowRect.bottom};
    // The key colour clears old icons and is also the colour colourKeyBlit skips in icon bitmaps.
    plat::fillRect(contentDC.bitmap, contentRect, kWindowKey);

    for (int32_t i = 0; i < kHeaderButtons; ++i) {
        buttonRects[i] = headerButtonRect(clientRect, i);
        buttonSkills[i] = modeSkill(i);
    }
    // Header buttons take indices 0 to kHeaderButtons - 1; icon i becomes button kHeaderButtons +
    // i.
    buttonCount = kHeaderButtons;
    for (int32_t i = 0; i < kHeaderButtons; ++i)
        drawHeaderButton(i, false);

    plat::Bitmap& content = contentDC.bitmap;
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t index = buttonCount++;
        Rect cell = cells[i];
        buttonRects[index] = cell;
        buttonSkills[index] = skills[i];
        plat::fillRect(content, cell, kBlack);
        if (const MemoryDC* icon = skills[i]->getIconBitmap(nullptr)) {
            const Rect src{0, 0, icon->width(), icon->height()};
            plat::colourKeyBlit(content, iconRectOf(cell), icon->bitmap, src, kWindowKey);
        }
        if (limited(skills[i]))
            plat::drawEdge(content, cell, plat::EdgeRaised, plat::BorderRect);
    }

    // The current settings.
    bool modes[3] = {false, false, false};
    for (const Unit* unit : units)
        if (unit->orderMode >= 0 && unit->orderMode <= 2)
            modes[unit->orderMode] = true;
    // Several modes light at once when the selected units differ.
    if (modes[2])
        reframe(kAuto, kYellow);
    if (modes[0])
        reframe(kManual, kYellow);
    if (modes[1])
        reframe(kFixed, kYellow);
    // Each troop lights its own formation, so a mixed selection frames both.
    for (const Troop* troop : battleHost().selectedTroops(*controller)) {
        if (troop->formation == Troop::kSquare)
            reframe(kSquare, kYellowGreen);
        else if (troop->formation == Troop::kLine)
            reframe(kLine, kYellowGreen);
    }
    // Formation mode 1 lights the army-line button; any other value lights the dense one.
    reframe(battleHost().formationMode(*controller) == 1 ? kArmyLine : kArmyDense, kGreen);
    // From kStandard on, both the header skill-mode buttons and the icons are checked; a
    // non-limited skill that some unit holds as skillMode gets a cyan frame one pixel inside.
    for (int32_t i = kStandard; i < buttonCount; ++i) {
        const SkillData* s = buttonSkills[i];
        if (!s || limited(s))
            continue;
        const bool isMode = std::any_of(units.begin(), units.end(), [s](const Unit* u) { return u->skillMode == s; });
        if (!isMode)
            continue;
        plat::Bitmap& dst = i < kHeaderButtons ? windowPicture().bitmap : content;
        wndlines::frameTwice(dst, insetBy(buttonRects[i], 1), kCyan);
    }
    for (int32_t i = kHeaderButtons; i < buttonCount; ++i) {
        const SkillData* s = buttonSkills[i];
        const bool blocked =
            std::any_of(units.begin(), units.end(), [s](const Unit* u) { return u->blockedSkills.count(s) != 0; });
        if (!blocked)
            continue;
        const Rect r = iconRectOf(buttonRects[i]);
        // Two pixels wide, to the right of the line.
        const Rect pen{0, 0, 2, 1};
        // End points stop two pixels short of the right so the two-pixel pen stays inside the
        // icon.
        wndlines::drawLine(content, {r.left, r.top}, {r.right - 2, r.bottom - 1}, pen, true, kMagenta);
        wndlines::drawLine(content, {r.right - 2, r.top}, {r.left, r.bottom - 1}, pen, true, kMagenta);
    }
    present(false);
}

int32_t TroopWnd::buttonAt(int32_t x, int32_t y) const {
    const Point local{x - rect.left, y - rect.top};
    // Header rects are window-local; icons are tested in content coordinates, and screenToContent
    // flags a point outside the content through x.
    for (int32_t i = 0; i < std::min(buttonCount, int32_t{kHeaderButtons}); ++i)
        if (pointInRect(buttonRects[i], local))
            return i;
    const Point content = screenToContent(x, y);
    if (content.x == kOffContent)
        return kNoneValue;
    for (int32_t i = kHeaderButtons; i < buttonCount; ++i)
        if (pointInRect(buttonRects[i], content))
            return i;
    return kNoneValue;
}

int32_t TroopWnd::onPress(bool left, int32_t x, int32_t y) {
    // While a press is captured, further presses are swallowed.
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    const int32_t button = buttonAt(x, y);
    if (button == kNoneValue || !controller)
        return kMouseIgnored;
    // Right clicks reach only the skill-mode buttons and icons.
    if (button < kStandard && !left)
        return kMouseIgnored;
    switch (button) {
    case kClear:
    case kRetreat:
        // Clear and Retreat act on release, not here.
        if (button == kRetreat && !retreatArmed)
            return kMouseIgnored;
        pressedButton = button;
        drawButtonAt(button, true);
        return kMouseCapture;
    case kAuto:
    case kManual:
    case kFixed:
        // Order modes apply to player-controlled living members of the selected troops; the three
        // buttons are then reframed so only the chosen one is yellow.
        for (const Troop* troop : battleHost().selectedTroops(*controller))
            for (Unit* unit : troop->members)
                if (unit && !unit->dead && unit->playerControlled) {
                    unit->orderMode = orderModeOf(button);
                    unit->updateCircleMark(kNoneValue);
                }
        for (int32_t b = kAuto; b <= kFixed; ++b)
            reframe(b, b == button ? kYellow : kDarkBlue);
        present(false);
        return kMousePaged;
    case kArmyLine:
    case kArmyDense:
        // Mode 1 for the army line, 2 for dense, matching what draw reads back.
        battleHost().setFormationMode(*controller, button == kArmyLine ? 1 : 2);
        reframe(kArmyLine, button == kArmyLine ? kGreen : kDarkBlue);
        reframe(kArmyDense, button == kArmyDense ? kGreen : kDarkBlue);
        present(false);
        return kMousePaged;
    case kStop:
        for (const Troop* troop : battleHost().selectedTroops(*controller))
            for (Unit* unit : troop->members)
                if (unit && !unit->dead && unit->playerControlled)
                    unit->stopMoving();
        return kMousePaged;
    case kSquare:
    case kLine:
        // changeFormation re-lays each troop around its first living member at once.
        for (Troop* troop : battleHost().selectedTroops(*controller))
            troop->changeFormation(button == kSquare ? Troop::kSquare : Troop::kLine);
        reframe(kSquare, button == kSquare ? kYellowGreen : kDarkBlue);
        reframe(kLine, button == kLine ? kYellowGreen : kDarkBlue);
        present(false);
        return kMousePaged;
    default:
        return pressModeSkillOrIcon(left, button);
    }
}

int32_t TroopWnd::pressModeSkillOrIcon(bool left, int32_t button) {
    const SkillData* s = buttonSkills[button];
    if (!s)
        return kMouseIgnored;
    const std::vector<Unit*> units = selectedLivingUnits();
    // A left click on a limited skill makes it each unit's mode and captures the mouse; onRelease
    // then only restores the button.
    if (limited(s) && left) {
        for (Unit* unit : units)
            if (!unit->setSkillMode(s))
                unit->updateCircleMark(kNoneValue);
        pressedButton = button;
        drawButtonAt(button, true);
        return kMouseCapture;
    }
    const bool standard = button == kStandard, forbid = button == kForbid;
    for (Unit* unit : units) {
        if (limited(s)) {
            // Each unit able to use the skill shows a message and the view scrolls to it, so the
            // last such unit ends up centred.
            if (unit->canUseSpecial(s)) {
                showOver(unit, "t_sphas");
                battleHost().scrollToCentre(*controller, halfwayBetween(unit->left, unit->right),
                                            halfwayBetween(unit->top, unit->bottom));
            }
        } else if (standard || forbid) {
            unit->setSkillMode(s);
            unit->updateCircleMark(kNoneValue);
            showOver(unit, standard ? "t_defskill" : "t_stopskill");
        } else if (left) {
            // A unit that refuses the new mode only refreshes its mark.
            if (unit->setSkillMode(s))
                showOver(unit, "t_chgskill");
            else
                unit->updateCircleMark(kNoneValue);
        } else if (button == kShoot || button == kSword) {
            if (unit->skillMode == s) {
                unit->resetUsableSkills();
                unit->setSkillMode(BuiltinSkills::emptySkill());
                showOver(unit, "t_defskill");
            }
        } else if (unit->toggleSkillBlocked(s)) {
            showOver(unit, "t_disskill");
        }
    }
    // Redraws only if open, updating frames and crosses.
    draw(true);
    return kMousePaged;
}

int32_t TroopWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t button = pressedButton;
    pressedButton = kNoneValue;
    drawButtonAt(button, false);
    // Clear calls prepareBattleSelection and refreshUnitSelection, then lets the selectionChanged
    // hook react or, without one, refreshes the selection windows.
    if (button == kClear && controller) {
        battleHost().prepareBattleSelection(*controller);
        battleHost().refreshUnitSelection(*controller);
        if (links.selectionChanged)
            links.selectionChanged();
        else
            battleHost().refreshSelectionWindows();
    } else if (button == kRetreat && controller && buttonAt(x, y) == kRetreat) {
        battleHost().showDialog(*controller, "選択部隊を退却させますか？", "retreat_ok", 2, 50, nullptr);
    }
    return kMouseHandled;
}

void TroopWnd::dropHelp() {
    if (hoveredButton == kNoneValue)
        return;
    hoveredButton = kNoneValue;
    battleHost().closeHelp();
}

int32_t TroopWnd::onHover(int32_t x, int32_t y) {
    const int32_t button = buttonAt(x, y);
    if (button == kNoneValue) {
        dropHelp();
        return kMouseIgnored;
    }
    // Help is reshown only when the pointer moves onto a different button.
    if (button == hoveredButton)
        return kMouseIgnored;
    hoveredButton = button;
    if (button < kHeaderButtons) {
        battleHost().showHelp(kHeader[button].help);
    } else {
        // A missing skill or help text shows empty help.
        const char* text = buttonSkills[button] ? buttonSkills[button]->getHelpText(nullptr) : "";
        battleHost().showHelp(text ? text : "");
    }
    return kMouseHandled;
}

int32_t TroopWnd::onLeave() {
    dropHelp();
    return kMouseIgnored;
}

/*
 * Builds and paints the status window for one battle unit. composeTexts turns the unit, its record
 * and its power's texts into strings. resistanceLines and iconCells lay out the resistance list
 * and skill icons in content-bitmap coordinates. showUnit records the unit in shown_, repaints
 * through drawStatus and opens the window with a fade at the screen's top-right. close() clears
 * shown_, so the next showUnit redraws even for the same unit. All drawing goes into contentDC's
 * bitmap, which reset() must have set up.
 */
#include "battle/BattleStatusWnd.h"

#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/StatLines.h"
#include "engine/ui/WindowText.h"
#include "gamedata/GameData.h"
#include "gamedata/SkillData.h"
#include "platform/Font.h"

#include <algorithm>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRaceColour = 0xE0FFE0;
constexpr uint32_t kFemaleColour = 0xFFE0E0;
constexpr uint32_t kMaleColour = 0xE0E0FF;
constexpr uint32_t kExpColour = 0xC8FFFF;
constexpr uint32_t kMoraleColour = 0xFFC800;
constexpr uint32_t kBrokenMoraleColour = 0xFF0000;
constexpr uint32_t kPowerNameColour = 0xFFC800;
constexpr uint32_t kHealColour = 0xFFFF00;

// These rectangles are content-bitmap pixels. The picture is drawn into the top-left 40 x 40
// square.
constexpr Rect kFlagRect{340, 8, 372, 40};
constexpr Rect kNameRect{50, 0, 370, 25};
constexpr Rect kClassRect{50, 25, 370, 50};
constexpr Rect kExpRect{0, 50, 380, 70};
constexpr Rect kHealRect{10, 70, 380, 90};
constexpr Rect kPowerNameRect{140, 70, 380, 90};
constexpr Rect kStatBox{10, 100, 180, 380};
constexpr Rect kFaceRect{270, 300, 370, 400};
constexpr int32_t kPictureSide = 40;

// Icons run from x 190 to 370 in 24-pixel cells with 2-pixel gaps, which gives seven per row.
// Resistances fill columns from y 210 down to 400.
constexpr int32_t kIconLeft = 190, kIconTop = 100, kIconRight = 370, kIconWidth = 24, kIconGap = 2;
constexpr int32_t kResistLeft = 190, kResistTop = 210, kResistBottom = 400;

// Formats a current value over its base or maximum, as in "30/45".
std::string ratio(int64_t now, int64_t of) {
    return std::to_string(now) + "/" + std::to_string(of);
}

} // namespace

// The row order matches t.values in composeTexts. The last row is the morale row, which drawTexts
// colours with moraleColour.
const char* const BattleStatusWnd::kStatLabels[BattleStatusTexts::kStatRows] = {
    "近接距離", "HP", "MP", "攻撃", "防御", "精神", "抵抗", "素早", "技術", "HP復", "MP復", "移動", "士気",
};

const char* BattleStatusWnd::resistanceText(int32_t level) {
    return statlines::attributeLevelText(level);
}

uint32_t BattleStatusWnd::resistanceColour(int32_t level) {
    return statlines::attributeLevelColour(level);
}

BattleStatusTexts BattleStatusWnd::composeTexts(const Unit& unit, const PowerText& power) {
    BattleStatusTexts t;
    const UnitData* person = unit.record;
    // The unit's own GameData is preferred, then its record's. Without either, no name, race or
    // class is filled in.
    GameData* data = unit.gameData ? unit.gameData : person ? person->gameData : nullptr;
    const auto powerItem = [&power](std::string_view item) { return power ? power(item) : std::string(); };
    if (person && data) {
        t.name = data->getStructValue("unit", person->unitName, "name").text;
        if (t.name.empty()) {
            // A unit with no name of its own takes the power's generic name for its rank: general,
            // captain or soldier, with a guard variant for the last two.
            if (unit.isGeneral)
                t.name = powerItem("general_name");
            else if (unit.isCaptain)
                t.name = powerItem(unit.isGuard ? "guardcap_name" : "captain_name");
            else
                t.name = powerItem(unit.isGuard ? "guard_name" : "soldier_name");
        }
        // The leader's "member_name" is used only when the leader is a different record from the
        // unit's own.
        if (t.name.empty() && unit.leaderRecord && unit.leaderRecord != person)
            t.name = unit.leaderRecord->getUnitValue("member_name").text;
        const std::string race = data->getStructValue("race", person->raceName, "name").text;
        if (!race.empty())
            t.race = "  (" + race + data->contextText("race_suffix") + ")";
        t.levelClass = "Lv" + std::to_string(person->level) + "  " +
                       data->getStructValue("class", person->className, "name").text;
    }
    const int32_t sex = person ? person->sex : 0;
    t.sex = sex == 1 ? " (男性)" : sex == 2 ? " (女性)" : "";
    // Sex 2 takes the female colour. Every other value, including 0 with no text, takes the male
    // colour.
    t.sexColour = sex == 2 ? kFemaleColour : kMaleColour;
    if (person)
        t.exp = "EXP " + std::to_string(person->exp) + "/" + std::to_string(person->nextExp);

    // Without a record, the base values come from a default-constructed UnitData, so the row shape
    // stays the same.
    static const UnitData kNoRecord;
    const UnitData& r = person ? *person : kNoRecord;
    t.values = {
        std::to_string(unit.handRange),
        ratio(unit.hp, unit.maxHp),
        ratio(unit.mp, unit.maxMp),
        ratio(unit.attack, r.attack),
        ratio(unit.defense, r.defense),
        ratio(unit.magic, r.magic),
        ratio(unit.magdef, r.magdef),
        ratio(unit.speed, r.speed),
        ratio(unit.dext, r.dext),
        ratio(unit.hprec, r.hprec),
        ratio(unit.mprec, r.mprec),
        ratio(unit.move, r.move),
        ratio(unit.morale, unit.maxMorale),
    };
    t.moraleColour = unit.morale <= 0 ? kBrokenMoraleColour : kMoraleColour;
    // A negative heal capacity is shown as 0.
    t.heal = "回復残量 " + std::to_string(std::max(unit.healCap, 0));
    return t;
}

std::vector<BattleStatusResistance> BattleStatusWnd::resistanceLines(const Unit& unit, bool& small) {
    std::vector<std::pair<const std::string*, int32_t>> shown;
    // Level 5 is not listed.
    for (const auto& [key, level] : unit.resistances)
        if (level != 5)
            shown.emplace_back(&key, level);
    // With kSmallResistanceCount or more entries, rows shrink to 13 pixels and columns to 90. That
    // fits 14 rows per column instead of 9 with 20-pixel rows.
    small = shown.size() >= kSmallResistanceCount;
    const int32_t rowHeight = small ? 13 : 20, columnWidth = small ? 90 : 180;
    GameData* data = unit.gameData ? unit.gameData : unit.record ? unit.record->gameData : nullptr;
    std::vector<BattleStatusResistance> lines;
    int32_t left = kResistLeft, top = kResistTop;
    for (const auto& [key, level] : shown) {
        // A row that would pass y 400 starts a new column to the right, back at y 210.
        if (top + rowHeight > kResistBottom) {
            left += columnWidth;
            top = kResistTop;
        }
        const std::string name = data ? data->getAttributeName(*key) : *key;
        lines.push_back({name + resistanceText(level), resistanceColour(level),
                         Rect{left, top, left + columnWidth, top + rowHeight}});
        top += rowHeight;
    }
    return lines;
}

std::vector<Rect> BattleStatusWnd::iconCells(size_t count, bool shortCells) {
    // Short cells are 20 pixels tall and tall ones 24, with 2 pixels between rows.
    const int32_t height = shortCells ? 20 : 24, step = height + 2;
    std::vector<Rect> cells;
    cells.reserve(count);
    int32_t x = kIconLeft, y = kIconTop;
    for (size_t i = 0; i < count; ++i) {
        // The eighth icon would start at x 372 and end past 370, so it wraps to the next row.
        if (x + kIconWidth > kIconRight) {
            x = kIconLeft;
            y += step;
        }
        cells.push_back(Rect{x, y, x + kIconWidth, y + height});
        x += kIconWidth + kIconGap;
    }
    return cells;
}

void BattleStatusWnd::setup() {
    name = "bstatus";
    // The window is fixed at kWidth x kHeight, cannot be moved or closed by the user, and starts
    // hidden.
    wearSkin(1, 200);
    hasCloseBox = false;
    movable = false;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

void BattleStatusWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    shown_ = nullptr;
    // The text DC writes into contentDC's bitmap in white with the 16-pixel font. The fill with
    // the text key colour clears any earlier unit.
    contentText = TextDC{&contentDC.bitmap, sharedFont(16, false), kWhite};
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
}

void BattleStatusWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void BattleStatusWnd::showUnit(Unit* unit) {
    // Showing the unit already on display does nothing, so nothing is redrawn or replayed.
    if (unit == shown_)
        return;
    // The non-animated close clears shown_ before the new unit is set.
    close(false);
    shown_ = unit;
    drawStatus();
    const auto w = static_cast<int32_t>(rectWidth(rect));
    const auto h = static_cast<int32_t>(rectHeight(rect));
    // The window is moved flush to the top-right corner before the fade plan is made from its
    // centre.
    rect = Rect{screenWidth - w, 0, screenWidth, h};
    const Point centre{rect.left + w / 2, h / 2};
    // The fade starts a quarter screen width right of the final centre.
    const FadeSpec plan =
        makeFadeSpec(*this, 0, true, Point{centre.x + screenWidth / 4, centre.y}, Point{w, h}, 8, 8);
    open(&plan);
    playSoundNamed("open");
}

int32_t BattleStatusWnd::close(bool animate) {
    const int32_t closed = FadeWnd::close(animate);
    shown_ = nullptr;
    return closed;
}

BattleStatusWnd::PowerText BattleStatusWnd::powerOf(const Unit& unit) {
    GameData* data = unit.gameData ? unit.gameData : unit.record ? unit.record->gameData : nullptr;
    // No GameData or no side gives an empty function, and composeTexts then uses empty power
    // texts.
    if (!data || !unit.side)
        return {};
    const bool attacker = unit.side->sideIndex == 0;
    // The returned function holds the GameData pointer, so it must not outlive that data. Side
    // index 0 counts as the attacker.
    return [data, attacker](std::string_view item) { return data->getBattlePowerText(item, attacker); };
}

void BattleStatusWnd::drawStatus() {
    plat::Bitmap& dst = contentDC.bitmap;
    if (dst.empty())
        return;
    // The etched stat box is drawn even when no unit is shown.
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    Rect box = kStatBox;
    plat::drawEdge(dst, box, plat::EdgeEtched, plat::BorderRect);
    if (!shown_)
        return;
    const Unit& unit = *shown_;
    const PowerText power = powerOf(unit);
    const BattleStatusTexts texts = composeTexts(unit, power);
    drawPictures(unit, power);
    drawTexts(texts);
    drawIcons(unit);
    drawResistances(unit);
    drawLine(dst, sharedFont(14, false), texts.heal, kHealRect, kHealColour, LineAlign::Left);
}

void BattleStatusWnd::drawPictures(const Unit& unit, const PowerText& power) {
    plat::Bitmap& dst = contentDC.bitmap;
    const uint32_t key = colorRefToRgb(atlasColourKey);
    if (unit.record) {
        const plat::Bitmap* picture = getAtlasBitmap(unit.record->getImageName(true));
        if (picture && !picture->empty()) {
            // A picture larger than 40 pixels is drawn from the corner rather than at a negative
            // offset.
            const int32_t x = std::max(0, (kPictureSide - picture->width()) / 2);
            const int32_t y = std::max(0, (kPictureSide - picture->height()) / 2);
            plat::colourKeyBlit(dst, Rect{x, y, x + picture->width(), y + picture->height()}, *picture,
                                Rect{0, 0, picture->width(), picture->height()}, key);
        }
    }
    if (power) {
        const std::string flag = power("flag");
        const auto* halves = flag.empty() ? nullptr : getFlagBitmaps(flag);
        // Only the first of the flag's bitmap pair is drawn, as its top-left 32 x 32 pixels.
        if (halves && halves->first && !halves->first->empty())
            plat::colourKeyBlit(dst, kFlagRect, *halves->first, Rect{0, 0, 32, 32}, key);
        drawLine(dst, sharedFont(14, false), power("name"), kPowerNameRect, kPowerNameColour, LineAlign::Right);
    }
    if (unit.record) {
        const std::string faceName = unit.record->getValue("face").text;
        // Unlike the speech board, there is no fallback face: a record without one shows none.
        const plat::Bitmap* face = faceName.empty() ? nullptr : getFaceBitmap(faceName);
        if (face && !face->empty())
            blitFaceCentred(*face, faceColourKey(), contentDC, false, kFaceRect);
    }
}

void BattleStatusWnd::drawTexts(const BattleStatusTexts& texts) {
    plat::Bitmap& dst = contentDC.bitmap;
    const plat::Font* font = sharedFont(16, false);
    statlines::drawTwoParts(dst, font, kNameRect, texts.name, kWhite, texts.race, kRaceColour);
    statlines::drawTwoParts(dst, font, kClassRect, texts.levelClass, kWhite, texts.sex, texts.sexColour);
    drawLine(dst, font, texts.exp, kExpRect, kExpColour);
    for (int32_t i = 0; i < BattleStatusTexts::kStatRows; ++i) {
        const uint32_t colour = i == BattleStatusTexts::kStatRows - 1 ? texts.moraleColour : kWhite;
        drawLine(dst, font, kStatLabels[i], statlines::labelCell(i), kWhite, LineAlign::Right);
        drawLine(dst, font, texts.values[i], statlines::valueCell(i), colour, LineAlign::Right);
    }
}

void BattleStatusWnd::drawIcons(const Unit& unit) {
    // The icon order is the unit's skills, then the record's status-function skills, then the
    // charge skill.
    std::vector<const SkillData*> shownSkills(unit.skills.begin(), unit.skills.end());
    GameData* data = unit.gameData ? unit.gameData : unit.record ? unit.record->gameData : nullptr;
    if (unit.record && data)
        for (const std::string& skillName : unit.record->skills)
            if (const SkillData* skill = data->getSkill(skillName); skill && skill->func == SkillData::kStatus)
                shownSkills.push_back(skill);
    if (unit.chargeSkill)
        shownSkills.push_back(unit.chargeSkill);
    // The short-cell choice counts only unit.skills, not the added skills.
    const std::vector<Rect> cells = iconCells(shownSkills.size(), unit.skills.size() > kTallIconLimit);
    plat::Bitmap& dst = contentDC.bitmap;
    for (size_t i = 0; i < shownSkills.size(); ++i) {
        // A null skill or missing icon leaves its cell empty but still uses it, so later icons
        // keep their places.
        const MemoryDC* icon = shownSkills[i] ? shownSkills[i]->getIconBitmap(unit.record) : nullptr;
        if (!icon || icon->bitmap.empty())
            continue;
        const Rect& cell = cells[i];
        // Icons are copied without scaling, cropped to the cell's width and height.
        plat::copyBits(dst, cell.left, cell.top, icon->bitmap, 0, 0,
                       std::min<int32_t>(kIconWidth, icon->bitmap.width()),
                       std::min<int32_t>(cell.bottom - cell.top, icon->bitmap.height()));
    }
}

void BattleStatusWnd::drawResistances(const Unit& unit) {
    bool small = false;
    const std::vector<BattleStatusResistance> lines = resistanceLines(unit, small);
    // A small layout uses the 12-pixel font to fit its 13-pixel rows.
    const plat::Font* font = sharedFont(small ? 12 : 14, false);
    for (const BattleStatusResistance& line : lines)
        drawLine(contentDC.bitmap, font, line.text, line.rect, line.colour, LineAlign::Left);
}

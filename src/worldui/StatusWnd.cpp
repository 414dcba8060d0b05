/*
 * Draws and drives the status window of one person. The top shows name, class, costs and
 * experience. The left frame shows the hand range, eleven parameters as effective over base, and
 * bravery. The right side shows skill icons and attributes that are not at the neutral level, and
 * the hire, dismiss, class change and train buttons sit below. The window keeps the person by id
 * and record generation: shownPerson finds the record again when the generation changes, and act
 * closes the window once a tracked person is gone. computeFigures derives the shown values from
 * the status skills of the person and of its leader. TempStatusWnd reuses the same drawing for a
 * hover copy placed near a point, which ignores the mouse.
 */
#include "worldui/StatusWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/Picture.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/StatLines.h"
#include "engine/ui/WindowText.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "platform/Window.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Number of fade steps used both by StatusWnd::open and by TempStatusWnd::showPerson.
constexpr int32_t kStatusWndFadeSteps = 8;
constexpr int32_t kParameters = 11;
// Rows 1..11 in the order they are shown.
constexpr std::string_view kShownKeys[kParameters] = {"hp",     "mp",    "attack", "defense", "magic", "magdef",
                                                     "speed",  "dext",  "hprec",  "mprec",   "move"};
// Labels for label rows 0 to 12: row 0 is the hand range, rows 1 to 11 follow kShownKeys, and row
// 12 holds the bravery figure drawn in drawFigures.
const char* const kRowLabels[StatusWnd::kRows] = {"近接距離", "HP",   "MP",     "攻撃",   "防御",
                                                  "精神",     "抵抗", "素早さ", "技術",   "HP回復",
                                                  "MP回復",   "移動力", "士気"};

constexpr uint32_t kStatusWndWhite = 0xFFFFFF;
constexpr uint32_t kStatusWndCyan = 0x00FFFF;
// Colours for an effective figure above its base and below its base.
constexpr uint32_t kRaised = 0xFFFF00;
constexpr uint32_t kLowered = 0x00FF00;
constexpr uint32_t kStatusWndRaceColour = 0xE0FFE0;
constexpr uint32_t kStatusWndFemaleColour = 0xFFE0E0;
constexpr uint32_t kStatusWndMaleColour = 0xE0E0FF;
constexpr uint32_t kPriceColour = 0xFFC800;
constexpr uint32_t kStatusWndExpColour = 0xC8FFFF;

constexpr Rect kStatusWndFlagRect{340, 8, 372, 40};
constexpr Rect kStatusWndExpRect{0, 50, 380, 70};
constexpr Rect kTrainCostRect{0, 70, 100, 90};
constexpr Rect kUpkeepRect{280, 70, 380, 90};
constexpr Rect kParameterFrame{10, 100, 180, 380};
constexpr Rect kStatusWndFaceRect{270, 280, 370, 380};
constexpr int32_t kStatusWndPictureSide = 40;
// Skill icons fill the box from x 190 to 370 at a 26-pixel step, which gives seven icons per row
// (the last one starts at x 346) before wrapping.
constexpr int32_t kStatusWndIconLeft = 190, kIconTop = 100, kIconRight = 370, kIconWidth = 24, kIconGap = 2;
// With more than 28 skills the icons shrink from 24 to 20 pixels high, so more rows fit.
constexpr size_t kTallIconLimit = 28;
constexpr int32_t kAttributeLeft = 190, kAttributeTop = 210, kAttributeBottom = 380;
// From 8 listed attributes on, the list switches to a smaller font and half-width columns.
constexpr size_t kSmallAttributeCount = 8;

// The shown row of a parameter key; none for an attribute.
int32_t* figure(std::array<int32_t, kParameters>& values, std::string_view key) {
    // Linear search of kShownKeys: "speed" gives &values[6]. Any other key gives null, and
    // computeFigures then treats it as an attribute.
    for (int32_t i = 0; i < kParameters; ++i)
        if (kShownKeys[i] == key)
            return &values[i];
    return nullptr;
}

bool isOwnPerson(GameData& data, const UnitData& person) {
    // A person counts as the player's own either by its flag or by being the played person record.
    return person.isPlayerPerson || data.playerPerson == &person;
}

} // namespace

// Array index order matches buttonAt's result and the caption and active arrays in drawButtons.
const Rect StatusWnd::kButtonRects[4] = {
    {100, 386, 180, 410}, // 雇用
    {10, 386, 90, 410},   // 解雇
    {200, 386, 280, 410}, // 転職
    {290, 386, 370, 410}, // 訓練
};
const Rect StatusWnd::kNameRect{50, 0, 370, 25};
const Rect StatusWnd::kClassRect{50, 25, 370, 50};
const Rect StatusWnd::kHandRangeRect{10, 110, 166, 130};

StatusWnd::~StatusWnd() = default;

void StatusWnd::setup() {
    name = "status";
    wearSkin(0, 232);
    // The hover copy lets every press through to the window below: a close box on it could not be
    // pressed.
    hasCloseBox = acceptsMouse();
    movable = true;
    // Fixed size: minimum and maximum width are both kWidth, and the same holds for the height.
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

void StatusWnd::reset(GameWindow* window, Player* player) {
    // The window is reattached and forgets its person, any pending dismissal, the button states
    // and the skill hit boxes.
    attach(window, player);
    pressedButton = hoverKey = kNoneValue;
    forgetPerson();
    disposeId.clear();
    pressLeft = hireEnabled = dismissEnabled = trainEnabled = false;
    skillCount = 0;
    // The text context is pointed at the content bitmap; the content is blanked only when that
    // bitmap exists.
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(16, false);
    contentText.textColour = kStatusWndWhite;
    if (!contentDC.bitmap.empty())
        plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
}

void StatusWnd::keepPerson(const UnitData& person, bool tracked) {
    // A person without its own game data is taken to belong to the current data. An untracked
    // person keeps only its id, so shownPerson returns none for it.
    shownData_ = person.gameData ? person.gameData : &data();
    personId = person.id;
    tracked_ = tracked;
    person_ = tracked ? const_cast<UnitData*>(&person) : nullptr;
    // The generation is stored so that shownPerson can tell when records were rebuilt and the
    // pointer must be found again.
    generation_ = shownData_->recordGeneration;
}

void StatusWnd::forgetPerson() {
    personId.clear();
    person_ = nullptr;
    shownData_ = nullptr;
    tracked_ = false;
}

UnitData* StatusWnd::shownPerson() {
    // An untracked, empty or dataless window never yields a person.
    if (personId.empty() || !shownData_ || !tracked_)
        return nullptr;
    // The person is found again by id only after the record generation has changed; a null result
    // means it is gone.
    if (generation_ != shownData_->recordGeneration) {
        generation_ = shownData_->recordGeneration;
        person_ = shownData_->findPerson(personId);
    }
    return person_;
}

bool StatusWnd::lostPerson() {
    // Only a tracked person can be lost; an untracked one never closes the window this way.
    return tracked_ && !personId.empty() && !shownPerson();
}

void StatusWnd::act() {
    FadeWnd::act();
    // A window whose person was deleted closes itself with animation after the base action.
    if (isOpen(true) && lostPerson())
        close(true);
}

void StatusWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void StatusWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void StatusWnd::open(UnitData& person) {
    // The hover copy, the mercenary window and the detail view close first so they do not cover
    // the status.
    mercenaryWnd.close(true);
    tempStatusWnd.close(true);
    worldUiHost().closeDetail(true);
    // A different person, or a different record with the same id, closes the old view without
    // animation before the new one is kept.
    if (!personId.empty() && (personId != person.id || shownPerson() != &person))
        close(false);
    keepPerson(person, true);
    drawStats(false);
    const int32_t w = static_cast<int32_t>(rectWidth(rect)), h = static_cast<int32_t>(rectHeight(rect));
    // Pinned to the top-right corner of the screen at the window's current size.
    rect = Rect{screenWidth - w, 0, screenWidth, h};
    if (isOpen(true)) {
        present(true);
    } else {
        const FadeSpec plan = makeFadeSpec(*this, 32, true, std::nullopt, Point{32, 32}, kStatusWndFadeSteps, kStatusWndFadeSteps);
        FadeWnd::open(&plan);
    }
    playSoundNamed("open");
}

void TempStatusWnd::showPerson(std::optional<int32_t> alphaGiven, int32_t x, int32_t y, const UnitData& person) {
    // No hover copy is shown while the status window is open, unless the mercenary window is open
    // too; an open copy is then closed.
    if (statusWnd.isOpen(true) && !mercenaryWnd.isOpen(true)) {
        close(true);
        return;
    }
    close(false);
    GameData& shown = person.gameData ? *person.gameData : data();
    // A record of the persons map is found again by its id; a temporary one only leaves its id.
    keepPerson(person, shown.findPerson(person.id) == &person);
    drawPerson(shown, person);
    // A given alpha is clamped to 0..255, so 300 becomes 255; without one the configured alpha is
    // used.
    skinAlpha = alphaGiven ? std::clamp(*alphaGiven, 0, 255) : configuredSkinAlpha;
    const int32_t w = static_cast<int32_t>(rectWidth(rect)), h = static_cast<int32_t>(rectHeight(rect));
    // Beside a window near the right edge the corner asked for would leave half the status off the
    // screen: the window moves in as far as it must.
    x = static_cast<int32_t>(std::clamp<int64_t>(x, 0, std::max<int64_t>(0, int64_t{screenWidth} - w)));
    y = static_cast<int32_t>(std::clamp<int64_t>(y, 0, std::max<int64_t>(0, int64_t{screenHeight} - h)));
    rect = Rect{x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t(x) + w, INT32_MIN, INT32_MAX)),
                static_cast<int32_t>(std::clamp<int64_t>(int64_t(y) + h, INT32_MIN, INT32_MAX))};
    if (isOpen(true)) {
        present(true);
    } else {
        // The fade starts a quarter screen toward the nearer side: a centre at x 300 on an
        // 800-pixel screen starts at x 100, and a centre at 600 starts at 800.
        const int64_t centreX = int64_t(x) + w / 2, centreY = int64_t(y) + h / 2;
        const int64_t shift = centreX < screenWidth / 2 ? -(screenWidth / 4) : screenWidth / 4;
        const Point start{static_cast<int32_t>(std::clamp<int64_t>(centreX + shift, INT32_MIN, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(centreY, INT32_MIN, INT32_MAX))};
        const FadeSpec plan = makeFadeSpec(*this, 0, true, start, std::nullopt, kStatusWndFadeSteps, kStatusWndFadeSteps);
        FadeWnd::open(&plan);
    }
    playSoundNamed("open");
}

void StatusWnd::drawStats(bool redraw) {
    // A redraw of a closed window does nothing. Without a person the buttons are disabled and the
    // content is blanked.
    if (redraw && !isOpen(true))
        return;
    UnitData* person = shownPerson();
    if (!person) {
        hireEnabled = dismissEnabled = trainEnabled = false;
        skillCount = 0;
        if (!contentDC.bitmap.empty())
            plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    } else {
        drawPerson(*shownData_, *person);
    }
    if (redraw)
        present(false);
}

void StatusWnd::drawSkills() {
    if (UnitData* person = shownPerson())
        drawFigures(*shownData_, *person);
}

void StatusWnd::drawFigures(GameData& shown, const UnitData& person) {
    plat::Bitmap& dst = contentDC.bitmap;
    if (dst.empty())
        return;
    const StatusFigures f = computeFigures(shown, person);
    const plat::Font* font = sharedFont(16, false);
    // A hand range of 0 falls back to the scenario's default unit hand range.
    int32_t handRange = person.getValue("hand_range").number;
    if (handRange == 0)
        handRange = shown.contextInt("unit_hand_range");
    drawLine(dst, font, std::to_string(handRange), statlines::valueCell(0), kStatusWndWhite, LineAlign::Right);
    for (int32_t i = 0; i < kParameters; ++i) {
        const int32_t now = f.effective[i], base = f.base[i];
        // "now/base", white when equal, otherwise the raised or lowered colour.
        const uint32_t colour = now == base ? kStatusWndWhite : now > base ? kRaised : kLowered;
        drawLine(dst, font, std::to_string(now) + "/" + std::to_string(base), statlines::valueCell(i + 1),
                 colour, LineAlign::Right);
    }
    drawLine(dst, font, std::to_string(person.getBrave()), statlines::valueCell(12), kPriceColour,
             LineAlign::Right);
    drawSkillIcons(shown, person, f.skills);
    drawAttributes(shown, f.attributes);
}

int32_t StatusWnd::raisedAttribute(int32_t level, int64_t time, bool direct) {
    // Level 10 stays 10 under any gain. Otherwise a direct skill sets the level to time and a
    // relative one adds it: 5 plus 3 gives 8, 5 plus 7 gives 12 and is clamped to 9, 5 minus 8
    // gives 1. A result of 100 or more gives 10, and -100 or less gives 0.
    if (level >= 10 && time >= 0)
        return level;
    const int64_t raised = direct ? time : int64_t(level) + time;
    if (raised >= 100)
        return 10;
    if (raised <= -100)
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(raised, 1, 9));
}

const char* StatusWnd::attributeText(int32_t level) {
    return statlines::attributeLevelText(level);
}

uint32_t StatusWnd::attributeColour(int32_t level) {
    return statlines::attributeLevelColour(level);
}

bool StatusWnd::mayHire(const UnitData& person) {
    // Hiring is offered only for troop leaders.
    return person.isLeader;
}

bool StatusWnd::mayDismiss(GameData& data, const UnitData& person) {
    if (isOwnPerson(data, person))
        return false;
    // Dismissing the troop would destroy the played person with it.
    for (const std::string& id : person.troopMembers)
        if (const UnitData* member = data.findPerson(id); member && isOwnPerson(data, *member))
            return false;
    return true;
}

StatusFigures StatusWnd::computeFigures(GameData& data, const UnitData& person) {
    StatusFigures f;
    const UnitData& p = person;
    // Base values are the record's fields, in kShownKeys order; effective values start equal to
    // them.
    f.base = {p.hp, p.mp, p.attack, p.defense, p.magic, p.magdef, p.speed, p.dext, p.hprec, p.mprec, p.move};
    f.effective = f.base;
    f.attributes = person.constitution;

    // A temporary record is in no troop: only persons of the map have a leader.
    const UnitData* leader = data.findPerson(person.id) == &person ? person.getLeader() : nullptr;
    const auto applyPass = [&](const UnitData& source, bool leaderPass) {
        for (const std::string& skillName : source.skills) {
            const SkillData* skill = data.getSkill(skillName);
            // Only status skills take part, and those with the training attribute are left out.
            if (!skill || skill->func != SkillData::kStatus || skill->attr == "training")
                continue;
            const int32_t type = data.getStructValue("skill", skillName, "type").number;
            // The leader pass applies skills of any type but 1, and never when the leader is the
            // person itself. The own pass applies any type but 0, and type 2 only to a leader.
            const bool applies = leaderPass ? type != 1 && &person != leader
                                            : type != 0 && (type != 2 || person.isLeader);
            if (!applies || skill->attr == "summon_max" || skill->attr == "movetype")
                continue;
            if (int32_t* value = figure(f.effective, skill->attr)) {
                // A relative change is a rounded percentage: 40 at 25 gives 40*0.25+0.5 = 10.5,
                // truncated to 10, so 50; at -25 it gives -9.5, truncated to -9, so 31.
                const int64_t change = skill->direct ? int64_t(skill->time)
                                                     : truncToInt32(*value * double(skill->time) * 0.01 + 0.5);
                *value = saturateInt32(int64_t(*value) + change);
                continue;
            }
            const auto found = f.attributes.find(skill->attr);
            // An attribute the person lacks starts at the neutral level 5.
            const int32_t level = found != f.attributes.end() ? found->second : 5;
            f.attributes[skill->attr] = raisedAttribute(level, skill->time, skill->direct);
        }
    };
    if (leader) {
        applyPass(*leader, true);
        applyPass(person, false);
    }

    f.skills = person.skills;
    if (leader && !person.isLeader) {
        std::vector<std::string> front;
        for (const auto& [skillName, v] : leader->getLeaderSkills()) {
            // The magnitude of v is the level needed: a level-10 person skips v = 12 or -12. A
            // positive v is appended, a negative v is put in front in the leader's order, and
            // duplicates are skipped.
            if (int64_t(person.level) < std::llabs(int64_t(v)))
                continue;
            if (std::find(f.skills.begin(), f.skills.end(), skillName) != f.skills.end() ||
                std::find(front.begin(), front.end(), skillName) != front.end())
                continue;
            if (v >= 0)
                f.skills.push_back(skillName);
            else
                front.push_back(skillName);
        }
        f.skills.insert(f.skills.begin(), front.begin(), front.end());
    }
    normalizeSkillList(data, f.skills);
    return f;
}

void StatusWnd::drawPerson(GameData& shown, const UnitData& person) {
    // The buttons and icon hit boxes are cleared before drawing, so an empty bitmap leaves nothing
    // pressable.
    hireEnabled = dismissEnabled = trainEnabled = false;
    skillCount = 0;
    plat::Bitmap& dst = contentDC.bitmap;
    if (dst.empty())
        return;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    Rect frame = kParameterFrame;
    plat::drawEdge(dst, frame, plat::EdgeEtched, plat::BorderRect);

    const uint32_t key = colorRefToRgb(atlasColourKey);
    if (const plat::Bitmap* picture = getAtlasBitmap(person.getImageName(true)); picture && !picture->empty()) {
        // The picture is centred in the 40-pixel corner box; a larger picture is placed at 0.
        const int32_t x = std::max(0, (kStatusWndPictureSide - picture->width()) / 2);
        const int32_t y = std::max(0, (kStatusWndPictureSide - picture->height()) / 2);
        plat::colourKeyBlit(dst, Rect{x, y, x + picture->width(), y + picture->height()}, *picture,
                            Rect{0, 0, picture->width(), picture->height()}, key);
    }
    // The flag comes from the battle power text, not from the person, and an empty flag name draws
    // none.
    const std::string flag = shown.getBattlePowerText("flag", true);
    if (const auto* halves = flag.empty() ? nullptr : getFlagBitmaps(flag);
        halves && halves->first && !halves->first->empty())
        plat::colourKeyBlit(dst, kStatusWndFlagRect, *halves->first, Rect{0, 0, 32, 32}, key);
    const std::string faceName = person.getValue("face").text;
    if (const plat::Bitmap* face = faceName.empty() ? nullptr : getFaceBitmap(faceName); face && !face->empty())
        blitFaceCentred(*face, worldUiHost().faceColourKey(), contentDC, false, kStatusWndFaceRect);

    const plat::Font* font = sharedFont(16, false);
    const std::string race = shown.getStructValue("race", person.raceName, "name").text;
    const std::string suffix = shown.contextText("race_suffix");
    // A soldier made from its class alone has no unit name: its class names it.
    std::string shownName = shown.getStructValue("unit", person.unitName, "name").text;
    if (shownName.empty())
        shownName = shown.getStructValue("class", person.className, "name").text;
    statlines::drawTwoParts(dst, font, kNameRect, shownName,
                            kStatusWndWhite, race.empty() ? std::string() : "  (" + race + suffix + ")", kStatusWndRaceColour);
    const std::string sex = person.sex == 1 ? " (男性)" : person.sex == 2 ? " (女性)" : "";
    statlines::drawTwoParts(dst, font, kClassRect,
                            "Lv" + std::to_string(person.level) + "  " +
                                shown.getStructValue("class", person.className, "name").text,
                            kStatusWndWhite, sex, person.sex == 2 ? kStatusWndFemaleColour : kStatusWndMaleColour);
    // Upkeep is shown only for persons other than the player's own.
    if (!isOwnPerson(shown, person))
        drawLine(dst, font, "人件費 " + std::to_string(person.getValue("cost").number), kUpkeepRect, kPriceColour);
    drawLine(dst, font, "訓練費 " + std::to_string(person.getValue("t_price").number), kTrainCostRect,
             kPriceColour);
    drawLine(dst, font, "EXP " + std::to_string(person.exp) + "/" + std::to_string(person.nextExp), kStatusWndExpRect,
             kStatusWndExpColour);
    for (int32_t i = 0; i < kRows; ++i)
        drawLine(dst, font, kRowLabels[i], statlines::labelCell(i), i % 2 == 0 ? kStatusWndCyan : kStatusWndWhite,
                 LineAlign::Right);

    drawFigures(shown, person);
    // Buttons are drawn only when hasButtons allows them, and they alone enable pressing.
    if (hasButtons())
        drawButtons(shown, person);
}

void StatusWnd::drawButtons(GameData& shown, const UnitData& person) {
    hireEnabled = mayHire(person);
    dismissEnabled = mayDismiss(shown, person);
    // Class change is always active. Training depends on the level limit and on the money
    // variable.
    trainEnabled = CharaWnd::isTrainable(person, CharaWnd::trainingLimit(shown), shown.getVariable("money").value);
    TextDC text{&contentDC.bitmap, sharedFont(12, false), kStatusWndWhite};
    const char* const captions[4] = {"雇用", "解雇", "転職", "訓練"};
    const bool active[4] = {hireEnabled, dismissEnabled, true, trainEnabled};
    for (int32_t i = 0; i < 4; ++i) {
        if (active[i]) {
            drawButton(kButtonRects[i], text, captions[i]);
            continue;
        }
        // A disabled button is drawn sunken with its caption, never as a normal button.
        Rect r = kButtonRects[i];
        plat::drawEdge(contentDC.bitmap, r, plat::EdgeSunken, plat::BorderRect);
        drawLine(contentDC.bitmap, text.font, captions[i], kButtonRects[i], kStatusWndWhite);
    }
}

void StatusWnd::drawSkillIcons(GameData& shown, const UnitData& person, const std::vector<std::string>& skills) {
    const bool shortIcons = skills.size() > kTallIconLimit;
    const int32_t height = shortIcons ? 20 : 24, step = height + 2;
    int32_t x = kStatusWndIconLeft, y = kIconTop;
    skillCount = 0;
    for (const std::string& skillName : skills) {
        // At most kMaxSkillIcons hit boxes are kept; further skills are not drawn.
        if (skillCount >= kMaxSkillIcons)
            break;
        if (x + kIconWidth > kIconRight) {
            x = kStatusWndIconLeft;
            y += step;
        }
        const Rect cell{x, y, x + kIconWidth, y + height};
        x += kIconWidth + kIconGap;
        // The hit box and name are recorded even when the skill or its icon is missing, so
        // hovering still shows its help.
        skillRects[skillCount] = cell;
        skillNames[skillCount] = skillName;
        ++skillCount;
        const SkillData* skill = shown.getSkill(skillName);
        const MemoryDC* icon = skill ? skill->getIconBitmap(&person) : nullptr;
        if (!icon || icon->bitmap.empty())
            continue;
        plat::copyBits(contentDC.bitmap, cell.left, cell.top, icon->bitmap, 0, 0,
                       std::min<int32_t>(kIconWidth, icon->bitmap.width()),
                       std::min<int32_t>(height, icon->bitmap.height()));
    }
}

void StatusWnd::drawAttributes(GameData& shown, const std::map<std::string, int32_t>& attributes) {
    std::vector<std::pair<std::string, int32_t>> listed;
    for (const auto& [attribute, level] : attributes)
        if (level != 5)
            listed.emplace_back(attribute, level);
    const bool small = listed.size() >= kSmallAttributeCount;
    const plat::Font* font = sharedFont(small ? 12 : 14, false);
    const int32_t rowHeight = small ? 13 : 20, columnWidth = small ? 90 : 180;
    int32_t left = kAttributeLeft, top = kAttributeTop;
    for (const auto& [attribute, level] : listed) {
        // A full column wraps to a new column at the top; the list stops once a column would start
        // past the window width.
        if (top + rowHeight > kAttributeBottom) {
            left += columnWidth;
            top = kAttributeTop;
        }
        if (left >= kWidth)
            break;
        const std::string attributeName = shown.getAttributeName(attribute);
        // In debug mode each unnamed attribute is reported once per window, through
        // toldUnnamedAttributes_.
        if (attributeName.empty() && debugMode && toldUnnamedAttributes_.insert(attribute).second)
            plat::showMessage("未設定属性" + attribute + "があります。constiの記述を見直してください");
        drawLine(contentDC.bitmap, font, attributeName + attributeText(level),
                 Rect{left, top, left + columnWidth, top + rowHeight}, attributeColour(level), LineAlign::Left);
        top += rowHeight;
    }
}

std::string StatusWnd::learnLines(GameData& data, const ScriptBlock& list) {
    std::string lines;
    int64_t level = 0;
    std::vector<std::string> named;
    for (const ScriptElement* e : list.elements) {
        const ScriptData* entry = asData(e);
        if (!entry)
            continue;
        // A nonzero number sets the level for the names after it. [3, fire, -5, ice, fire] gives
        // fire at level 3 and ice at level 5; the second fire is skipped.
        if (entry->number != 0) {
            level = std::llabs(int64_t(entry->number));
            continue;
        }
        if (entry->text.empty() || std::find(named.begin(), named.end(), entry->text) != named.end())
            continue;
        named.push_back(entry->text);
        lines += data.getSkillDisplayName(entry->text) + " をレベル" + std::to_string(level) + "で習得します\n";
    }
    return lines;
}

void StatusWnd::trainUnit(int32_t levels) {
    UnitData* person = shownPerson();
    if (!person)
        return;
    // Training is applied to the tracked record, and every view that shows the person or the money
    // is redrawn afterward.
    CharaWnd::applyTraining(*shownData_, *person, levels);
    drawStats(true);
    mercenaryWnd.close(true);
    classChgWnd.close(true);
    charaWnd.buildMemberList(true);
    worldUiHost().redrawMainMenu();
    playSoundNamed("decide1");
}

void StatusWnd::dismissPerson() {
    // The pending id is cleared first, so a repeated answer does nothing. The dismissal is checked
    // again against the current records.
    const std::string id = disposeId;
    disposeId.clear();
    GameData& shown = shownData_ ? *shownData_ : data();
    UnitData* person = id.empty() ? nullptr : shown.findPerson(id);
    if (!person || !mayDismiss(shown, *person))
        return;
    std::vector<std::string> destroyed;
    if (person->isLeader) {
        // Members are taken off the list one at a time before each is deleted, and a list entry
        // that names the leader itself is skipped.
        while (!person->troopMembers.empty()) {
            const std::string memberId = person->troopMembers.front();
            person->troopMembers.erase(person->troopMembers.begin());
            if (UnitData* member = shown.findPerson(memberId); member && member != person) {
                destroyed.push_back(memberId);
                shown.deletePerson(member);
            }
        }
    } else if (UnitData* leader = person->getLeader()) {
        std::vector<std::string>& list = leader->troopMembers;
        // A single member is only removed from its leader's list.
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
    destroyed.push_back(id);
    shown.deletePerson(person);
    // Every deleted id is removed from the member set of each spot.
    for (auto& [spotId, spot] : shown.spots)
        for (const std::string& gone : destroyed)
            spot->members.erase(gone);
    close(true);
    charaWnd.buildMemberList(true);
}

void StatusWnd::promoteToDirectVassal() {}

int32_t StatusWnd::close(bool animate) {
    const int32_t closed = FadeWnd::close(animate);
    // While the base close leaves the window hidden, the related windows and the person are kept.
    if (hidden)
        return closed;
    charaWnd.clearMark();
    mercenaryWnd.close(true);
    classChgWnd.close(true);
    forgetPerson();
    return closed;
}

int32_t TempStatusWnd::close(bool animate) {
    const int32_t closed = FadeWnd::close(animate);
    forgetPerson();
    return closed;
}

int32_t StatusWnd::buttonAt(const Point& p) const {
    for (int32_t i = 0; i < 4; ++i)
        if (pointInRect(kButtonRects[i], p))
            return i;
    return kNoneValue;
}

int32_t StatusWnd::onPress(bool left, int32_t x, int32_t y) {
    // While a button is held, further presses are swallowed.
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    // With hire, dismiss and train all disabled the press is passed on, even over the class change
    // button.
    if (!hireEnabled && !dismissEnabled && !trainEnabled)
        return kMouseIgnored;
    const int32_t button = buttonAt(screenToContent(x, y));
    if (button == kNoneValue)
        return kMouseIgnored;
    // A press on a disabled button is consumed without any action.
    if ((button == kHire && !hireEnabled) || (button == kDismiss && !dismissEnabled) ||
        (button == kTrain && !trainEnabled))
        return kMouseHandled;
    pressLeft = left;
    pressedButton = button;
    Rect r = kButtonRects[button];
    plat::drawEdge(contentDC.bitmap, r, plat::EdgeBump, plat::BorderRect);
    present(false);
    // The mouse is captured so that the release returns to this window.
    return kMouseCapture;
}

int32_t StatusWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t button = pressedButton;
    pressedButton = kNoneValue;
    Rect r = kButtonRects[button];
    plat::drawEdge(contentDC.bitmap, r, plat::EdgeRaised, plat::BorderRect);
    present(false);
    // The action runs only when the mouse is released over the button that was pressed.
    if (buttonAt(screenToContent(x, y)) != button)
        return kMouseHandled;
    UnitData* person = shownPerson();
    if (!person)
        return kMouseHandled;
    switch (button) {
    case kHire:
        if (hireEnabled)
            mercenaryWnd.open(person, Point{x, y});
        break;
    case kDismiss: {
        disposeId = person->id;
        std::string question = person->troopMembers.empty() ? "" : "部隊のメンバーも全て解雇されます。\n";
        question += person->getName() + "を解雇しますか？";
        // The dismissal waits for the answer to the "dispose" dialog; disposeId holds the person
        // until dismissPerson reads it.
        worldUiHost().showDialog(*this, question, "dispose", 2, 50, nullptr);
        break;
    }
    case kClassChange:
        classChgWnd.open(*person, Point{x, y});
        break;
    default:
        // The train button trains one level on a left press and five on a right press.
        trainUnit(pressLeft ? 1 : 5);
        break;
    }
    return kMouseHandled;
}

int32_t StatusWnd::itemAt(const Point& p) const {
    // Buttons are checked first, then the hand range, class and name rectangles, then the skill
    // icons offset by kFirstIconItem.
    const int32_t button = buttonAt(p);
    if (button != kNoneValue)
        return button;
    if (pointInRect(kHandRangeRect, p))
        return kHandRangeItem;
    if (pointInRect(kClassRect, p))
        return kClassItem;
    if (pointInRect(kNameRect, p))
        return kNameItem;
    for (int32_t i = 0; i < skillCount; ++i)
        if (pointInRect(skillRects[i], p))
            return kFirstIconItem + i;
    return kNoneValue;
}

int32_t StatusWnd::onHover(int32_t x, int32_t y) {
    const int32_t item = itemAt(screenToContent(x, y));
    if (item == kNoneValue) {
        // The empty-area help is shown only when the mouse first enters an empty area.
        if (hoverKey == kEmptyArea)
            return kMouseIgnored;
        hoverKey = kEmptyArea;
        showHelp("ウィンドウ内を右クリックするとウィンドウを閉じます。");
        worldUiHost().closeDetail(true);
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        return kMouseHandled;
    }
    // A repeat hover of the same item changes nothing.
    if (item == hoverKey)
        return kMouseHandled;
    hoverKey = item;
    hoverItem(item);
    return kMouseHandled;
}

void StatusWnd::hoverItem(int32_t item) {
    UnitData* person = shownPerson();
    if (!person)
        return;
    GameData& shown = *shownData_;
    switch (item) {
    case kHire:
        // Help and flash appear only for enabled buttons, except class change, which is always
        // active.
        if (hireEnabled) {
            showHelp("傭兵を雇用します");
            flashRect(kButtonRects[item], true, false);
        }
        return;
    case kDismiss:
        if (dismissEnabled) {
            showHelp("ユニットを解雇します");
            flashRect(kButtonRects[item], true, false);
        }
        return;
    case kClassChange:
        showHelp("転職します");
        flashRect(kButtonRects[item], true, false);
        return;
    case kTrain: {
        std::string help = "現在の訓練限界レベルは " + std::to_string(CharaWnd::trainingLimit(shown)) +
                           " です（プレイヤーのレベルに依存）$" + "１レベル上昇の必要金額は " +
                           std::to_string(person->getValue("t_price").number) + " です。";
        help += trainEnabled ? "$$左クリックで１レベル、右クリックで５レベル上がります。"
                             : "$$このユニットは現在訓練出来ません。";
        showHelp(help);
        flashRect(kButtonRects[item], true, false);
        return;
    }
    case kHandRangeItem:
        showHelp("白兵戦武器が届く範囲のドット数です");
        flashRect(kHandRangeRect, true, true);
        return;
    case kClassItem: {
        std::string help = shown.getStructValue("class", person->className, "name").text;
        const std::string family = shown.getStructValue("class", person->className, "fkey").text;
        const std::string familyName = shown.getStructValue("class", family, "name").text;
        // The class family name is appended only when it has a name.
        help += familyName.empty() ? "\n" : "　（" + familyName + "系）\n";
        // The learn lines come from the class list here and from the unit list for the name item.
        help += learnLines(shown, shown.getStructList("class", person->className, "learn", 0));
        showHelp(help);
        worldUiHost().openDetail(*person, false);
        flashRect(kClassRect, true, false);
        return;
    }
    case kNameItem:
        showHelp(person->getName() + "\n" +
                 learnLines(shown, shown.getScenarioStructList("unit", person->unitName, "learn")));
        worldUiHost().openDetail(*person, true);
        flashRect(kNameRect, true, false);
        return;
    default:
        break;
    }
    const int32_t icon = item - kFirstIconItem;
    // Items past the recorded icons do nothing.
    if (icon < 0 || icon >= skillCount)
        return;
    worldUiHost().showSkillHelp(skillNames[icon], person);
    flashRect(skillRects[icon], true, true);
}

void StatusWnd::clearHover() {
    // Resetting hoverKey lets the next hover show its help again.
    hoverKey = kNoneValue;
    worldUiHost().closeHelp(false);
    worldUiHost().closeDetail(true);
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
}

int32_t StatusWnd::onLeave() {
    if (hoverKey != kNoneValue)
        clearHover();
    return kMouseIgnored;
}

int32_t TempStatusWnd::onHover(int32_t, int32_t) {
    // The hover copy ignores every hover, so it never shows help or flashes.
    return kMouseIgnored;
}

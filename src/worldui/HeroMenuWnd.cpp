/*
 * Shows the played person's status panel (or the watched hero's, when watching play) at the bottom
 * of the screen and runs its seven command buttons. shownPerson resolves the person by id again
 * whenever GameData's recordGeneration changes. describe turns the game data into a Status value.
 * paintIfChanged redraws the content bitmap only when that value differs from the one kept in
 * drawn. Presses and releases go through BoxButtons over the buttons array into runCommand, which
 * opens another window or asks, refuses or notifies through the world UI host. roamAway and
 * raiseBanner carry out the roam and raise actions.
 */
#include "worldui/HeroMenuWnd.h"

#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/Picture.h"
#include "engine/ui/BoxButtons.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "world/Spot.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMemberWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kHeroMenuWndWhite = 0xFFFFFF;
constexpr uint32_t kHeroMenuWndLabelColour = 0x00FFFF;
constexpr uint32_t kGovernorColour = 0xFFC880;
constexpr uint32_t kPrecedenceColour = 0xFFFF00;
constexpr uint32_t kQuotaColour = 0xFFC800;
constexpr int32_t kHeroMenuWndFadeSteps = 8;
// Pixels added on every side of a spot's rectangle before moveAwayFromSpot tests it for overlap
// with the panel.
constexpr int32_t kSpotMargin = 32;

// Content-area rectangles given as left, top, right, bottom. kPrecedenceRect is shared by the
// precedence text, drawn left-aligned, and the quota text, drawn right-aligned.
const Rect kNameRect{24, 4, 230, 32};
const Rect kFlagRect{4, 40, 36, 72};
const Rect kPowerRect{8, 40, 136, 72};
const Rect kRankRect{8, 72, 130, 92};
const Rect kMoneyRect{8, 98, 130, 118};
const Rect kFaceRect{144, 32, 240, 128};
const Rect kPrecedenceRect{8, 130, 240, 160};
const Rect kLowerRect{0, 160, 250, 226};
const Rect kRetainerRect{16, 168, 234, 218};

constexpr const char* kGovernorSuffix = " （太守）";
constexpr const char* kActed = "すでに行動済みです";

// The overlap test is strict, so rectangles that only touch don't count. For example, {0,0,10,10}
// and {10,0,20,10} give 10 < 10, which is false.
bool intersects(const Rect& a, const Rect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Builds the shared fonts for the listed heights in the given order and returns whatever font
// selectFittingFont leaves in the DC for that text and width. paint checks the result for null
// before measuring with it.
const plat::Font* fittingFont(std::string_view text, int32_t width, std::initializer_list<int32_t> heights) {
    TextDC dc;
    std::vector<const plat::Font*> fonts;
    for (int32_t h : heights)
        fonts.push_back(sharedFont(h, false));
    selectFittingFont(dc, text, width, fonts);
    return dc.font;
}

} // namespace

// Four buttons run along the top row from left to right. The bottom row runs from right to left,
// starting at x 184, so the last index sits at the lower left. The indices follow the order of the
// caption and help tables.
const Rect HeroMenuWnd::kButtonRects[kButtonCount] = {
    {4, 164, 64, 194},   {64, 164, 124, 194},  {124, 164, 184, 194}, {184, 164, 244, 194},
    {184, 194, 244, 226}, {124, 194, 184, 226}, {4, 194, 64, 226},
};

HeroMenuWnd::~HeroMenuWnd() = default;

void HeroMenuWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void HeroMenuWnd::openMembers(const Point& at) {
    heroMemberWnd.open(at);
}

void HeroMenuWnd::openHiring(UnitData& employer, const Point& at) {
    mercenaryWnd.open(&employer, at);
}

void HeroMenuWnd::openTools(const Point& at) {
    worldUiHost().openTools(at);
}

void HeroMenuWnd::openDungeon(const SpotData& spot, std::string_view tag) {
    dungeonWnd.open(spot.id, tag);
}

// drawn is cleared so that the first paintIfChanged after setup always paints.
void HeroMenuWnd::setup() {
    name = "heromenu";
    wearSkin(0, 216);
    hasCloseBox = false;
    movable = true;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
    drawn.reset();
}

// The buttons are copied fresh from kButtonRects each time. The explore button becomes an empty
// rectangle unless the scenario's "dungeon" value is "on". A zero-width rectangle hides a button
// from paint and makes describe receive exploreButton false.
void HeroMenuWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressed = hovered = kNoneValue;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = kHeroMenuWndWhite;
    std::copy(std::begin(kButtonRects), std::end(kButtonRects), buttons.begin());
    GameData& shown = data();
    if (shown.getStructValue("scenario", shown.scenarioName, "dungeon").text != "on")
        buttons[kExplore] = Rect{};
    drawn.reset();
}

// Caches the pointer together with the id and the record generation it was valid for. A null
// person empties the id, so shownPerson then returns null.
void HeroMenuWnd::setPerson(UnitData* person) {
    person_ = person;
    personId = person ? person->id : std::string();
    generation_ = data().recordGeneration;
}

// The person is looked up by id again only when recordGeneration has moved on since caching. If
// the person is no longer found, the id is dropped, so every later call returns null without a
// lookup, and refresh then closes the window.
UnitData* HeroMenuWnd::shownPerson() {
    if (personId.empty())
        return nullptr;
    GameData& shown = data();
    if (shown.recordGeneration != generation_) {
        person_ = shown.findPerson(personId);
        generation_ = shown.recordGeneration;
        if (!person_)
            personId.clear();
    }
    return person_;
}

// Watching play means there is neither a player power nor a player person, while a hero person
// still exists.
bool HeroMenuWnd::isWatching(GameData& data) {
    return !data.playerPower && !data.playerPerson && data.getHeroPerson();
}

// A retainer shows its leader's name followed by a suffix; the name is empty when there is no
// gameData or no leader. Masters get their own text. Ranks 0 to 3 map to four titles, and any
// other rank gives an empty string.
std::string HeroMenuWnd::rankText(const UnitData& person) {
    if (person.isUniqueMember) {
        const UnitData* leader = person.gameData ? person.getLeader() : nullptr;
        return (leader ? leader->getName() : std::string()) + "の陪臣";
    }
    if (person.isMaster)
        return "マスター";
    switch (person.rank) {
    case 0:
        return "一般";
    case 1:
        return "上士";
    case 2:
        return "重臣";
    case 3:
        return "宿将";
    default:
        return std::string();
    }
}

// Status holds everything paint draws, so comparing two Status values decides whether a repaint is
// needed. A non-empty locationSpot means the person is roaming; then power stays null and no rank
// quotas are computed. For a person at position 3 of 12, the precedence text reads "序列 3/12位". The
// quota text is built only below rank 3 and never for masters.
HeroMenuWnd::Status HeroMenuWnd::describe(GameData& data, UnitData& person, bool watching, bool exploreButton) {
    Status s;
    s.name = person.getName();
    s.governor = person.isGovernor;
    s.face = person.getValue("face").text;
    s.roaming = !person.locationSpot.empty();
    s.money = person.money;
    s.watching = watching;
    s.exploreButton = exploreButton;
    const PowerData* power = s.roaming ? nullptr : person.getPower();
    if (s.roaming) {
        s.rankText = "浪人";
    } else {
        const RankStanding standing = power->computeRankQuotas(&person);
        s.retainer = person.isUniqueMember;
        s.rankText = rankText(person);
        if (!person.isMaster) {
            s.precedence = "序列 " + std::to_string(standing.position) + "/" + std::to_string(standing.count) + "位";
            if (person.rank < 3)
                s.quota = "重臣" + std::to_string(standing.executiveQuota) + "位、上士" +
                          std::to_string(standing.seniorQuota) + "位以上";
        }
    }
    // A person whose power is the neutral power also counts as wandering, so the power name and
    // flag stay empty.
    s.wandering = s.roaming || power == &data.neutralPower;
    if (!s.wandering) {
        s.powerName = power->getName();
        s.flagImage = power->flagImage;
    }
    if (watching) {
        std::string names;
        // Only troop members that are still found, are master-or-talent and are unique members are
        // listed, joined with ", ". If none qualify, retainers stays empty.
        for (const std::string& id : person.troopMembers) {
            const UnitData* member = data.findPerson(id);
            if (!member || !member->isMasterOrTalent() || !member->isUniqueMember)
                continue;
            names += (names.empty() ? "" : ", ") + member->getName();
        }
        if (!names.empty())
            s.retainers = "陪臣：" + names;
    }
    return s;
}

// An index outside 0..kButtonCount-1 gives an empty caption. The roam button shows a different
// caption while the person is roaming.
std::string HeroMenuWnd::caption(int32_t button, bool roaming) {
    static const char* const kCaptions[kButtonCount] = {"行動終了", "状態", "放浪", "陪臣雇用",
                                                        "機能",     "静観", "探索"};
    if (button < 0 || button >= kButtonCount)
        return std::string();
    if (button == kRoam && roaming)
        return "旗上げ";
    return kCaptions[button];
}

std::string HeroMenuWnd::helpText(int32_t button, bool roaming) {
    static const char* const kHelps[kButtonCount] = {
        "ターンを終了します",         "自部隊の情報を表示します", "所属陣営を離れて放浪します",
        "陪臣を雇用します",           "機能ウィンドウを表示します", "完全委任して静観します",
        "この地を探索します"};
    if (button < 0 || button >= kButtonCount)
        return std::string();
    if (button == kRoam && roaming)
        return "中立領地で独立勢力を興します";
    return kHelps[button];
}

// This text is shown while the pointer is over the panel but not over any button. Roaming people
// get only the move hint.
std::string HeroMenuWnd::panelHelp(bool roaming) {
    if (roaming)
        return "※領地を右クリックするとそこまで移動します。";
    return "※「上士」以上は陪臣の雇用が出来ます。\n"
           "※「上士」以上は自由に移動できます。移動先領地を右ｸﾘｯｸしてください。\n"
           "※「重臣」以上は所属勢力の部隊移動を自由に行えます。\n"
           "　（ただし自分より高位な者が太守である領地では不可能です）\n"
           "※太守は独自に出陣できます。敵領地を右クリックしてください。";
}

// skinAlpha is copied into the Status, so a change in transparency alone also forces a repaint.
// Returns true only when it painted. Returns false when there is no person, in which case nothing
// is drawn.
bool HeroMenuWnd::paintIfChanged() {
    UnitData* person = shownPerson();
    if (!person)
        return false;
    GameData& shown = data();
    Status status = describe(shown, *person, isWatching(shown), rectWidth(buttons[kExplore]) > 0);
    status.skinAlpha = skinAlpha;
    if (drawn && *drawn == status)
        return false;
    paint(status);
    drawn = std::move(status);
    return true;
}

// With present set, it does nothing while the window is closed, and it presents only when a paint
// actually happened.
void HeroMenuWnd::drawStatus(bool present) {
    if (present && !isOpen(false))
        return;
    if (paintIfChanged() && present)
        this->present(true);
}

// The whole content area is first filled with the text key colour, because every paint redraws all
// parts. While watching, the retainer list takes the place of the buttons.
void HeroMenuWnd::paint(const Status& s) {
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, Rect{0, 0, dst.width(), dst.height()}, plat::kTextKeyColour);
    contentText.bitmap = &dst;
    contentText.font = sharedFont(12, false);
    contentText.textColour = kHeroMenuWndWhite;

    if (s.watching) {
        if (!s.retainers.empty()) {
            TextDC text{&dst, sharedFont(14, false), kHeroMenuWndWhite};
            drawText(text, s.retainers, kRetainerRect, 16, false);
        }
    } else {
        for (int32_t i = 0; i < kButtonCount; ++i)
            if (rectWidth(buttons[i]) > 0)
                drawButton(buttons[i], contentText, caption(i, s.roaming));
    }

    const std::string suffix = s.governor ? kGovernorSuffix : "";
    // The font is chosen on the name plus the suffix, so that both fit together within 206 pixels.
    const plat::Font* nameFont = fittingFont(s.name + suffix, 206, {16, 14, 12});
    drawLine(dst, nameFont, s.name, kNameRect, kHeroMenuWndWhite, LineAlign::Left, true);
    if (!suffix.empty() && nameFont) {
        Rect after = kNameRect;
        // The suffix starts right after the measured name. For example, a name measuring 150
        // pixels puts the suffix at left 24 + 150 = 174. The suffix is skipped when no room is
        // left.
        after.left = saturateInt32(int64_t(after.left) + nameFont->measure(s.name));
        if (after.left < after.right)
            drawLine(dst, nameFont, suffix, after, kGovernorColour, LineAlign::Left, true);
    }

    // Falls back to "Face.png" when the face is empty or its bitmap can't be loaded.
    const plat::Bitmap* face = s.face.empty() ? nullptr : getFaceBitmap(s.face);
    if (!face)
        face = getFaceBitmap("Face.png");
    if (face)
        blitFaceCentred(*face, worldUiHost().faceColourKey(), contentDC, false, kFaceRect);
    Rect faceEdge = kFaceRect;
    plat::drawEdge(dst, faceEdge, plat::EdgeEtched, plat::BorderRect);

    const plat::Font* font14 = sharedFont(14, false);
    drawLine(dst, font14, "身分", kRankRect, kHeroMenuWndLabelColour, LineAlign::Left, true);
    drawLine(dst, font14, "所持金", kMoneyRect, kHeroMenuWndLabelColour, LineAlign::Left, true);
    // A retainer's rank text includes the leader's name and can be long, so it alone gets a
    // shrinking font.
    const plat::Font* rankFont = s.retainer ? fittingFont(s.rankText, 122, {14, 12, 10}) : font14;
    drawLine(dst, rankFont, s.rankText, kRankRect, kHeroMenuWndWhite, LineAlign::Right, true);
    if (!s.precedence.empty())
        drawLine(dst, font14, s.precedence, kPrecedenceRect, kPrecedenceColour, LineAlign::Left, true);
    if (!s.quota.empty())
        drawLine(dst, sharedFont(12, false), s.quota, kPrecedenceRect, kQuotaColour, LineAlign::Right, true);
    drawLine(dst, font14, std::to_string(s.money), kMoneyRect, kHeroMenuWndWhite, LineAlign::Right, true);

    if (s.wandering) {
        drawLine(dst, sharedFont(16, false), "放浪中", kPowerRect, kHeroMenuWndWhite, LineAlign::Centre, true);
    } else {
        // Only the first bitmap of the flag pair is drawn, using its top-left 32×32 area.
        if (!s.flagImage.empty())
            if (const auto* halves = getFlagBitmaps(s.flagImage); halves && halves->first)
                plat::colourKeyBlit(dst, kFlagRect, *halves->first, Rect{0, 0, 32, 32},
                                    colorRefToRgb(atlasColourKey));
        drawLine(dst, fittingFont(s.powerName, 104, {14, 12, 10}), s.powerName, kPowerRect, kHeroMenuWndWhite,
                 LineAlign::Right, true);
    }
    traceHeadless("heromenu", s.name + suffix + " " + (s.wandering ? std::string("放浪中") : s.powerName) + " " +
                                  s.rankText + (s.precedence.empty() ? "" : " " + s.precedence) + " " +
                                  std::to_string(s.money) + (s.watching ? " " + s.retainers : std::string()));
}

// If no person resolves, the window closes instead of drawing. For an 800×600 screen and a 250×226
// window, the panel is placed at {550,374,800,600}. While the window is animating, finalRect is
// moved instead of rect, so the fade ends in the right place.
void HeroMenuWnd::refresh() {
    if (!shownPerson()) {
        close(true);
        return;
    }
    const bool watching = isWatching(data());
    skinAlpha = watching ? kWatchingAlpha : configuredSkinAlpha;
    const bool changed = paintIfChanged();

    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int64_t left = int64_t(screenWidth) - w, top = int64_t(screenHeight) - h;
    const Rect placed{saturateInt32(left), saturateInt32(top), saturateInt32(left + w), saturateInt32(top + h)};
    if (isAnimating())
        finalRect = placed;
    else
        rect = placed;

    if (isOpen(true)) {
        // Watching play refreshes every frame: an unchanged panel is left as it is shown.
        if (changed)
            present(true);
        return;
    }
    // Watching play opens without a fade plan. Other play grows the window out of an anchor point.
    if (watching) {
        FadeWnd::open(nullptr);
        return;
    }
    // Continuing the 800×600 example: x = 125 - 400 + 550 = 275 and y = 374 + 113 = 487.
    const Point anchor{saturateInt32(w / 2 - screenWidth / 2 + int64_t(rect.left)),
                       saturateInt32(int64_t(rect.top) + h / 2)};
    const FadeSpec plan = makeFadeSpec(*this, 0, true, anchor, std::nullopt, kHeroMenuWndFadeSteps, kHeroMenuWndFadeSteps);
    FadeWnd::open(&plan);
}

// The left edge stays where it is when there is no overlap. Otherwise the panel jumps to the far
// side of the screen. For example, a resting rect spanning 550..800 has centre 675, which is not
// below 400, so it moves to left 0.
int32_t HeroMenuWnd::awayLeft(const Rect& resting, const Rect& object, int32_t windowWidth) {
    if (!intersects(resting, object))
        return resting.left;
    const int64_t centre = (int64_t(resting.left) + resting.right) / 2;
    if (centre < screenWidth / 2)
        return saturateInt32(int64_t(screenWidth) - windowWidth);
    return 0;
}

// Spot coordinates are turned into screen coordinates by subtracting the scroll target, or else
// the game window's origin, and are then grown by kSpotMargin. Only the horizontal position
// changes; the panel stays aligned to the bottom.
void HeroMenuWnd::moveAwayFromSpot(const Spot* object) {
    if (!object || !isOpen(false))
        return;
    int64_t originX = 0, originY = 0;
    if (const std::optional<Point> target = worldUiHost().scrollTarget(*this)) {
        originX = target->x;
        originY = target->y;
    } else if (gameWindow) {
        originX = gameWindow->rect().left;
        originY = gameWindow->rect().top;
    }
    const Rect onScreen{saturateInt32(object->left - originX - kSpotMargin),
                        saturateInt32(object->top - originY - kSpotMargin),
                        saturateInt32(object->right - originX + kSpotMargin),
                        saturateInt32(object->bottom - originY + kSpotMargin)};
    const Rect resting = restingRect();
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int32_t left = awayLeft(resting, onScreen, static_cast<int32_t>(w));
    const int32_t top = saturateInt32(int64_t(screenHeight) - h);
    const Rect placed{left, top, saturateInt32(left + w), saturateInt32(top + h)};
    if (isAnimating())
        finalRect = placed;
    else
        rect = placed;
}

// Wraps the live buttons array on each call, so any button emptied by reset is seen at once.
BoxButtons HeroMenuWnd::boxes() {
    return BoxButtons(*this, kButtonCount, [this](int32_t i) { return buttons[size_t(i)]; });
}

// A right press is swallowed without starting a press.
int32_t HeroMenuWnd::onPress(bool left, int32_t x, int32_t y) {
    if (!left)
        return kMouseHandled;
    return boxes().press(pressed, x, y);
}

// Only a release that follows a press in this window counts. runCommand gets the release point to
// anchor any window it opens.
int32_t HeroMenuWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t i = boxes().release(pressed, x, y);
    if (i != kNoneValue)
        runCommand(i, Point{x, y});
    return kMouseHandled;
}

void HeroMenuWnd::ask(std::string_view question, std::string_view tag) {
    worldUiHost().showDialog(*this, question, tag, 2, 50, nullptr);
}

void HeroMenuWnd::refuse(std::string_view text) {
    worldUiHost().showError(*this, text);
}

void HeroMenuWnd::notice(std::string_view text, int32_t frames, const char* sound) {
    worldUiHost().showDialog(*this, text, "", 1, frames, sound);
}

// Tools is the only command allowed while watching. Every other command needs a resolved person.
void HeroMenuWnd::runCommand(int32_t button, const Point& at) {
    GameData& shown = data();
    // Watching play draws no buttons: the others would end a computer power's phase, send the
    // watched person roaming or forget the hero.
    if (isWatching(shown) && button != kTools)
        return;
    if (button == kTools) {
        openTools(at);
        return;
    }
    UnitData* p = shownPerson();
    if (!p)
        return;
    const bool roaming = !p->locationSpot.empty();
    switch (button) {
    case kTurnEnd:
        ask("プレイヤーのターンを終了します", "turnend");
        return;
    case kTroop:
        openMembers(at);
        return;
    case kRoam: {
        // A person who has already acted can neither roam nor raise a banner.
        if (p->hasActedThisTurn()) {
            refuse(kActed);
            return;
        }
        // Not yet roaming: leaving is confirmed first. Retainers are asked about their leader,
        // everyone else about their power.
        if (!roaming) {
            if (p->isUniqueMember)
                ask("今のリーダーの元を離れて野に下りますか？", "roam_hero");
            else
                ask(p->getPower()->getName() + "の陣営を離れて野に下りますか？", "roam_hero");
            return;
        }
        const SpotData* spot = p->getSpot();
        const PowerData* owner = spot ? spot->getPower() : nullptr;
        // A banner may be raised only where the spot lacks an "on" no_raise value and its owner is
        // either the neutral power or has free_raise set to "on".
        if (spot && spot->getValue("no_raise").text != "on" &&
            (owner == &shown.neutralPower || owner->getValue("free_raise").text == "on"))
            ask("この地で旗上げしますか？", "raise_hero");
        else
            refuse("この領地では旗上げできません\n（中立領地のみ可）");
        return;
    }
    case kHire: {
        const SpotData* spot = p->getSpot();
        // Hiring needs a master or rank 1 or higher, on a spot owned by a non-neutral power.
        if ((p->isMaster || p->rank >= 1) && spot && spot->getPower() != &shown.neutralPower)
            openHiring(*p, at);
        else
            refuse("陪臣雇用は「上士」以上の身分でのみ可能です");
        return;
    }
    case kWatch:
        ask("静観して" + p->getName() + "の今後を見守りますか？\n" + p->getName() + "がクリアするとエンディングが見れます",
            "all_auto");
        return;
    case kExplore: {
        // The party is the played person's: a menu left showing another person explores nothing.
        if (!shown.playerPerson) {
            notice(DungeonWnd::kNoExplorerText, 200, nullptr);
            return;
        }
        if (p->hasActedThisTurn()) {
            refuse(kActed);
            return;
        }
        const SpotData* spot = p->getSpot();
        if (!spot)
            return;
        const std::string tag = spot->getValue("dungeon").text;
        if (tag.empty()) {
            notice(spot->getName() + "に探索箇所はありません", 250, nullptr);
            return;
        }
        // A non-zero "@dun_disable_" variable for this spot id blocks exploring even when a
        // dungeon tag is set.
        if (shown.getVariable("@dun_disable_" + spot->id).value != 0) {
            notice(spot->getName() + "に探索舞台はありません", 200, nullptr);
            return;
        }
        openDungeon(*spot, tag);
        return;
    }
    default:
        return;
    }
}

// Acts only for a person standing on a spot, not for one already roaming. The person leaves the
// leader's troop, unless the person is the leader. The person and each troop member are removed
// from the spot's members, and only troop ids that still resolve are kept.
void HeroMenuWnd::roamAway() {
    UnitData* p = shownPerson();
    if (!p || !p->locationSpot.empty())
        return;
    SpotData* spot = p->getSpot();
    if (!spot)
        return;
    GameData& shown = data();
    PowerData* owner = spot->getPower();
    const bool wasRetainer = p->isUniqueMember;
    if (!p->isLeader) {
        if (UnitData* leader = p->getLeader())
            std::erase(leader->troopMembers, p->id);
    }
    spot->members.erase(p->id);
    std::vector<std::string> kept;
    for (const std::string& id : p->troopMembers) {
        spot->members.erase(id);
        if (shown.findPerson(id))
            kept.push_back(id);
    }
    p->troopMembers = std::move(kept);
    shown.addRoamer(*p, spot->id);
    // The old owner records a leave turn, except when a retainer leaves the neutral power.
    if (!(wasRetainer && owner == &shown.neutralPower))
        owner->leaveTurn = shown.currentTurn();
    // The troop is marked as having acted before the windows close and the notice shows.
    p->markTroopActed();
    worldUiHost().closeWorldWindows(*this);
    notice(p->getName() + "は放浪しました", 500, "decide3");
}

// The person is made a leader and the troop is marked as acted before the banner battle starts.
void HeroMenuWnd::raiseBanner() {
    UnitData* p = shownPerson();
    if (!p)
        return;
    p->isLeader = true;
    p->markTroopActed();
    worldUiHost().startBannerBattle(*this, *p);
}

// pressed is cleared, so a release arriving after closing returns kMouseIgnored.
int32_t HeroMenuWnd::close(bool animate) {
    pressed = kNoneValue;
    return FadeWnd::close(animate);
}

// Help text and the flash are updated only when the hovered button changes. Hovering the panel
// outside any button hides the flash mark and shows the panel help once.
int32_t HeroMenuWnd::onHover(int32_t x, int32_t y) {
    UnitData* p = shownPerson();
    const bool roaming = p && !p->locationSpot.empty();
    const int32_t i = boxes().at(x, y);
    if (i != kNoneValue) {
        if (i == hovered)
            return kMouseIgnored;
        hovered = i;
        showHelp(helpText(i, roaming));
        flashRect(buttons[i], true, false);
        return kMouseHandled;
    }
    if (hovered == kPanelHovered)
        return kMouseIgnored;
    hovered = kPanelHovered;
    showHelp(panelHelp(roaming));
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseHandled;
}

// The help window and flash mark are cleared only if something was hovered. The call always
// returns kMouseIgnored.
int32_t HeroMenuWnd::onLeave() {
    if (hovered != kNoneValue) {
        worldUiHost().closeHelp(true);
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        hovered = kNoneValue;
    }
    return kMouseIgnored;
}

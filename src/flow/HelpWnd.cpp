/*
 * Runs the game's single help window in two modes: a text block measured and drawn to fit, or a
 * fixed-width spot summary showing the owner, the player's relation to it, the roamer count, the
 * spot's values and rows of troop pictures. Both modes redraw the content bitmap first and then
 * pass through showAtCorner, which keeps the window's size and moves it to the left edge.
 * showingSummary_ and summaryKeepOut_ link the show calls to keepSummaryClearOf, so a summary
 * drops to the bottom while the registered window is open, and a later registration can move a
 * summary that is already showing. Hovering fades the skin and leaving restores it, and both
 * report the pointer as ignored.
 */
#include "flow/HelpWnd.h"

#include "flow/GameManager.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/Picture.h"
#include "base/Utility.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/GameEvent.h"
#include "base/HeadlessTrace.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Session.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Skin alpha while the pointer is over the window; onLeave restores the configured alpha only
// while the skin still has this value.
constexpr int32_t kHoverAlpha = 64;
// Width of one picture slot in a summary row. kRowPictures caps a row at eight pictures, the
// leader included, so a full row ends at 8 + 8 × 32 = 264 pixels, inside the 300-pixel summary
// width.
constexpr int32_t kSlot = 32;
constexpr int32_t kRowPictures = 8;

// Clamps the 64-bit width into 0..INT32_MAX, so an inverted rectangle gives 0 instead of a
// negative size.
int32_t rectWidth32(const Rect& r) {
    return static_cast<int32_t>(std::clamp<int64_t>(rectWidth(r), 0, INT32_MAX));
}

int32_t rectHeight32(const Rect& r) {
    return static_cast<int32_t>(std::clamp<int64_t>(rectHeight(r), 0, INT32_MAX));
}

// Packs three 8-bit channels as 0xRRGGBB; for example rgb(128, 255, 128) is 0x80FF80. Callers here
// pass values from 0 to 255.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

} // namespace

void HelpWnd::setup() {
    name = "help";
    wearSkin(1, 232);
    hasCloseBox = false;
    movable = false;
    layout(kMaxSide, kMaxSide, kMaxSide, kMaxSide, 0, true);
    // Two text lines of the summary: the first spans y 8..24 and the second y 24..48.
    // drawSpotSummary starts the picture rows at y 48, just below them.
    summaryLine1 = Rect{8, 8, 300, 24};
    summaryLine2 = Rect{8, 24, 300, 48};
}

void HelpWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // Clears the summary state, so a keep-out window registered in an earlier stage is no longer
    // consulted.
    showingSummary_ = false;
    summaryKeepOut_ = nullptr;
    layer = 20;
}

// Keeps the current size and moves the window to x 0. The top is 0, or screenHeight − h floored at
// 0; for example, a 600-pixel screen and a 120-pixel window give top 480. A window that is already
// open is only brought to the front, not opened again.
void HelpWnd::showAtCorner(bool low) {
    const int32_t w = rectWidth32(rect), h = rectHeight32(rect);
    const int32_t top = low ? std::max(0, screenHeight - h) : 0;
    rect = Rect{0, top, w, top + h};
    if (isOpen(false)) {
        present(true);
        return;
    }
    open(nullptr);
}

bool HelpWnd::summaryLow() const {
    // Low only while a keep-out window is registered and isOpen(true) holds for it.
    return summaryKeepOut_ && summaryKeepOut_->isOpen(true);
}

// Stores only a pointer and does not own the window, so the window must outlive its registration.
// Only a summary that is both showing and open is moved at once.
void HelpWnd::keepSummaryClearOf(const FrameWnd& window) {
    summaryKeepOut_ = &window;
    if (showingSummary_ && isOpen(false))
        showAtCorner(summaryLow());
}

void HelpWnd::showText(std::string_view text) {
    // An empty text closes the window and leaves the current content and layer untouched.
    if (text.empty()) {
        close(false);
        return;
    }
    layoutText(text);
    traceHeadless("help", text);
    showingSummary_ = false;
    // Plain text always goes to the top-left corner, whatever window is registered to keep clear
    // of.
    showAtCorner();
    // Layer 20 in game mode 2, otherwise −1.
    layer = gameManager.gameEvent.gameMode == 2 ? 20 : -1;
}

void HelpWnd::layoutText(std::string_view text) {
    contentText.font = sharedFont(14, false);
    contentText.textColour = 0xFFFFFF;
    contentText.bitmap = &contentDC.bitmap;
    // Measures with a width limit of kMaxSide − 20 = 460 and 18-pixel lines, then adds an 8-pixel
    // margin on each side and clamps to 16..480. For example, a 200×36 measure gives a 216×52
    // window, and the text is drawn in the rectangle inset by 8.
    const Rect size = measureText(contentText, text, kMaxSide - 20, 18);
    const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(rectWidth(size) + 16, 16, kMaxSide));
    const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(rectHeight(size) + 16, 16, kMaxSide));
    resize(w, w, h, h);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    contentText.bitmap = &contentDC.bitmap;
    drawText(contentText, text, Rect{8, 8, w - 8, h - 8}, 18, false);
}

void HelpWnd::showDataHelp(std::string_view skillName, const UnitData* person) {
    // An unknown skill, or a skill with no help for this person, reaches showText as an empty text
    // and closes the window. The layer is forced to 20 after showText in every game mode.
    const SkillData* skill = gameManager.gameData.getSkill(skillName);
    const char* help = skill ? skill->getHelpText(person) : nullptr;
    showText(help ? std::string_view(help) : std::string_view());
    layer = 20;
}

void HelpWnd::showSpotSummary(const SpotData& spot) {
    drawSpotSummary(spot);
    // A tall summary at the top would cover the title of the persons list beside a power's window.
    showingSummary_ = true;
    showAtCorner(summaryLow());
    layer = 20;
}

int32_t HelpWnd::summaryRowHeight(int32_t leaders) {
    // The 180-pixel budget is split among the leaders and capped at 24. For example, 3 leaders
    // give 60, capped to 24; 10 give 18; 0 counts as one and gives 24. Above 180 leaders the
    // result is 0.
    return std::min(180 / std::max(leaders, 1), 24);
}

int32_t HelpWnd::summaryHeight(int32_t leaders) {
    // All leaders times the row height, plus 48 for the two text lines, computed in 64 bits and
    // capped at 480. For example, 10 leaders give 10 × 18 + 48 = 228, and 0 leaders give 72.
    const int64_t h = int64_t(std::max(leaders, 1)) * summaryRowHeight(leaders) + 48;
    return static_cast<int32_t>(std::min<int64_t>(h, kMaxSide));
}

void HelpWnd::drawSpotSummary(const SpotData& spot) {
    GameData& data = gameManager.gameData;
    std::vector<UnitData*> leaders = spot.getLeaders(false, true);
    const int32_t n = static_cast<int32_t>(leaders.size());
    const int32_t rowHeight = summaryRowHeight(n);
    const int32_t height = summaryHeight(n);
    resize(kSummaryWidth, kSummaryWidth, height, height);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    plat::Bitmap& dst = contentDC.bitmap;
    const plat::Font* font14 = sharedFont(14, false);
    const plat::Font* font12 = sharedFont(12, false);
    const auto lineY = [](const Rect& line, const plat::Font& font) {
        return line.top + (rectHeight32(line) - font.height()) / 2;
    };

    const PowerData* owner = spot.getPower();
    const std::string ownerName = owner ? owner->getName() : std::string();
    if (font14 && !ownerName.empty())
        font14->draw(dst, summaryLine1.left, lineY(summaryLine1, *font14), ownerName, 0xFFFFFF, summaryLine1);
    // If no player power is set, the power of the player's person is used instead.
    const PowerData* mine = data.playerPower;
    if (!mine && data.playerPerson)
        mine = data.playerPerson->getPower();
    if (font14 && owner && mine && !ownerName.empty() && !mine->getName().empty()) {
        // Allied while league turns remain with the owner. The relation word then gets the
        // alliance suffix and is drawn green, otherwise cyan, 16 pixels after the owner's name.
        const bool allied = data.getLeagueTurnsLeft(mine, owner) > 0;
        std::string relation = friendshipLevelName(data.getFriendship(mine, owner));
        if (allied)
            relation += "（同盟中）";
        const int32_t x = summaryLine1.left + font14->measure(ownerName) + 16;
        font14->draw(dst, x, lineY(summaryLine1, *font14), relation,
                     allied ? rgb(128, 255, 128) : rgb(0, 255, 255), summaryLine1);
    }
    const std::string spotName = spot.getName();
    // Roamers stand at a spot's id; the shown name may differ from it.
    const std::vector<UnitData*> roamers = data.getRoamers(&spot.id, true);
    if (font12 && !roamers.empty()) {
        const std::string text = std::to_string(roamers.size()) + "人が放浪中  ";
        // The roamer count is right-aligned on the first line. Its trailing spaces keep a gap from
        // the right edge.
        const int32_t x = summaryLine1.right - font12->measure(text);
        font12->draw(dst, x, lineY(summaryLine1, *font12), text, rgb(255, 200, 0), summaryLine1);
    }
    const std::string line2 = spotName + "    経済" + std::to_string(spot.gain) + "  城壁" +
                              std::to_string(spot.castle) + "  戦力" + std::to_string(spot.getTotalValue());
    TextDC dc{&dst, font14, kTextYellow};
    // Chooses between the 14- and 12-pixel fonts for a 292-pixel width and leaves the choice in
    // dc.font. If that is null, the second line is not drawn.
    selectFittingFont(dc, line2, 292, {font14, font12});
    if (dc.font)
        dc.font->draw(dst, summaryLine2.left, lineY(summaryLine2, *dc.font), line2, kTextYellow,
                      summaryLine2);

    // Reached when there are more than 180 leaders, for example 200 leaders give 180/200 = 0: the
    // text lines are kept and no picture rows are drawn.
    if (rowHeight <= 0)
        return;
    // Leaders of any power other than the player's are stable-sorted by rank, so equal ranks keep
    // getLeaders' order. The player's own leaders keep that order unsorted.
    if (owner != data.playerPower)
        std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareByRank);
    // Rows are limited to the spot capacity, with a negative capacity counting as 0. The window
    // height was computed from all leaders.
    const size_t rows = std::min<size_t>(leaders.size(), static_cast<size_t>(std::max(data.spotCapacity, 0)));
    const uint32_t key = colorRefToRgb(atlasColourKey);
    for (size_t r = 0; r < rows; ++r) {
        const int32_t top = 48 + static_cast<int32_t>(r) * rowHeight;
        // A row is the leader followed by the leader's troop members, skipping nulls and the
        // leader itself, until eight pictures are placed.
        std::vector<const UnitData*> row = {leaders[r]};
        for (const UnitData* member : leaders[r]->getTroop())
            if (member && member != leaders[r] && row.size() < kRowPictures)
                row.push_back(member);
        for (size_t i = 0; i < row.size(); ++i) {
            const plat::Bitmap* chip = getAtlasBitmap(row[i]->getImageName(false));
            // A missing or empty picture leaves its slot blank, and the pictures after it keep
            // their own slot positions.
            if (!chip || chip->empty())
                continue;
            const Rect slot{8 + static_cast<int32_t>(i) * kSlot, top, 8 + static_cast<int32_t>(i + 1) * kSlot,
                            top + rowHeight};
            // Larger pictures are cropped around their centre and smaller ones are centred in the
            // slot. For example, a 48×48 chip with row height 18 gives w 32, h 18, source offset
            // (8, 15).
            const int32_t w = std::min(chip->width(), kSlot), h = std::min(chip->height(), rowHeight);
            const int32_t x = slot.left + (kSlot - w) / 2, y = slot.top + (rowHeight - h) / 2;
            const int32_t sx = (chip->width() - w) / 2, sy = (chip->height() - h) / 2;
            plat::colourKeyBlit(dst, Rect{x, y, x + w, y + h}, *chip, Rect{sx, sy, sx + w, sy + h}, key);
        }
    }
}

int32_t HelpWnd::onHover(int32_t, int32_t) {
    // Fades only from the configured alpha, so repeated hover events do not present the window
    // again.
    if (skinAlpha == configuredSkinAlpha) {
        skinAlpha = kHoverAlpha;
        present(false);
    }
    return kMouseIgnored;
}

int32_t HelpWnd::onLeave() {
    if (skinAlpha == kHoverAlpha) {
        skinAlpha = configuredSkinAlpha;
        present(false);
    }
    return kMouseIgnored;
}

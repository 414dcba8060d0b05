/*
 * Runs the speech board beside a battle unit. show() clears the picture, picks the face side,
 * draws the wrapped text and the face, uploads the picture to the texture and adds the board to
 * the window at a sixteenth of its size. act() then advances displayCounter once per frame: 16
 * frames of growth, msgTime frames at full size, then 16 frames of shrinking (or fading, for a
 * dead unit) until hide() takes it off the window. hide() touches the window only while a board is
 * shown; makeIdle() never does.
 */
#include "battle/BattleMsgBoard.h"

#include "battle/BattleHost.h"
#include "battle/Unit.h"
#include "engine/Device.h"
#include "engine/GameMngBase.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/SharedFonts.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Font.h"

#include <algorithm>
#include <cmath>

namespace {

// A CP932 lead byte counts as two bytes only when a trail byte follows it, so stepping by this
// never runs past the text.
int32_t charLength(std::string_view text, size_t at) {
    // A lead byte that ends the text stands alone.
    return plat::isCp932Lead(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

const plat::Font* boardFont() {
    return sharedFont(16, true);
}

// With no font every width measures 0, so splitBoardText wraps nothing and each part stays on one
// line.
int32_t measureBoardText(std::string_view line) {
    const plat::Font* font = boardFont();
    return font ? font->measure(line) : 0;
}

} // namespace

std::vector<std::string_view> splitBoardText(std::string_view text, int32_t usableWidth,
                                             const std::function<int32_t(std::string_view)>& measure,
                                             size_t maxLines) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (lines.size() < maxLines) {
        // The scan steps over whole characters, so a trail byte equal to '\n' or '$' never splits
        // the text.
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '$')
            end += static_cast<size_t>(charLength(text, end));
        end = std::min(end, text.size());
        const std::string_view part = text.substr(start, end - start);
        // An empty part, as between two separators or after a trailing one, still gives a blank
        // line. For example, "ab$" gives "ab" and then "".
        if (part.empty())
            lines.push_back(part);
        size_t from = 0;
        while (from < part.size() && lines.size() < maxLines) {
            size_t to = from;
            // The do-while takes a character before it measures anything, and it stops once the
            // width reaches usableWidth. With 20-pixel characters and a width of 100, the line
            // gets five characters measuring exactly 100.
            do
                to += static_cast<size_t>(charLength(part, to));
            while (to < part.size() && measure(part.substr(from, to - from)) < usableWidth);
            lines.push_back(part.substr(from, to - from));
            from = to;
        }
        if (end >= text.size())
            break;
        // Skips the separator byte itself.
        start = end + 1;
    }
    return lines;
}

BattleMsgBoard::BattleMsgBoard() : A_Chara(0, 0, nullptr, 0, 0, nullptr) {}

BattleMsgBoard::~BattleMsgBoard() {
    // Frees the texture made by createSurface() or show().
    if (texture_)
        releaseTexture(texture_.get());
}

void BattleMsgBoard::createSurface() {
    createMemoryDC(picture_, kWidth, kHeight);
    plat::fillRect(picture_.bitmap, Rect{0, 0, kWidth, kHeight}, kTransparent);
    if (texture_)
        releaseTexture(texture_.get());
    texture_ = createTextureFromDC(Rect{0, 0, kWidth, kHeight}, picture_, kTransparent, true, true);
}

void BattleMsgBoard::prepareForBattle(GameWindow* window) {
    place(window, 0, 0, kWidth, kHeight);
    displayCounter = kNoneValue;
    unit = nullptr;
    text.clear();
    // The display time is read from the game's context value "btl_msgtime" and falls back to 50
    // frames.
    msgTime_ = runningManager().mainGameData().getContextInt("btl_msgtime", kDefaultMsgTime);
}

void BattleMsgBoard::makeIdle() {
    unit = nullptr;
    displayCounter = kNoneValue;
}

void BattleMsgBoard::hide() {
    if (displayCounter == kNoneValue)
        return;
    displayCounter = kNoneValue;
    unit = nullptr;
    if (owner)
        owner->removeChara(this, false);
}

void BattleMsgBoard::show(Unit* speaker, std::string_view said, int32_t frame) {
    // Taking the board off the window first means a board that is still speaking is re-added with
    // its new depth.
    hide();
    unit = speaker;
    text = said;
    displayCounter = 0;
    if (picture_.bitmap.empty())
        createMemoryDC(picture_, kWidth, kHeight);
    plat::fillRect(picture_.bitmap, Rect{0, 0, kWidth, kHeight}, kTransparent);
    int32_t viewRight = owner ? owner->rect().right : kWidth;
    if (speaker && speaker->gameEvent)
        viewRight = speaker->gameEvent->viewBounds.right;
    // The face goes on the left only when a board starting at the speaker's left edge ends before
    // the view's right edge. With no speaker, the face is on the right.
    faceLeft = speaker && int64_t{speaker->left} + kWidth < viewRight;
    drawText();
    drawFace();
    // The sixteen boards take their textures when they first speak, not at the title.
    if (!texture_)
        texture_ = createTextureFromDC(Rect{0, 0, kWidth, kHeight}, picture_, kTransparent, true, true);
    else if (texture_->texture)
        uploadRectToTexture(picture_, texture_->texture.get(), Rect{0, 0, kWidth, kHeight}, kTransparent);
    if (speaker) {
        const int32_t w = width(), h = height();
        // The board is centred on a point half a board width right of the speaker's left edge and
        // sits one board height plus 8 pixels above it. saturate keeps the 64-bit sums inside
        // int32.
        const int64_t x = int64_t{speaker->left} + kWidth / 2 - w / 2;
        const int64_t y = int64_t{speaker->top} + kHeight / 2 - h / 2 - h - 8;
        left = saturate(x);
        top = saturate(y);
        right = saturate(x + w);
        bottom = saturate(y + h);
    }
    // Every showing starts at 25 x 5, which is frame 1 of the growth in act().
    setSizeKeepCentre(kWidth / 16, kHeight / 16);
    setAlpha(255);
    depth = frame;
    if (owner)
        owner->addChara(this);
}

void BattleMsgBoard::drawText() {
    const plat::Font* font = boardFont();
    const Rect& box = faceLeft ? kFaceLeftText : kFaceRightText;
    const int32_t usable = box.right - box.left - 16;
    // Only the lines that fit are laid out: a long text costs no more than a short one.
    const size_t fit = static_cast<size_t>((box.bottom - box.top + kLineStep - 1) / kLineStep);
    int32_t y = box.top;
    for (std::string_view line : splitBoardText(text, usable, measureBoardText, fit)) {
        if (font) {
            // With the face on the right, each line is right-aligned to the usable width. The
            // black copy 2 pixels down and right makes a shadow under the white text.
            const int32_t x = faceLeft ? box.left : box.left + usable - font->measure(line);
            font->draw(picture_.bitmap, x + 2, y + 2, line, 0x000000, box);
            font->draw(picture_.bitmap, x, y, line, 0xFFFFFF, box);
        }
        y += kLineStep;
    }
}

void BattleMsgBoard::drawFace() {
    if (!unit || !unit->record)
        return;
    const std::string name = unit->record->getUnitValue("face").text;
    const plat::Bitmap* face = name.empty() ? nullptr : getFaceBitmap(name);
    // A unit without a face, or whose face fails to load, shows "Face.png" instead.
    if (!face)
        face = getFaceBitmap("Face.png");
    if (face)
        blitFaceCentred(*face, faceColourKey(), picture_, false, faceLeft ? kFaceLeftFace : kFaceRightFace);
}

bool BattleMsgBoard::paused() const {
    return owner && owner->task() && owner->task()->isPaused();
}

void BattleMsgBoard::resizeAroundCentre(int32_t w, int32_t h) {
    setSizeKeepCentre(std::max(w, 0), std::max(h, 0));
}

void BattleMsgBoard::act() {
    if (displayCounter == kNoneValue || !unit)
        return;
    const int32_t n = displayCounter;
    const int32_t t = msgTime_;
    // A dead unit keeps full alpha until msgTime + 16 and then loses 8 per frame: 383 + 8(t - n)
    // is 255 at n = t + 16.
    if (unit->dead && n > 16)
        setAlpha(n < t + 16 ? 255 : std::max<int64_t>(0, 383 + 8 * (int64_t{t} - n)));
    // While paused at full size, the counter does not move, so the board stays up and only follows
    // its unit.
    if (paused() && n > 16 && n < t + 16) {
        followUnit();
        return;
    }
    const int32_t m = n + 1;
    displayCounter = m;
    if (m >= t + 32) {
        hide();
        return;
    }
    // Growth is 25 x 5 pixels per frame, reaching 400 x 80 at frame 16. Shrinking gives 400 - 25k;
    // at the last frame before hiding (k = 15) that is 25 pixels. A dead unit's board keeps its
    // full size while it fades.
    if (m <= 16)
        resizeAroundCentre(kWidth / 16 * m, kHeight / 16 * m);
    else if (m > t + 16 && !unit->dead)
        resizeAroundCentre(kWidth - kWidth / 16 * (m - t - 16), kHeight - kHeight / 16 * (m - t - 16));
    else
        resizeAroundCentre(kWidth, kHeight);
    followUnit();
}

void BattleMsgBoard::followUnit() {
    if (!unit)
        return;
    // The board keeps its face end over the unit: its left edge on the unit's left, or its right
    // edge on the unit's right. It sits 8 pixels above the unit's top.
    const int64_t x = faceLeft ? int64_t{unit->left} : int64_t{unit->right} - width();
    const int64_t y = int64_t{unit->top} - height() - 8;
    if (owner)
        owner->placeChara(this, saturate(x), saturate(y));
    else
        moveCentreTo(saturate(x + width() / 2), saturate(y + height() / 2));
}

void BattleMsgBoard::holdOnHover(int32_t mapX, int32_t mapY, bool isPaused) {
    if (displayCounter == kNoneValue || !unit)
        return;
    // The map point is taken relative to the board's top-left, so the face rectangles apply
    // directly.
    const int64_t x = int64_t{mapX} - left, y = int64_t{mapY} - top;
    const Rect& face = faceLeft ? kFaceLeftFace : kFaceRightFace;
    if (x < face.left || x >= face.right || y < face.top || y >= face.bottom)
        return;
    // The counter is raised to no less than msgTime + 16, the last frame of the full-size stage.
    if (isPaused || displayCounter > 32)
        displayCounter = std::max(displayCounter, msgTime_ + 16);
}

CharaImage BattleMsgBoard::getImage() const {
    const GameView* view = owner ? owner->view() : nullptr;
    // At any camera distance other than the base one, no plain image is given.
    if (view && view->cameraDistance() != cameraBaseDistance)
        return {};
    return {nullptr, texture_.get()};
}

Rect BattleMsgBoard::zoomedRect() const {
    const GameView* view = owner ? owner->view() : nullptr;
    if (!view)
        return Rect{left, top, right, bottom};
    const Rect& visible = view->visibleRect();
    const Rect& screen = owner->rect();
    // Clamping the screen size to at least 1 keeps the ratio finite. With 1600 map pixels visible
    // on an 800-pixel screen, the board is 800 x 160 in map units.
    const double sw = std::max<int64_t>(1, int64_t{screen.right} - screen.left);
    const double sh = std::max<int64_t>(1, int64_t{screen.bottom} - screen.top);
    const int32_t w = roundToInt(kWidth * (double(int64_t{visible.right} - visible.left) / sw));
    const int32_t h = roundToInt(kHeight * (double(int64_t{visible.bottom} - visible.top) / sh));
    Rect r;
    r.bottom = bottom;
    r.top = saturate(int64_t{bottom} - h);
    // The rectangle keeps the board's bottom edge, plus its left edge with the face on the left or
    // its right edge otherwise.
    r.left = faceLeft ? left : saturate(int64_t{right} - w);
    r.right = saturate(int64_t{r.left} + w);
    return r;
}

void BattleMsgBoard::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    // Four free vertices from firstFree on are needed; otherwise nothing is drawn.
    if (!texture_ || !texture_->texture || firstFree < 0 || size_t(firstFree) + 4 > buffer.size())
        return;
    const Rect r = zoomedRect();
    // The half-pixel shift lines texels up with pixel centres. uScale and vScale give the part of
    // the texture that the picture covers.
    const float x0 = static_cast<float>(r.left) - 0.5f, y0 = static_cast<float>(r.top) - 0.5f;
    const float x1 = static_cast<float>(r.right) - 0.5f, y1 = static_cast<float>(r.bottom) - 0.5f;
    const float u = texture_->uScale, v = texture_->vScale;
    QuadVertex* out = buffer.data() + firstFree;
    // The strip order is top-left, top-right, bottom-left, bottom-right, which makes two
    // triangles.
    out[0] = QuadVertex{x0, y0, 0, 0xFFFFFFFF, 0, 0};
    out[1] = QuadVertex{x1, y0, 0, 0xFFFFFFFF, u, 0};
    out[2] = QuadVertex{x0, y1, 0, 0xFFFFFFFF, 0, v};
    out[3] = QuadVertex{x1, y1, 0, 0xFFFFFFFF, u, v};
    plat::gfx::draw(plat::Primitive::TriangleStrip, out, 4, texture_->texture.get(), plat::Filter::Linear);
}

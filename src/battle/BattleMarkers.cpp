/*
 * Draws the battle's markers: the drag-selection rectangle, the pulsing arrow of a move order, the
 * bobbing lock-on flag over a shot target, and attack rays. The rectangle and the arrow register
 * with their owner window as front views while they are shown. Each of their draw calls writes
 * line vertices into the shared buffer at firstFree and draws them there. The flag is instead
 * added to the window as a character and animated by act. The rectangle's and the arrow's points
 * stay in world coordinates and are turned into screen points through the owner's view at each
 * draw, so they follow scrolling.
 */
#include "battle/BattleMarkers.h"

#include "base/Globals.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "platform/Gfx.h"
#include "platform/PathResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

Point toScreen(const GameWindow* owner, int32_t x, int32_t y) {
    const GameView* view = owner ? owner->view() : nullptr;
    // Without an owner or a view, the world point is used as the screen point.
    return view ? view->worldToScreen(x, y) : Point{x, y};
}

Point plus(Point a, Point b) {
    // The sum is taken in 64 bits before narrowing through saturate, so the 32-bit addition itself
    // cannot overflow.
    return Point{saturate(int64_t{a.x} + b.x), saturate(int64_t{a.y} + b.y)};
}

QuadVertex lineVertex(Point p, uint32_t colour) {
    return QuadVertex{static_cast<float>(p.x), static_cast<float>(p.y), 0, colour, 0, 0};
}

} // namespace

// --- SelectedRect ---

Rect SelectedRect::screenRect() const {
    // The drag may run in any direction; min and max keep left at most right and top at most
    // bottom either way.
    const Point a = toScreen(owner, secondX, secondY), b = toScreen(owner, firstX, firstY);
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void SelectedRect::setCorners(int32_t x2, int32_t y2, int32_t x1, int32_t y1) {
    secondX = x2;
    secondY = y2;
    firstX = x1;
    firstY = y1;
    rect = screenRect();
    // Only the first call registers the rectangle as a front view; later calls just move its
    // corners, so it is never added twice.
    if (shown)
        return;
    shown = true;
    if (owner)
        owner->addFrontView(this);
}

void SelectedRect::hide() {
    if (!shown)
        return;
    shown = false;
    if (owner)
        owner->removeFrontView(this);
}

std::array<QuadVertex, 5> SelectedRect::outline(int32_t screenW, int32_t screenH) const {
    Rect r = screenRect();
    // Clamping keeps the outline visible along the screen edge when a drag runs off screen.
    r.left = std::clamp(r.left, 0, screenW);
    r.right = std::clamp(r.right, 0, screenW);
    r.top = std::clamp(r.top, 0, screenH);
    r.bottom = std::clamp(r.bottom, 0, screenH);
    const uint32_t c = green ? kGreen : kYellow;
    // The fifth vertex repeats the first, which closes the line strip.
    return {lineVertex({r.left, r.top}, c), lineVertex({r.left, r.bottom}, c), lineVertex({r.right, r.bottom}, c),
            lineVertex({r.right, r.top}, c), lineVertex({r.left, r.top}, c)};
}

void SelectedRect::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    // Five free slots are needed from firstFree; with less room nothing is drawn.
    if (firstFree < 0 || size_t(firstFree) + 5 > buffer.size())
        return;
    rect = screenRect();
    const auto strip = outline(screenWidth, screenHeight);
    std::copy(strip.begin(), strip.end(), buffer.begin() + firstFree);
    plat::gfx::draw(plat::Primitive::LineStrip, buffer.data() + firstFree, 5, nullptr, plat::Filter::Point);
}

// --- PathArrow ---

void PathArrow::setStraight(double newHeading, int32_t x, int32_t y) {
    // A straight arrow has its start and end at one point, so its direction comes from the heading
    // alone.
    startX = endX = x;
    startY = endY = y;
    storedHeading = newHeading;
    if (shown)
        return;
    shown = true;
    // The pulse phase restarts at 0 only when the arrow becomes shown, not on every update.
    counter = 0;
    if (owner)
        owner->addFrontView(this);
}

void PathArrow::setSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool setLength) {
    startX = x1;
    startY = y1;
    endX = x2;
    endY = y2;
    const double d = distanceBetween(x1, y1, x2, y2);
    // Points 8 pixels apart or closer keep the last heading. Farther apart, the heading is worked
    // out from the points each time it is read.
    if (d > 8)
        storedHeading = kFromPoints;
    if (setLength)
        length = 1.25 * d;
    // The counter cycles through 0..32, one step per update.
    if (++counter > 32)
        counter = 0;
    if (shown)
        return;
    shown = true;
    counter = 0;
    if (owner)
        owner->addFrontView(this);
}

void PathArrow::hide() {
    if (!shown)
        return;
    shown = false;
    if (owner)
        owner->removeFrontView(this);
}

double PathArrow::heading() const {
    return storedHeading == kFromPoints ? angleBetween(endX, endY, startX, startY) : storedHeading;
}

uint32_t PathArrow::pulseColour() const {
    // The level in bits 8..15 rises from 0 at counter 0 to 255 at 16 and falls to 0 again at 32;
    // counter 8 gives 128.
    const int32_t level = std::min(255, 16 * (16 - std::abs(counter - 16)));
    return 0xFFFF0000u | static_cast<uint32_t>(std::max(level, 0)) << 8;
}

std::array<Point, 12> PathArrow::vertices(Point s, Point e) const {
    const double g = distanceBetween(s.x, s.y, e.x, e.y);
    const double h = storedHeading == kFromPoints ? angleBetween(e.x, e.y, s.x, s.y) : storedHeading;
    // When the segment is shorter than the head, the tip is put kHeadLength out along the heading,
    // so the head keeps its full size.
    const Point tip = g >= kHeadLength ? e : plus(s, polarOffset(h, kHeadLength));
    // The head's base lies kHeadLength back from the tip but never behind the start; its corners
    // spread 40 pixels to either side.
    const Point base = plus(s, polarOffset(h, std::max(0.0, g - kHeadLength)));
    const Point baseA = plus(base, polarOffset(h + kHalfPi, 40)), baseB = plus(base, polarOffset(h - kHalfPi, 40));
    // A 96-pixel bar crosses the start, and another crosses the tail, which lies length pixels
    // behind the start.
    const Point frontA = plus(s, polarOffset(h + kHalfPi, 96)), frontB = plus(s, polarOffset(h - kHalfPi, 96));
    const Point back = plus(s, polarOffset(h + kPi, length));
    const Point backA = plus(back, polarOffset(h + kHalfPi, 96)), backB = plus(back, polarOffset(h - kHalfPi, 96));
    // This order is the line strip's path: out to the tip, around the head's triangle, back to the
    // start, across the front bar, then out to the tail and across its bar.
    return {s, tip, baseA, baseB, tip, s, frontA, frontB, s, back, backA, backB};
}

void PathArrow::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    if (firstFree < 0 || size_t(firstFree) + 12 > buffer.size())
        return;
    const auto points = vertices(toScreen(owner, startX, startY), toScreen(owner, endX, endY));
    const uint32_t c = pulseColour();
    for (size_t i = 0; i < points.size(); ++i)
        buffer[size_t(firstFree) + i] = lineVertex(points[i], c);
    plat::gfx::draw(plat::Primitive::LineStrip, buffer.data() + firstFree, 12, nullptr, plat::Filter::Point);
}

// --- ShotTargetFlag ---

ShotTargetFlag::ShotTargetFlag() : A_Chara(0, 0, nullptr, kSize, kSize, nullptr) {}

// The texture is released only when loadImage made one.
ShotTargetFlag::~ShotTargetFlag() {
    if (texture_)
        releaseTexture(texture_.get());
}

void ShotTargetFlag::loadImage() {
    const auto path = plat::findGamePath(dataRoot, "a_system/lockon.png");
    MemoryDC picture;
    // A missing or unreadable lockon.png leaves the flag without a texture, and nothing reports
    // it.
    if (!path || !readImageFile(*path, picture) || picture.bitmap.empty())
        return;
    texture_ = createTextureFromDC(Rect{0, 0, picture.width(), picture.height()}, picture, 0x000000, true, true);
}

void ShotTargetFlag::placeFoot(int32_t x, int32_t y, bool filed) {
    // A flag already in the window is placed by the window. Otherwise its rectangle is set
    // directly, centred on x with its foot at y.
    if (owner && filed) {
        owner->placeCharaFoot(this, x, y);
        return;
    }
    const int32_t w = width(), h = height();
    left = saturate(int64_t{x} - (w >> 1));
    right = saturate(int64_t{left} + w);
    bottom = y;
    top = saturate(int64_t{y} - h);
}

void ShotTargetFlag::showAt(int32_t x, int32_t y) {
    setColour(kWhite);
    setAlpha(160);
    targetX = x;
    targetY = y;
    // counter equal to kNoneValue marks a hidden flag. Showing restarts the animation, and the
    // flag is added to the window only if it was hidden, so it is never added twice.
    const bool wasHidden = counter == kNoneValue;
    placeFoot(x, y, !wasHidden);
    counter = 0;
    if (wasHidden && owner)
        owner->addChara(this);
}

void ShotTargetFlag::hide() {
    if (counter == kNoneValue)
        return;
    counter = kNoneValue;
    if (owner)
        owner->removeChara(this, false);
}

void ShotTargetFlag::act() {
    if (counter == kNoneValue)
        return;
    // The flag stays for kGoneAt - 1 frames, turns grey from kGreyFrom on, and then hides itself.
    if (++counter >= kGoneAt) {
        hide();
        return;
    }
    if (counter >= kGreyFrom)
        setColour(0x808080);
    const int32_t a = counter % 16;
    // a runs through 0..15, and the lift 5 × min(a, 16 - a) rises to 40 pixels at a = 8 and falls
    // back, a 16-frame bob; a = 3 lifts it 15.
    placeFoot(targetX, saturate(int64_t{targetY} - 5 * (a < 8 ? a : 16 - a)), true);
}

// --- AttackRays ---

void AttackRays::addSegment(RayPoint from, RayPoint to, int32_t colour) {
    // Once kMaxPoints points are held, further segments are dropped. Each segment keeps two points
    // and one colour.
    if (points.size() >= kMaxPoints)
        return;
    points.push_back(from);
    points.push_back(to);
    colours.push_back(colour);
}

void AttackRays::clear() {
    points.clear();
    colours.clear();
}

int32_t AttackRays::fillVertices(std::span<QuadVertex> buffer, int32_t firstFree) const {
    if (firstFree < 0 || size_t(firstFree) >= buffer.size())
        return 0;
    // A pair is drawn only if it has both points, fits the buffer and has a colour, hence the
    // three-way minimum.
    const size_t n = std::min(points.size(), kMaxPoints) / 2;
    const size_t room = (buffer.size() - size_t(firstFree)) / 2;
    const size_t pairs = std::min({n, room, colours.size()});
    for (size_t i = 0; i < pairs; ++i) {
        const uint32_t colour = static_cast<uint32_t>(colours[i]);
        const RayPoint& a = points[2 * i];
        const RayPoint& b = points[2 * i + 1];
        buffer[size_t(firstFree) + 2 * i] =
            QuadVertex{static_cast<float>(a.x), static_cast<float>(a.y), 0, colour & 0x00FFFFFFu, 0, 0};
        buffer[size_t(firstFree) + 2 * i + 1] =
            QuadVertex{static_cast<float>(b.x), static_cast<float>(b.y), 0, colour, 0, 0};
    }
    return static_cast<int32_t>(2 * pairs);
}

void AttackRays::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    if (points.empty())
        return;
    const int32_t count = fillVertices(buffer, firstFree);
    // The rays are cleared after every draw, whether or not any fitted, so a ray shows only until
    // the next draw unless it is added again.
    clear();
    if (count > 0)
        plat::gfx::draw(plat::Primitive::LineList, buffer.data() + firstFree, count, nullptr, plat::Filter::Point);
}

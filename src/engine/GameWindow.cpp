/*
 * Keeps each sprite's rectangle, its cell in the model's grid, the frame loop's actor list and the
 * view's overlay lists in step, so callers change sprites only through this object. setUp must run
 * first. It takes ownership of the model, view and mouse and keeps only a raw pointer to the task;
 * every later call skips whichever part is still null. Placement methods first tell the model
 * where the sprite is going, or pull it out of the grid to file it again, and only then rewrite
 * the rectangle and carry linked children along. The window rectangle doubles as the camera:
 * scrolling moves it while keeping its size.
 */
#include "engine/GameWindow.h"

#include "engine/ui/ChildOwner.h"
#include "engine/GameTask.h"
#include "base/Globals.h"
#include "engine/ui/Chara.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/F_Chara.h"

namespace {

// The rectangle with its top-left at (x, y), size kept.
void setTopLeft(Chara& sprite, int32_t x, int32_t y) {
    // Width and height are read before any edge is rewritten. The far edges are summed in 64 bits
    // before saturate narrows them back to int32.
    const int32_t w = sprite.width(), h = sprite.height();
    sprite.left = x;
    sprite.top = y;
    sprite.right = saturate(int64_t(x) + w);
    sprite.bottom = saturate(int64_t(y) + h);
}

} // namespace

// The mouse is released here, before its unique_ptr destroys it.
GameWindow::~GameWindow() {
    if (mouse_)
        mouse_->release();
}

void GameWindow::setUp(GameTask* task, std::unique_ptr<GameModel> model, std::unique_ptr<GameView> view,
                       std::unique_ptr<GameMouse> mouse) {
    task_ = task;
    model_ = std::move(model);
    view_ = std::move(view);
    mouse_ = std::move(mouse);
    // Until the first scroll, the rectangle is the whole screen with its top-left at the origin.
    rect_ = Rect{0, 0, screenWidth, screenHeight};
}

void GameWindow::resetForStage(int32_t backgroundMode, BattleFloor* stage,
                               std::unique_ptr<MemoryDC> picture) {
    // The model is attached and the view is given the stage background before the mouse is reset.
    // The rectangle then moves back to the origin and keeps its span.
    if (model_)
        model_->attach(this);
    if (view_)
        view_->resetForStage(this, backgroundMode, stage, std::move(picture));
    if (mouse_)
        mouse_->reset();
    const int32_t w = spanBetween(rect_.left, rect_.right), h = spanBetween(rect_.top, rect_.bottom);
    rect_ = Rect{0, 0, w, h};
}

void GameWindow::clear() {
    if (model_)
        model_->clear();
    if (view_)
        view_->clearLists();
}

void GameWindow::draw() {
    if (view_)
        view_->draw();
}

void GameWindow::addFrontView(FrontView* view) {
    if (view_)
        view_->addFrontView(view);
}

void GameWindow::removeFrontView(FrontView* view) {
    if (view_)
        view_->removeFrontView(view);
}

void GameWindow::raiseFrontView(FrontView* view) {
    if (view_)
        view_->raiseFrontView(view);
}

// A null sprite is ignored. The actor list and the overlay list take the sprite only when it asks
// for them; the grid always takes it when there is a model.
void GameWindow::addChara(Chara* sprite) {
    if (!sprite)
        return;
    if (sprite->needsAct() && task_)
        task_->addActor(sprite);
    if (sprite->drawnByView() && view_)
        view_->addOverlayChara(sprite);
    if (model_)
        model_->insert(sprite);
}

void GameWindow::removeChara(Chara* sprite, bool dispose) {
    if (!sprite)
        return;
    // The sprite is detached from the field before it leaves any list.
    sprite->detachFromField();
    if (sprite->needsAct() && task_)
        task_->removeActor(sprite, false);
    if (sprite->drawnByView() && view_)
        view_->removeOverlayChara(sprite);
    // Without dispose, the sprite is only unlisted and stays alive for reuse by the caller. A
    // pooled sprite is only flagged free, and only when asFChara yields an F_Chara. Any other
    // sprite is queued for deletion rather than deleted here.
    if (dispose) {
        if (sprite->isPooled()) {
            if (F_Chara* pooled = asFChara(sprite))
                pooled->inUse = false;
        } else if (task_) {
            task_->deleteAtStageEnd(sprite);
        }
    }
    // The sprite may be gone only at the stage end, so the grid can still read its rectangle.
    if (model_)
        model_->remove(sprite);
}

// These private helpers forward to the model and do nothing without one.
void GameWindow::moveInCells(Chara* sprite, int32_t x, int32_t y) {
    if (model_)
        model_->moveInCells(sprite, x, y);
}

void GameWindow::removeFromGrid(Chara* sprite) {
    if (model_)
        model_->remove(sprite);
}

void GameWindow::insertIntoGrid(Chara* sprite) {
    if (model_)
        model_->insert(sprite);
}

// (x, y) is the top-left, but the grid is given the centre. Example: a 33 by 20 sprite placed at
// (100, 50) is filed at (116, 60) and spans {100, 50, 133, 70}.
void GameWindow::placeChara(Chara* sprite, int32_t x, int32_t y) {
    if (!sprite)
        return;
    const int32_t w = sprite->width(), h = sprite->height();
    moveInCells(sprite, saturate(int64_t(x) + (w >> 1)), saturate(int64_t(y) + (h >> 1)));
    setTopLeft(*sprite, x, y);
    placeChildren(sprite, false);
}

void GameWindow::placeCharaCentre(Chara* sprite, int32_t x, int32_t y, bool inPlace) {
    if (!sprite)
        return;
    const int32_t w = sprite->width(), h = sprite->height();
    // In place moves the grid entry while the old rectangle still stands. Otherwise the sprite is
    // pulled out before its edges change, so the model still sees the rectangle it was filed
    // under. Example: width 33 at x = 100 gives left 84 and right 117, so an odd pixel falls to
    // the right.
    if (inPlace) {
        moveInCells(sprite, x, y);
        setTopLeft(*sprite, saturate(int64_t(x) - (w >> 1)), saturate(int64_t(y) - (h >> 1)));
    } else {
        removeFromGrid(sprite);
        setTopLeft(*sprite, saturate(int64_t(x) - (w >> 1)), saturate(int64_t(y) - (h >> 1)));
        insertIntoGrid(sprite);
    }
    placeChildren(sprite, false);
}

void GameWindow::placeCharaFoot(Chara* sprite, int32_t x, int32_t y) {
    if (!sprite)
        return;
    const int32_t w = sprite->width(), h = sprite->height();
    // The grid point is the centre of the new rectangle. Example: height 21 with its foot at y =
    // 100 gives top 79 and grid y 89.
    moveInCells(sprite, x, saturate(int64_t(y) - h + (h >> 1)));
    const int32_t left = saturate(int64_t(x) - (w >> 1));
    sprite->left = left;
    sprite->right = saturate(int64_t(left) + w);
    sprite->top = saturate(int64_t(y) - h);
    sprite->bottom = y;
    placeChildren(sprite, false);
}

void GameWindow::moveCharaBy(Chara* sprite, int32_t dx, int32_t dy) {
    if (!sprite)
        return;
    // The new centre is taken from the current edges before they shift. Children then keep their
    // cells rather than being filed anew.
    moveInCells(sprite, saturate(int64_t(halfwayBetween(sprite->left, sprite->right)) + dx),
                saturate(int64_t(halfwayBetween(sprite->top, sprite->bottom)) + dy));
    sprite->left = saturate(int64_t(sprite->left) + dx);
    sprite->right = saturate(int64_t(sprite->right) + dx);
    sprite->top = saturate(int64_t(sprite->top) + dy);
    sprite->bottom = saturate(int64_t(sprite->bottom) + dy);
    placeChildren(sprite, true);
}

void GameWindow::placeChildren(Chara* parent, bool keepCells) {
    // Only a ChildOwner carries links, so hasChildren alone is not enough. A link to the parent
    // itself is skipped, as are unused or empty links. Each child's top-left becomes the parent's
    // top-left plus the link offset. Grandchildren are not moved, because this method does not
    // call itself.
    if (!parent->hasChildren())
        return;
    auto* owner = dynamic_cast<ChildOwner*>(parent);
    if (!owner)
        return;
    for (ChildLink* link : owner->links) {
        if (!link || !link->inUse || !link->child || link->child == parent)
            continue;
        Chara* child = link->child;
        const int32_t x = saturate(int64_t(parent->left) + link->dx);
        const int32_t y = saturate(int64_t(parent->top) + link->dy);
        if (keepCells) {
            moveInCells(child, saturate(int64_t(x) + (child->width() >> 1)),
                        saturate(int64_t(y) + (child->height() >> 1)));
            setTopLeft(*child, x, y);
        } else {
            removeFromGrid(child);
            setTopLeft(*child, x, y);
            insertIntoGrid(child);
        }
    }
}

void GameWindow::scrollTo(int32_t x, int32_t y) {
    // The camera and the rectangle move together, and the rectangle's span is kept.
    if (view_)
        view_->setCameraPosition(x, y);
    const int32_t w = spanBetween(rect_.left, rect_.right), h = spanBetween(rect_.top, rect_.bottom);
    rect_ = Rect{x, y, saturate(int64_t(x) + w), saturate(int64_t(y) + h)};
}

void GameWindow::scrollBy(int32_t dx, int32_t dy) {
    scrollTo(saturate(int64_t(rect_.left) + dx), saturate(int64_t(rect_.top) + dy));
}

Rect GameWindow::getVisibleWorldRect() const {
    // Without a view, the margins are zero and the result is the rectangle itself.
    const Rect m = view_ ? view_->getViewMargins() : Rect{};
    return Rect{saturate(int64_t(rect_.left) - m.left), saturate(int64_t(rect_.top) - m.top),
                saturate(int64_t(rect_.right) + m.right), saturate(int64_t(rect_.bottom) + m.bottom)};
}

// Example: a 10 by 20 rectangle with its foot at (50, 100) becomes {45, 80, 55, 100}.
void setRectFoot(Rect& rect, int32_t x, int32_t y) {
    const int32_t w = spanBetween(rect.left, rect.right), h = spanBetween(rect.top, rect.bottom);
    rect.left = saturate(int64_t(x) - (w >> 1));
    rect.right = saturate(int64_t(rect.left) + w);
    rect.top = saturate(int64_t(y) - h);
    rect.bottom = y;
}

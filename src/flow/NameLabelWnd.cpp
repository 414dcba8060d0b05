/*
 * Builds the speaker's name label. setName looks the id up as a person, or else as a unit, sizes
 * the window to the measured label and help text, and draws them. It then places the window over
 * the top-right corner of the message window's resting rect. A name that is already shown in an
 * open window is only presented again; a new name restarts the window's fade from the label's
 * centre.
 */
#include "flow/NameLabelWnd.h"

#include "flow/GameManager.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/SharedFonts.h"
#include "flow/MessageWnd.h"
#include "base/HeadlessTrace.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Session.h"

#include <algorithm>
#include <cstdio>

// Help adds 80 of padding, a lone label 64. A 100-wide label with 200 of help gives 380; a
// 450-wide label with 100 of help would give 630 and is capped at 480. The sum is taken in 64
// bits.
int32_t nameLabelWidth(int32_t labelWidth, int32_t helpWidth, bool hasHelp) {
    const int64_t w = hasHelp ? int64_t(labelWidth) + helpWidth + 80 : int64_t(labelWidth) + 64;
    return static_cast<int32_t>(std::min<int64_t>(w, NameLabelWnd::kMaxWidth));
}

void NameLabelWnd::setup() {
    name = "name";
    wearSkin(4, 255);
    hasCloseBox = false;
    movable = false;
    layout(kMaxWidth, kMaxWidth, kHeight, kHeight, 0, true);
    present(false);
}

void NameLabelWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 100;
    shownName.clear();
    contentText.font = sharedFont(16, true);
    contentText.textColour = 0xFFFFFF;
}

void NameLabelWnd::setName(std::string_view id, const MessageWnd& message) {
    const bool changed = id != shownName;
    shownName = id;
    GameData& data = gameManager.gameData;
    std::string label, help;
    if (const UnitData* person = data.findPerson(id)) {
        label = person->getName();
        help = person->getUnitValue("help").text;
    } else {
        label = data.getStructValue("unit", id, "name").text;
        help = data.getStructValue("unit", id, "help").text;
    }
    const plat::Font* font = contentText.font;
    const int32_t labelWidth = font ? font->measure(label) : 0;
    const int32_t helpWidth = font ? font->measure(help) : 0;
    const int32_t width = nameLabelWidth(labelWidth, helpWidth, !help.empty());
    resize(width, width, kHeight, kHeight);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    // The box leaves 32 on each side, so with help the label is right-aligned 16 after the help's
    // end. Text beyond a capped width is clipped to the box.
    const Rect box{contentRect.left + 32, contentRect.top, contentRect.left + width - 32,
                   contentRect.top + kHeight};
    if (font) {
        const int32_t y = box.top + (kHeight - font->height()) / 2;
        if (!help.empty()) {
            font->draw(contentDC.bitmap, box.left, y, help, 0x00FFFF, box);
            font->draw(contentDC.bitmap, box.right - labelWidth, y, label, 0xFFFFFF, box);
        } else {
            // Without help, the box is exactly the label's width, so the centring offset is zero
            // unless the width was capped.
            const int32_t x = static_cast<int32_t>(box.left + (rectWidth(box) - labelWidth) / 2);
            font->draw(contentDC.bitmap, x, y, label, 0xFFFFFF, box);
        }
    }
    traceHeadless("name", label);

    const Rect& m = message.restingRect();
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    // The label's right edge sits 12 inside the message window's resting right edge, and its
    // bottom 24 below the message's top, so it overlaps that top edge.
    const int32_t right = m.right - 12;
    const int32_t bottom = m.top + 24;
    const Rect placed{static_cast<int32_t>(right - w), static_cast<int32_t>(bottom - h), right, bottom};
    rect = placed;
    // The same name in an open window is redrawn in place without a fade.
    if (isOpen(true) && !changed) {
        present(true);
        return;
    }
    if (isOpen(false)) {
        close(false);
        // Closing an unfinished fade puts the window back where the previous name was to end.
        rect = placed;
    }
    const FadeSpec plan = makeFadeSpec(
        *this, 0, true, Point{static_cast<int32_t>(right - w / 2), static_cast<int32_t>(bottom - h / 2)},
        Point{16, 8}, 8, 8);
    open(&plan);
}

/*
 * Offers brigades for contract in a window. reset calls rollOffer, which at most once per battle
 * number draws a random count of tags from a script list into brigade_entry variables. buildList
 * reads those back sorted, takes the contracted indices from brigade_employ, and draws one box for
 * each. Releasing a press on an affordable box records its index, deducts its fee from money and
 * redraws. Hovering shows a temporary person built from the box's tag until the pointer leaves.
 */
#include "worldui/BrigadeWnd.h"

#include "base/DataPath.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/BoxButtons.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeWndParts.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "platform/Sys.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr uint32_t kBrigadeWndYellow = 0xFFFF00;
constexpr uint32_t kContractedColour = 0x00FFFF;
constexpr uint32_t kTooDearColour = 0xFF8080;
constexpr uint32_t kContractibleColour = 0xFFFFFF;
constexpr uint32_t kMemberFrameColour = 0x808080;
constexpr int32_t kFadeSteps = 8;
constexpr int32_t kMemberLineHeight = 16;

// The integer of a variable, 0 when unset; reading creates nothing.
int32_t intOf(const GameData& data, std::string_view name) {
    const ScriptVar* v = data.peekVariable(name);
    return v ? v->value : 0;
}

// Word-wrapped lines within the rectangle: nothing is drawn below it.
void drawWrapped(plat::Bitmap& dst, const plat::Font* font, std::string_view text, const Rect& r, uint32_t colour) {
    if (!font || text.empty())
        return;
    const int32_t limit = static_cast<int32_t>(rectWidth(r));
    int32_t top = r.top;
    size_t pos = 0;
    while (pos < text.size() && top < r.bottom) {
        const TextSegment segment = nextTextSegment(*font, text, pos, limit);
        font->draw(dst, r.left, top, text.substr(segment.begin, segment.end - segment.begin), colour, r);
        top += kMemberLineHeight;
        // Advances at least one byte, so a segment that consumes nothing cannot loop forever;
        // lines stop at the rectangle's bottom.
        pos = std::max(segment.next, pos + 1);
    }
}

} // namespace

BrigadeWnd::~BrigadeWnd() {
    releaseMemoryDC(boxPicture);
}

void BrigadeWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void BrigadeWnd::setup() {
    name = "merce";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kContentHeight, kVisibleHeight, kHeaderHeight, true);
    present(false);
    // Released before the read so a repeated setup keeps no old image. It is released again when
    // the file is missing or unreadable, leaving an empty bitmap that drawBrigade skips.
    releaseMemoryDC(boxPicture);
    const std::string path = resolveDataPath("image/_wnd0.png");
    if (path.empty() || !readImageFile(path, boxPicture))
        releaseMemoryDC(boxPicture);
}

void BrigadeWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // No box is pressed, hovered or listed until buildList runs.
    pressed = hovered = kNoneValue;
    listed = 0;
    contentText.bitmap = &contentDC.bitmap;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(14, false);
    windowText.textColour = kBrigadeWndYellow;
    // Every reset may roll a new offer; rollOffer decides whether one is due.
    rollOffer(data());
}

// Truncated toward zero: min 2, max 5 and r 16384 give 2 + 1.5, so 3. With r under 32768, the
// result reaches max only when max equals min.
int64_t BrigadeWnd::offerCount(int32_t min, int32_t max, int32_t r) {
    const int64_t span = int64_t(max) - min;
    return min + static_cast<int64_t>(static_cast<double>(r) / 32768.0 * static_cast<double>(span));
}

void BrigadeWnd::rollOffer(GameData& data) {
    // brigade_check holds the first battle number due a new roll. After rolling at bnumber 3 it
    // becomes 4, so resets during battle 3 keep the same offer.
    const int32_t battle = intOf(data, "bnumber");
    if (intOf(data, "brigade_check") > battle)
        return;
    // Old entries and contracts are cleared before the mode check, so with brigade_mode 0 nothing
    // is offered and brigade_check does not advance.
    data.eraseVariable("brigade_entry");
    data.eraseVariable("brigade_employ");
    data.setVariableInt("brigade_con", 0, true);
    if (intOf(data, "brigade_mode") == 0)
        return;
    data.setVariableInt("brigade_check", saturateInt32(int64_t(battle) + 1), true);

    const int64_t n = offerCount(intOf(data, "brigade_min"), intOf(data, "brigade_max"), plat::rand15());
    const ScriptVar* listName = data.peekVariable("brigade_list");
    std::vector<std::string> tags;
    // Only the data elements of the list named by brigade_list become tags.
    for (const ScriptElement* element : data.getContextList(listName ? listName->text : std::string()).elements)
        if (const auto* value = dynamic_cast<const ScriptData*>(element))
            tags.push_back(value->text);
    // Shuffled, so the kept tags are a random choice from the list.
    randomShuffle(tags);
    const size_t kept = static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(tags.size())));
    data.setVariableInt("brigade_con", static_cast<int32_t>(std::min<size_t>(kept, INT32_MAX)), true);
    // Each tag becomes its own brigade_entry entry, which entryList reads back.
    for (size_t k = 0; k < kept; ++k)
        data.setVariableText("brigade_entry", tags[k], false);
}

std::vector<std::string> BrigadeWnd::entryList(GameData& data) {
    std::vector<std::string> entries;
    for (const ScriptVar* entry : data.getVariableEntries("brigade_entry"))
        entries.push_back(entry->text);
    // The shown order is by tag text, not the shuffled order, and brigade_employ indices refer to
    // this sorted order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::set<int32_t> BrigadeWnd::employedSet(GameData& data) {
    std::set<int32_t> employed;
    for (const ScriptVar* entry : data.getVariableEntries("brigade_employ"))
        employed.insert(entry->value);
    return employed;
}

std::string BrigadeWnd::memberText(GameData& data, std::string_view tag) {
    std::map<std::string, int64_t> counts;
    for (const ScriptElement* element : data.getScenarioStructList("unit", tag, "member").elements)
        if (const auto* value = dynamic_cast<const ScriptData*>(element))
            ++counts[value->text];
    std::string text;
    for (const auto& [member, count] : counts)
        text += data.getUnitOrClassValue(member, "name").text + " " + std::to_string(count) + "人, ";
    // The text ends with the comma of the last kind.
    if (!text.empty())
        text.pop_back();
    return text;
}

Rect BrigadeWnd::boxRect(int32_t index) {
    // Row i's box spans x 8 to 384 and runs 100 pixels down from 4 below the row's top.
    const int32_t top = kRowHeight * index;
    return Rect{8, top + 4, 384, top + 104};
}

void BrigadeWnd::open(const Point& clickPoint) {
    // Other unit windows are closed before this one opens.
    worldUiHost().closeUnitWindows(*this);
    buildList(false);
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    // Placed an eighth of the free space in from the top left: an 800-wide screen and a 400-wide
    // window give left 50.
    const int64_t left = (int64_t(screenWidth) - w) / 8, top = (int64_t(screenHeight) - h) / 8;
    const Rect placed{saturateInt32(left), saturateInt32(top), saturateInt32(left + w), saturateInt32(top + h)};
    fadeOpenAt(*this, placed, clickPoint, 48, kFadeSteps);
    playSoundNamed("open");
}

void BrigadeWnd::buildList(bool redraw) {
    // A redraw is skipped while the window is closed; open builds without one.
    if (redraw && !isOpen(true))
        return;
    GameData& shown = data();
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    const std::vector<std::string> offer = entryList(shown);
    const std::set<int32_t> employed = employedSet(shown);
    // Entries past kMaxEntries are neither shown nor pressable.
    listed = static_cast<int32_t>(std::min<size_t>(offer.size(), kMaxEntries));

    resizeWhileOpening(*this, kWidth, kWidth, kRowHeight * listed + 8, kVisibleHeight);

    drawTitleBand(*this, kTitleHeight, "傭兵団との契約", kBrigadeWndYellow);

    contentText.bitmap = &contentDC.bitmap;
    // Money is read once, so every box judges its fee against the same sum.
    const int64_t money = shown.getVariable("money").value;
    for (int32_t i = 0; i < listed; ++i) {
        brigades[i].tag = offer[i];
        brigades[i].box = boxRect(i);
        drawBrigade(i, employed.count(i) > 0, money);
    }
    traceHeadless("brigade", std::to_string(listed) + " offered, " + std::to_string(employed.size()) + " contracted");
    if (redraw)
        present(false);
}

void BrigadeWnd::drawBrigade(int32_t index, bool contracted, int64_t money) {
    GameData& shown = data();
    Brigade& brigade = brigades[index];
    plat::Bitmap& dst = contentDC.bitmap;
    const std::string name = shown.getStructValue("unit", brigade.tag, "name").text;
    brigade.fee = shown.getStructValue("unit", brigade.tag, "price").number;
    // A box is contractible only when it is not yet contracted and money covers its fee.
    brigade.contractible = !contracted && money >= brigade.fee;
    const uint32_t colour = contracted ? kContractedColour : brigade.contractible ? kContractibleColour : kTooDearColour;
    const std::string status = contracted ? std::string("契約済み") : "契約料：" + std::to_string(brigade.fee);

    const Rect& box = brigade.box;
    // The box picture backs only contractible boxes, and only when it loaded.
    if (brigade.contractible && !boxPicture.bitmap.empty())
        plat::stretchBits(dst, box, boxPicture.bitmap, Rect{0, 0, boxPicture.width(), boxPicture.height()});
    const int32_t top = box.top - 4;
    const Rect header{24, top + 4, 368, top + 36};
    drawLine(dst, sharedFont(16, false), name, header, colour, LineAlign::Left);
    drawLine(dst, sharedFont(14, false), status, header, kBrigadeWndYellow, LineAlign::Right);
    plat::frameRect(dst, Rect{24, top + 36, 368, top + 92}, kMemberFrameColour);
    drawWrapped(dst, sharedFont(14, false), memberText(shown, brigade.tag), Rect{34, top + 46, 358, top + 82},
                colour);
    Rect edge = box;
    // Raised edges mark contractible boxes; the rest are sunken.
    plat::drawEdge(dst, edge, brigade.contractible ? plat::EdgeRaised : plat::EdgeSunkenOuter, plat::BorderRect);
}

BoxButtons BrigadeWnd::boxes() {
    return BoxButtons(*this, listed, [this](int32_t i) { return brigades[i].box; });
}

int32_t BrigadeWnd::onPress(bool, int32_t x, int32_t y) {
    // The predicate lets only contractible boxes take the press.
    return boxes().press(pressed, x, y, [this](int32_t i) { return brigades[i].contractible; });
}

int32_t BrigadeWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t i = boxes().release(pressed, x, y);
    // The release chose no box: the event is handled and nothing is bought.
    if (i == kNoneValue)
        return kMouseHandled;

    GameData& shown = data();
    // The index is added as another brigade_employ entry and the fee is taken from money,
    // saturated to int32. The rebuild then marks the box contracted and re-checks the other fees
    // against the lower sum.
    shown.setVariableInt("brigade_employ", i, false);
    const int64_t money = shown.getVariable("money").value;
    shown.setVariableInt("money", saturateInt32(money - brigades[i].fee), true);
    buildList(true);
    worldUiHost().redrawMainMenu();
    playSoundNamed("decide1");
    return kMouseHandled;
}

int32_t BrigadeWnd::onHover(int32_t x, int32_t y) {
    const int32_t i = boxes().at(x, y);
    if (i == kNoneValue) {
        onLeave();
        return kMouseIgnored;
    }
    if (i == hovered)
        return kMouseIgnored;
    hovered = i;
    {
        // The temporary person lives only in this block and is built from the brigade's tag for
        // the status and detail windows.
        UnitData person;
        data().makeTempPerson(brigades[i].tag, false, person);
        tempStatusWnd.showPerson(std::nullopt, rect.right, rect.top, person);
        worldUiHost().openDetail(person, true);
    }
    flashRect(brigades[i].box, true, false);
    return kMouseHandled;
}

int32_t BrigadeWnd::onLeave() {
    // Only a hovered box has a flash mark, status window and detail to take down.
    if (hovered != kNoneValue) {
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        tempStatusWnd.close(true);
        worldUiHost().closeDetail(true);
        hovered = kNoneValue;
    }
    return kMouseIgnored;
}

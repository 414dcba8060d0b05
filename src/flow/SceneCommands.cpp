// The event commands of the world background, fades, shakes, the view, pictures and sprites.
#include "battle/Block.h"
#include "battle/Unit.h"
#include "base/DataPath.h"
#include "flow/GameManager.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/TextureHolder.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/FrontView.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Image.h"
#include "world/Spot.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

// Frame count that shake uses when it is given no argument.
constexpr int32_t kShakeFrames = 50;
// Amplitude that shake uses when it has fewer than two arguments.
constexpr int32_t kSceneCommandsShakeAmplitude = 8;

// Where the last scroll started, for backScroll.
Point backScrollPoint{0, 0};

// Null when the event has no game window, and each command that calls this then leaves the view
// alone.
GameView* sceneView(const GameEvent& event) {
    return event.gameWindow ? event.gameWindow->view() : nullptr;
}

// A negative value is that many percent of the screen size.
int32_t screenPosition(int32_t value, int32_t screenSize) {
    // Zero and positive values are plain pixels.
    if (value >= 0)
        return value;
    // For example, -25 on a 600-pixel screen gives roundToInt(25 * 600 * 0.01) = 150.
    return roundToInt(-static_cast<double>(value) * screenSize * 0.01);
}

// Larger sprites and backgrounds than a picture can be are held at the largest one.
int32_t pictureSide(int64_t size) {
    // Only the upper end is held, so zero or negative sizes pass through and callers reject them
    // with their own check.
    return static_cast<int32_t>(std::min<int64_t>(size, plat::kMaxImageSide));
}

bool readScenePicture(const std::string& file, MemoryDC& picture) {
    // The file is looked for under "image/", and an empty path means it was not found, so the read
    // is never tried.
    const std::string path = resolveDataPath("image/" + file);
    return !path.empty() && readImageFile(path, picture);
}

bool setbcgCommand(CommandArgs& a) {
    GameEvent& event = a.event;
    const std::string& file = a.literal(0);
    GameView* view = sceneView(event);
    if (!view)
        return false;
    const plat::Rect& bounds = event.viewBounds;
    // The subtraction is done in 64 bits so that extreme bounds cannot overflow before the clamp.
    const int32_t width = pictureSide(int64_t(bounds.right) - bounds.left);
    const int32_t height = pictureSide(int64_t(bounds.bottom) - bounds.top);
    if (width <= 0 || height <= 0)
        return false;
    MemoryDC picture;
    // An unreadable picture leaves the background that shows.
    if (!readScenePicture(file, picture))
        return false;
    // The stretched copy, sized to the view bounds, is handed to the view. The loaded picture is
    // released once it has been copied.
    auto stretched = std::make_unique<MemoryDC>();
    createMemoryDC(*stretched, width, height);
    picture.stretchTo(*stretched, 0, 0, width, height);
    releaseMemoryDC(picture);
    view->setPictureBackground(std::move(stretched));
    return false;
}

bool chgbcgCommand(CommandArgs& a) {
    if (GameView* view = sceneView(a.event))
        view->releasePictureBackground();
    return true;
}

// True only when the sheet's skin is one of the front views its window's view currently draws.
bool isSkinShown(const Sheet& sheet) {
    const GameView* view = sheet.gameWindow ? sheet.gameWindow->view() : nullptr;
    if (!view || !sheet.skin)
        return false;
    const auto& shown = view->frontViews();
    return std::find(shown.begin(), shown.end(), sheet.skin.get()) != shown.end();
}

bool fadeoutCommand(CommandArgs& a) {
    GameManager* manager = a.event.manager;
    if (!manager)
        return true;
    // A second black sheet would stay behind when the fade-in takes the held one away.
    if (lingeringSheet && isSkinShown(*lingeringSheet))
        return true;
    // One held over a stage end is off the screen and the frame loop; only the pointer is left.
    if (lingeringSheet) {
        // The sheet is taken out of its owner's task before it is deleted, so the task keeps no
        // pointer to freed memory.
        if (lingeringSheet->owner)
            lingeringSheet->owner->task.removeActor(lingeringSheet, false);
        delete lingeringSheet;
    }
    // The new sheet becomes the held one, and the next fadeout finds it through lingeringSheet.
    lingeringSheet = new FadeOutSheet(manager, kKeepSheetPicture);
    lingeringSheet->start();
    return true;
}

bool fadeinCommand(CommandArgs& a) {
    // The fade-in sheet is started and not kept here.
    if (a.event.manager)
        (new FadeInSheet(a.event.manager))->start();
    return true;
}

bool shakeCommand(CommandArgs& a) {
    // With no arguments this uses 50 frames and amplitude 8; with one argument only the amplitude
    // keeps its default.
    const int32_t frames = a.count() > 0 ? a.number(0) : kShakeFrames;
    const int32_t amplitude = a.count() > 1 ? a.number(1) : kSceneCommandsShakeAmplitude;
    if (GameView* view = sceneView(a.event))
        view->shake(frames, amplitude);
    return false;
}

bool zoomCommand(CommandArgs& a) {
    const int32_t value = a.number(0);
    // Without a player controller the zoom value is dropped.
    if (Player* player = a.event.playerController())
        player->setZoomTarget(value);
    return false;
}

Point sceneCommandsRectMiddle(const Chara& object) {
    // The middle of the object's rectangle, from halfwayBetween on each axis.
    return {halfwayBetween(object.left, object.right), halfwayBetween(object.top, object.bottom)};
}

// The map point a name stands for: a spot or route object, a battle unit, or the spot where a
// person is.
std::optional<Point> findViewTarget(const GameEvent& event, const std::string& name) {
    // Lookups run in a fixed order: map object, then battle unit, then the person's spot. A name
    // that matches several resolves to the first one found.
    if (const SpotElm* spot = event.findMapObject(name))
        return sceneCommandsRectMiddle(*spot);
    if (const Unit* unit = event.findBattleUnit(name, true))
        return sceneCommandsRectMiddle(*unit);
    if (!event.gameData)
        return std::nullopt;
    const UnitData* person = event.gameData->findPerson(name);
    const SpotData* home = person ? person->getSpot() : nullptr;
    const Spot* object = home ? home->getMapObject() : nullptr;
    // The placeholder of a spot the map does not show stands nowhere.
    if (!object || !object->isOnMap())
        return std::nullopt;
    return sceneCommandsRectMiddle(*object);
}

// The target of scroll, scroll2 and locate: a name, or two numbers when the form asks for them.
std::optional<Point> readViewTarget(CommandArgs& a, bool numbers) {
    if (numbers) {
        const int32_t x = a.number(0);
        const int32_t y = a.number(1);
        return Point{x, y};
    }
    return findViewTarget(a.event, a.text(0));
}

bool scrollToTarget(CommandArgs& a, bool saveBackPoint) {
    // Two or more arguments make scroll and scroll2 read x and y as numbers; otherwise the first
    // argument is a name.
    const std::optional<Point> target = readViewTarget(a, a.count() >= 2);
    Player* player = a.event.playerController();
    if (!target || !player)
        return false;
    // Only scroll stores the window's current top-left corner. After scroll2, backScroll still
    // returns to where the last scroll started, or to 0,0 if no scroll has run.
    if (saveBackPoint && player->gameWindow)
        backScrollPoint = {player->gameWindow->rect().left, player->gameWindow->rect().top};
    player->scrollToCentre(target->x, target->y);
    return false;
}

bool scrollCommand(CommandArgs& a) {
    return scrollToTarget(a, true);
}

bool scroll2Command(CommandArgs& a) {
    return scrollToTarget(a, false);
}

bool backScrollCommand(CommandArgs& a) {
    // The stored point is a window corner, not a centre, so this uses scrollTo rather than
    // scrollToCentre.
    if (Player* player = a.event.playerController())
        player->scrollTo(backScrollPoint.x, backScrollPoint.y);
    return false;
}

bool locateCommand(CommandArgs& a) {
    // locate treats exactly two arguments as numbers, so three arguments take the name form,
    // unlike scroll.
    const std::optional<Point> target = readViewTarget(a, a.count() == 2);
    if (Player* player = a.event.playerController(); target && player)
        player->jumpToCentre(target->x, target->y);
    return false;
}

bool showImageCommand(CommandArgs& a) {
    GameEvent& event = a.event;
    const std::string& file = a.literal(0);
    // A negative coordinate is a percentage of the screen size, through screenPosition. The layer
    // is 0 unless a fourth argument is given.
    const int32_t x = screenPosition(a.number(1), screenWidth);
    const int32_t y = screenPosition(a.number(2), screenHeight);
    const int32_t layer = a.count() > 3 ? a.number(3) : 0;
    MemoryDC picture;
    if (!readScenePicture(file, picture))
        return false;
    const int32_t width = picture.width(), height = picture.height();
    auto view = std::make_unique<FrontView>();
    view->texture = createTextureFromDC(Rect{0, 0, width, height}, picture, kUploadOwnAlpha, true, true);
    releaseMemoryDC(picture);
    // The right and bottom edges are summed in 64 bits and saturated, so a large position cannot
    // wrap.
    view->rect = Rect{x, y, saturate(int64_t(x) + width), saturate(int64_t(y) + height)};
    view->layer = layer;
    if (event.gameWindow)
        event.gameWindow->addFrontView(view.get());
    // The entry is keyed by the file name, which hideImage later uses to find the views.
    event.eventImages.emplace(file, std::move(view));
    return false;
}

bool hideImageCommand(CommandArgs& a) {
    GameEvent& event = a.event;
    const auto [first, last] = event.eventImages.equal_range(a.literal(0));
    // Every view under the name leaves the window before erase destroys the owned views, so the
    // window holds no pointer to a destroyed view.
    for (auto it = first; it != last; ++it)
        if (event.gameWindow)
            event.gameWindow->removeFrontView(it->second.get());
    event.eventImages.erase(first, last);
    return false;
}

bool showCharaCommand(CommandArgs& a) {
    GameEvent& event = a.event;
    const std::string& name = a.literal(0);
    const int32_t x = a.number(1);
    const int32_t y = a.number(2);
    const size_t count = a.count();
    const int32_t givenWidth = count > 3 ? a.number(3) : 0;
    const int32_t givenHeight = count > 4 ? a.number(4) : 0;
    GameWindow* window = event.gameWindow;
    // A chara already shown under this name is only moved to the new position; any size arguments
    // are ignored.
    if (const auto it = event.eventCharas.find(name); it != event.eventCharas.end()) {
        Block* block = it->second;
        if (window)
            window->removeChara(block, false);
        Block::placeAt(block, x, y);
        if (window)
            window->addChara(block);
        return false;
    }
    int32_t width = 0, height = 0;
    // Three arguments use the picture's own size and five use the given size. Four leave width and
    // height at 0, so the check below rejects the command.
    if (count == 3) {
        const Rect picture = getImageRect(name);
        width = spanBetween(picture.left, picture.right);
        height = spanBetween(picture.top, picture.bottom);
    } else if (count == 5) {
        width = givenWidth;
        height = givenHeight;
    }
    width = pictureSide(width);
    height = pictureSide(height);
    if (width <= 0 || height <= 0)
        return false;
    // The block is anchored at the bottom middle of the given box. For x=100, y=50 and 64x96, that
    // is (132, 146).
    Block* block = Block::showChara(window, saturate(int64_t(x) + width / 2), saturate(int64_t(y) + height),
                                    width, height, name);
    if (window)
        window->addChara(block);
    event.eventCharas.emplace(name, block);
    return false;
}

bool hideCharaCommand(CommandArgs& a) {
    GameEvent& event = a.event;
    const auto it = event.eventCharas.find(a.literal(0));
    if (it == event.eventCharas.end())
        return false;
    // The pool keeps the block for its next use.
    if (event.gameWindow)
        event.gameWindow->removeChara(it->second, false);
    event.eventCharas.erase(it);
    return false;
}

bool reverseCharaCommand(CommandArgs& a) {
    const auto it = a.event.eventCharas.find(a.literal(0));
    // An unknown name does nothing.
    if (it != a.event.eventCharas.end())
        Block::reverseImage(it->second);
    return false;
}

} // namespace

// Maps each command name to its handler. The table is built once, on first use.
const std::vector<CommandEntry>& sceneCommands() {
    static const std::vector<CommandEntry> table = {
        {"setbcg", setbcgCommand},
        {"chgbcg", chgbcgCommand},
        {"fadeout", fadeoutCommand},
        {"fadein", fadeinCommand},
        {"shake", shakeCommand},
        {"zoom", zoomCommand},
        {"scroll", scrollCommand},
        {"scroll2", scroll2Command},
        {"backScroll", backScrollCommand},
        {"locate", locateCommand},
        {"showImage", showImageCommand},
        {"hideImage", hideImageCommand},
        {"showChara", showCharaCommand},
        {"hideChara", hideCharaCommand},
        {"reverseChara", reverseCharaCommand},
    };
    return table;
}

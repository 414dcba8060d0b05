// The player's message display: the message window, the speaker's picture and the name label,
// and the closing of the world-map windows.
#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/MsgMark.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PictureWnd.h"
#include "flow/ToolWnd.h"
#include "flow/Player.h"
#include "worldui/CharaWnd.h"
#include "worldui/HeroMemberWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/ExpresElement.h"
#include "worldui/DungeonWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/WorldWindowLog.h"

#include <optional>
#include <string>
#include <vector>

namespace {

GameTask* playerTask(const GameWindow* window) {
    return window ? window->task() : nullptr;
}

// The speaker's "picture": the person's unit or class value, else the unit block of that name.
std::string speakerPicture(GameData& data, std::string_view id) {
    if (const UnitData* person = data.findPerson(id))
        return person->getUnitOrClassValue("picture").text;
    return data.getUnitOrClassValue(id, "picture").text;
}

} // namespace

void Player::showMessage(std::string_view person, std::string_view speaker, std::string_view text) {
    GameEvent& event = gameEvent ? *gameEvent : gameManager.gameEvent;
    GameData& data = gameData ? *gameData : gameManager.gameData;
    if (event.inBattle)
        if (GameTask* task = playerTask(gameWindow))
            task->beginModal("message");
    messageShown = true;
    event.messageWait = true;
    clearSelection();
    // Hiding keeps a window on the list, so the walk works on a copy.
    const std::vector<FrameWnd*> windows = openWindows;
    for (FrameWnd* window : windows)
        if (!dynamic_cast<MsgMark*>(window))
            window->hide();
    std::optional<std::string_view> shownSpeaker;
    if (!speaker.empty())
        shownSpeaker = speaker;
    else if (!person.empty())
        shownSpeaker = person;
    messageWnd.setMessage(text, shownSpeaker);
    if (person.empty()) {
        nameLabelWnd.close(true);
        closePicture();
        return;
    }
    const std::string id = ExpresString::evaluate(event, ExpresString(std::string(person)));
    nameLabelWnd.setName(id, messageWnd);
    const std::string picture = speakerPicture(data, id);
    if (picture.empty()) {
        closePicture();
        return;
    }
    for (const PictureWnd& window : pictureWnd)
        if (!window.isFree() && window.pictureName == picture)
            return;
    closePicture();
    // The message window may still be zooming open: its place is where it ends.
    const Rect& shown = messageWnd.restingRect();
    const bool floor = data.getContextString("picture_floor", "msg") == "bottom";
    showPicture(3, picture, shown.right, floor ? screenHeight : shown.top);
}

void Player::endMessage(bool restoreAll) {
    if (!messageShown)
        return;
    const GameEvent* event = gameEvent ? gameEvent : &gameManager.gameEvent;
    GameTask* task = playerTask(gameWindow);
    if (event->inBattle && task)
        task->endModal("message");
    messageShown = false;
    // A busy world map or a running modal keeps the other windows hidden for a later call.
    const bool keepHidden =
        (event->gameMode == 1 && event->isBusy()) || (event->gameMode == 2 && task && task->isModal());
    const std::vector<FrameWnd*> windows = openWindows;
    for (FrameWnd* window : windows) {
        // The minimap is the battle's map: it never waits for the busy part to end.
        if (restoreAll || dynamic_cast<MsgMark*>(window) || window == &miniMapWnd || !keepHidden) {
            window->restore();
            continue;
        }
        messageShown = true;
    }
    messageWnd.close(true);
    nameLabelWnd.close(true);
    closePicture();
}

void Player::closeUnitWindows() {
    if (charaWnd.hidden)
        return;
    charaWnd.FadeWnd::close(true);
    statusWnd.close(true);
    mercenaryWnd.close(true);
    charaWnd.cancelDrag();
}

void Player::closeWorldWindows() {
    closeUnitWindows();
    closePicture();
    if (gameData)
        gameData->showZoneColors(false);
    warWnd.close();
    statusWnd.close(true);
    spotMercenaryWnd.close(true);
    helpWnd.close(true);
    toolWnd.close(true);
    menuWnd2.close(true);
    heroMemberWnd.close(true);
    if (!statusWnd.hidden)
        statusWnd.close(true);
    powersInfoWnd.close(true);
    personsInfoWnd.close(true);
    diploWnd.close();
    dungeonWnd.close(true);
    poliWnd.close(true);
    if (!mercenaryWnd.hidden)
        mercenaryWnd.close(true);
    menuWnd.close(true);
    heroMenuWnd.close(true);
    politicsWnd.close(true);
}

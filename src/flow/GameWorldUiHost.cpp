/*
 * Implements the world-map windows' host with one stateless object. Requests that need no owner go
 * straight to the flow's global help, detail, menu, tool, picture and dialog windows. Requests
 * made for a window find the Player through the window's controller, and from it the game state,
 * and do nothing (or return nothing, false or null) when either is missing. startBannerBattle
 * alone does more than forward: it clears the map and fills the game state's battle fields for a
 * fight at the person's spot.
 */
#include "flow/GameWorldUiHost.h"

#include "engine/ui/FrameWnd.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/PictureWnd.h"
#include "flow/MessageWnd.h"
#include "flow/Player.h"
#include "flow/ToolWnd.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

namespace {

// The player who opened the window, or none.
Player* gameWorldUiHostPlayer(const FrameWnd& window) {
    // Null for a window that no player opened or whose player detachWindowsOf cleared; every
    // window-bound method below then does nothing.
    return window.controller;
}

GameEvent* gameWorldUiHostEvent(const FrameWnd& window) {
    Player* player = gameWorldUiHostPlayer(window);
    // Null either when the window has no player or when that player carries no game state.
    return player ? player->gameEvent : nullptr;
}

class GameWorldUiHost final : public WorldUiHost {
  public:
    void showHelp(std::string_view text) override { helpWnd.showText(text); }
    void showSkillHelp(std::string_view skillName, const UnitData* person) override {
        helpWnd.showDataHelp(skillName, person);
    }
    void closeHelp(bool animate) override { helpWnd.close(animate); }
    void openDetail(const UnitData& person, bool unitFirst) override { detailWnd.openFor(person, unitFirst); }
    bool isDetailOpen(bool flag) const override { return detailWnd.isOpen(flag); }
    void closeDetail(bool animate) override { detailWnd.close(animate); }
    void redrawMainMenu() override { menuWnd.redraw(true, false); }
    plat::Rect mainMenuRestingRect() const override { return menuWnd.restingRect(); }
    void closeSecondMenu(bool animate) override { menuWnd2.close(animate); }
    void openTools(const plat::Point& at) override { toolWnd.open(true, at); }
    void showPicture(int32_t slot, const std::string& pictureName, int32_t x, int32_t y) override {
        ::showPicture(slot, pictureName, x, y);
    }
    void closePicture() override { ::closePicture(); }
    // An error box: no title or tag, one button, 50 frames, the error1 sound and no face.
    void showErrorBox(std::string_view text) override { dialogWnd.showDialog("", text, "", 1, 50, "error1", ""); }
    bool isQuestionAsked(std::string_view tag) const override {
        // A tag counts as asked while it is on screen or still waiting in the queue: with quit
        // showing and save queued, both answer true and any other tag false.
        if (dialogWnd.currentTag == tag)
            return true;
        return std::any_of(dialogWnd.queue.begin(), dialogWnd.queue.end(),
                           [tag](const DialogEntry& entry) { return entry.tag == tag; });
    }
    std::vector<int32_t> faceColourKey() const override { return ::faceColourKey(); }

    void showDialog(const FrameWnd& window, std::string_view message, std::string_view tag, int32_t buttons,
                    int32_t frames, const char* sound) override {
        if (Player* player = gameWorldUiHostPlayer(window))
            player->showDialog(message, tag, buttons, frames, sound);
    }
    void showError(const FrameWnd& window, std::string_view text) override {
        if (Player* player = gameWorldUiHostPlayer(window))
            player->showError(text);
    }
    void closeUnitWindows(const FrameWnd& window) override {
        if (Player* player = gameWorldUiHostPlayer(window))
            player->closeUnitWindows();
    }
    void closeWorldWindows(const FrameWnd& window) override {
        if (Player* player = gameWorldUiHostPlayer(window))
            player->closeWorldWindows();
    }
    FrameWnd* findWindowAt(const FrameWnd& window, int32_t x, int32_t y) const override {
        Player* player = gameWorldUiHostPlayer(window);
        return player ? player->findWindowAt(x, y) : nullptr;
    }
    void scrollTo(const FrameWnd& window, int32_t x, int32_t y) override {
        if (Player* player = gameWorldUiHostPlayer(window))
            player->scrollTo(x, y);
    }
    std::optional<plat::Point> scrollTarget(const FrameWnd& window) const override {
        Player* player = gameWorldUiHostPlayer(window);
        // kNoneValue in the X coordinate alone marks no target; Y is returned as it stands
        // whenever X is set.
        if (!player || player->scrollTargetX == kNoneValue)
            return std::nullopt;
        return plat::Point{player->scrollTargetX, player->scrollTargetY};
    }
    bool isPowerTurnRunning(const FrameWnd& window) const override {
        Player* player = gameWorldUiHostPlayer(window);
        // False with no player, so a window without an owner never sees a power turn running.
        return player && player->isPowerTurnRunning();
    }

    void hideSpotMarks(const FrameWnd& window) override {
        if (GameEvent* event = gameWorldUiHostEvent(window))
            event->hideSpotMarks();
    }
    void hideSpotMarksOfKind(const FrameWnd& window, int32_t kind) override {
        if (GameEvent* event = gameWorldUiHostEvent(window))
            event->hideSpotMarksOfKind(kind);
    }
    void startBannerBattle(const FrameWnd& window, UnitData& person) override {
        // The flag hiding and the window closing come before the checks below, each needing only
        // its own owner, so they happen even when no battle is set up.
        GameEvent* event = gameWorldUiHostEvent(window);
        if (event)
            event->heroFlag.hide();
        if (Player* player = gameWorldUiHostPlayer(window))
            player->closeWorldWindows();
        if (!event)
            return;
        // The battle is prepared before the spot is looked up; a person with no spot returns here
        // with the battle fields below left as they were.
        event->prepareBattle();
        // The banner is fought for where the person stands: its troop attacks under the player, the
        // spot's holder (its garrison, or a neutral spot's monsters) defends, and a won battle
        // founds the person's power at the spot.
        SpotData* spot = person.getSpot();
        if (!spot)
            return;
        event->battleSpot = spot;
        event->battleParties.clear();
        // The previous parties are dropped, leaving a single entry: the spot's id mapped to 0.
        event->battleParties.emplace(spot->id, 0);
        // A roaming person serves no power: the neutral one.
        event->attackingPower = person.getPower();
        event->defendingPower = spot->getPower();
        event->attackerCommander = event->player;
        event->defenderCommander = event->enemy1;
        event->playerAttacks = true;
        event->playerDefends = false;
        event->personTroopLeader = person.id;
        event->bannerSpot = spot->id;
    }
};

} // namespace

WorldUiHost& gameWorldUiHost() {
    // A function-local static: built on the first call, with thread-safe initialisation by the
    // language's rules, and destroyed at exit.
    static GameWorldUiHost host;
    return host;
}

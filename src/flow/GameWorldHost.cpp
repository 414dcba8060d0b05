/*
 * Fills the world turn's host table with lambdas and hands its address to the world. The entries
 * come in three runs: those working on the game state (event starts, battle set-up, spot marks,
 * flags, sound, the congratulation caption), those forwarding to a Player, and those touching the
 * global dialog, menu, turn and hero-menu windows. The table is a namespace-scope constant, so its
 * address stays valid for the whole run.
 */
#include "flow/GameWorldHost.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "base/HeadlessTrace.h"
#include "base/Utility.h"
#include "engine/ui/MessageSheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "world/WorldHost.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/TurnWnd.h"

namespace {

// Each entry binds to the WorldHost member in the same position, so the order here must follow its
// declaration.
const WorldHost kGameWorldHost = {
    [](const GameEvent& event) { return event.gameData; },
    [](const GameEvent& event) { return event.playerController(); },
    [](const GameEvent& event) { return event.isBusy(); },
    [](GameEvent& event, std::string_view name, int32_t mode, bool onTop, int32_t storyKind) {
        event.startEvent(name, mode, onTop, storyKind);
    },
    [](GameEvent& event) { event.prepareBattle(); },
    [](GameEvent& event, UnitData& person, bool attacking) {
        // The troop leader is set on every call; only an attacking call also makes the player the
        // attacking commander and enemy1 the defender, while a defending call leaves those fields
        // as they were.
        event.personTroopLeader = person.id;
        if (!attacking)
            return;
        event.attackerCommander = event.player;
        event.defenderCommander = event.enemy1;
        event.playerAttacks = true;
        event.playerDefends = false;
    },
    [](GameEvent& event) { event.hideSpotMarks(); },
    [](GameEvent& event, PowerData* power, int32_t kind) { event.markSpotsOfPower(power, kind); },
    [](GameEvent& event) -> HeroFlagObj& { return event.heroFlag; },
    [](GameEvent& event) -> HeroFlagObj& { return event.extraFlags[0]; },
    [](GameEvent& event, const char* name) {
        // A game state with no manager plays nothing.
        if (event.manager)
            event.manager->playSound(name, nullptr);
    },
    [](GameEvent& event) {
        GameManager* manager = event.manager;
        if (!manager)
            return;
        // The caption sits at 40% of the screen height, rounded: a 600-pixel screen puts it at y
        // 240.
        const int32_t y = roundToInt(0.4 * screenHeight);
        (new MessageSheet(y, 50, manager, "Congratulation", nullptr, 40))->start();
        traceHeadless("caption", "Congratulation");
        manager->music.play("_fanfare.mid", 0, false, kNoneValue, false);
        manager->music.setVolume(-1000, false);
    },

    [](Player& player, std::string_view text, std::string_view tag, int32_t buttons, std::string_view face,
       int32_t frames, const char* sound) {
        // An empty face name picks the plain dialog and any other name the face dialog, with the
        // other arguments passed unchanged.
        if (face.empty())
            player.showDialog(text, tag, buttons, frames, sound);
        else
            player.showFaceDialog(text, tag, buttons, face, frames, sound);
    },
    [](Player& player, std::string_view person, std::string_view speaker, std::string_view text) {
        player.showMessage(person, speaker, text);
    },
    [](Player& player) { player.clearSelection(); },
    [](Player& player, const Spot* spot) { player.scrollToSpot(spot); },
    [](Player& player, int32_t x, int32_t y) { player.scrollToCentre(x, y); },
    [](const Player& player) { return player.isViewMoving(); },
    [](Player& player) { player.closeWorldWindows(); },
    [](Player& player) { player.beginTurn(); },

    [](std::string_view text, std::string_view tag, int32_t buttons, int32_t frames, const char* sound,
       std::string_view face) { dialogWnd.showDialog("", text, tag, buttons, frames, sound, face); },
    [](const PowerData* a, std::string_view text, const PowerData* b, const PowerData* c, int32_t frames) {
        dialogWnd.showConfirmDialog(a, text, b, c, frames);
    },
    [] { return menuWnd2.isOpen(true) && menuWnd2.isAnimating(); },
    [] { menuWnd2.close(true); },
    [] { turnWnd.refresh(); },
    [](UnitData* person) {
        heroMenuWnd.setPerson(person);
        heroMenuWnd.refresh();
    },
};

} // namespace

void installWorldHost() {
    // Passes the address of the constant table above, which lives for the whole run.
    setWorldHost(&kGameWorldHost);
}

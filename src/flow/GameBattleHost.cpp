/*
 * Fills the battle's host interface for this game: each override hands the call to the matching
 * GameManager member, Player member or global window, so calls made through the interface reach
 * the player's selection, view, dialogs and help. The methods without a manager or player argument
 * read the global gameManager, and windowState prefers the controller's own event over it.
 * installBattleHost hands the battle one function-local static host, so the pointer it registers
 * stays valid for the rest of the run.
 */
#include "flow/GameBattleHost.h"

#include "battle/BattleHost.h"
#include "flow/GameManager.h"
#include "flow/BattleSelection.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"

namespace {

class GameBattleHost final : public BattleHost {
  public:
    // The running state and stage are those of the global gameManager.
    BattleState& runningState() override { return gameManager.gameEvent; }
    BattleState& stateOf(GameManager& manager) override { return manager.gameEvent; }
    GameMngBase& engineOf(GameManager& manager) override { return manager; }
    GameData& dataOf(GameManager& manager) override { return manager.gameData; }
    NewGameStage& stageOf(GameManager& manager) override { return manager.stage; }
    NewGameStage& runningStage() override { return gameManager.stage; }
    // A null controller, or one without its own event, falls back to the global manager's event.
    BattleState& windowState(const Player* controller) override {
        return controller && controller->gameEvent ? *controller->gameEvent : gameManager.gameEvent;
    }

    // A Player is itself the commander: it converts to Enemy by reference, with no lookup.
    Enemy& commanderOf(Player& player) override { return player; }
    const Enemy& commanderOf(const Player& player) override { return player; }
    // Null when the commander is null or not a Player; const is dropped so the battle can act on
    // the player.
    Player* playerOf(const Person* commander) override {
        return const_cast<Player*>(dynamic_cast<const Player*>(commander));
    }
    // May be null: the player's event and data pointers are returned as they are.
    BattleState* stateOf(const Player& player) override { return player.gameEvent; }
    GameData* dataOf(const Player& player) override { return player.gameData; }

    std::list<Troop*>& troopSelection(Player& player) override { return player.troopSelection; }
    Troop& unitSelection(Player& player) override { return player.unitSelectionTroop; }
    const std::list<Troop*>& selectedTroops(Player& player) override { return player.selectedTroops(); }
    int32_t formationMode(const Player& player) override { return player.formationMode(); }
    void setFormationMode(Player& player, int32_t mode) override { player.setFormationMode(mode); }
    bool isTroopSelected(const Player& player, const Troop* troop) override {
        return player.isTroopSelected(troop);
    }
    void selectTroop(Player& player, Troop* troop) override { player.selectTroop(troop); }
    void unselectTroop(Player& player, Troop* troop) override { player.unselectTroop(troop); }
    void deselectTroop(Player& player, Troop* troop) override { player.deselectTroop(troop); }
    void addUnitToSelection(Player& player, Unit* unit) override { player.addUnitToSelection(unit); }
    void removeUnitFromSelection(Player& player, Unit* unit) override {
        player.removeUnitFromSelection(unit);
    }
    void refreshUnitSelection(Player& player) override { player.refreshUnitSelection(); }
    void prepareBattleSelection(Player& player) override { player.prepareBattleSelection(); }
    void selectAllTroops(Player& player, int32_t kind) override { player.selectAllTroops(kind); }
    void selectUnitsByHealth(Player& player, double threshold, bool below) override {
        player.selectUnitsByHealth(threshold, below);
    }
    bool orderSelectionTo(Player& player, int32_t x, int32_t y) override {
        return player.orderSelectionTo(x, y);
    }
    bool lockOnShown(const Player& player) override { return player.lockOnFlag.shown(); }

    const Dot& viewMarker(Player& player) override { return player.viewMarker; }
    void scrollToCentre(Player& player, int32_t x, int32_t y) override { player.scrollToCentre(x, y); }
    void jumpTo(Player& player, int32_t x, int32_t y) override { player.jumpTo(x, y); }
    void jumpToCentre(Player& player, int32_t x, int32_t y) override { player.jumpToCentre(x, y); }
    void removeOpenWindow(Player& player, FrameWnd* window) override { player.removeOpenWindow(window); }
    void showDialog(Player& player, std::string_view message, std::string_view tag, int32_t buttons,
                    int32_t frames, const char* sound) override {
        player.showDialog(message, tag, buttons, frames, sound);
    }
    void showMessage(Player& player, std::string_view person, std::string_view speaker,
                     std::string_view text) override {
        player.showMessage(person, speaker, text);
    }

    // The help window is the single global one, not one per player.
    void showHelp(std::string_view text) override { helpWnd.showText(text); }
    void closeHelp() override { helpWnd.close(true); }
    void refreshSelectionWindows() override { refreshBattleSelectionWindows(); }
};

} // namespace

void installBattleHost() {
    static GameBattleHost host;
    setBattleHost(&host);
}

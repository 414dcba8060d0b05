#pragma once
// What the game data asks of the world-turn controller, the event runner and the map's spot objects,
// which are built above it. The game data keeps only pointers to them (GameData::gameCtrl,
// GameData::gameEvent, SpotData::getMapObject) and calls them through these tables. GameCtrl's and
// GameEvent's constructors fill theirs, so that table is in place whenever there is an object to
// call. A table asked for before it was filled stops the program with a message rather than doing
// nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameCtrl;
class GameEvent;
class SaveInStream;
class SaveOutStream;
class Spot;

// The turn state of a save file.
struct SavedTurnState {
    bool stopped = false;
    bool gameClear = false;
    int32_t turn = 0;
    int32_t phase = 0;
    std::vector<std::string> powerOrder;
};
void writeTurnState(SaveOutStream& out, bool stopped, bool gameClear, int32_t turn, int32_t phase,
                    const std::vector<std::string>& powerOrder);
SavedTurnState readTurnState(SaveInStream& in);

struct GameCtrlHooks {
    int32_t (*turn)(const GameCtrl& ctrl);
    int32_t (*phase)(const GameCtrl& ctrl);
    bool (*delegated)(const GameCtrl& ctrl);
    void (*clearForNewWorld)(GameCtrl& ctrl);
    void (*beginGame)(GameCtrl& ctrl);
    // Lets a stopped world turn run again.
    void (*clearStopped)(GameCtrl& ctrl);
    void (*saveState)(const GameCtrl& ctrl, SaveOutStream& out);
    void (*applyState)(GameCtrl& ctrl, const SavedTurnState& state);
    void (*resumeAfterLoad)(GameCtrl& ctrl);
};

struct GameEventHooks {
    void (*clearSpotObjects)(GameEvent& event);
    void (*clearScript)(GameEvent& event);
    void (*logNotice)(GameEvent& event, std::string_view text, int32_t number, std::string_view sound,
                      std::string_view face);
    Spot* (*findSpotObject)(const GameEvent& event, std::string_view name);
    // The soldiers' pay shown to the player, when there is one.
    void (*showPayNotice)(GameEvent& event, const std::string& text);
    // A loaded game is in place: the player's spot music and the world map's tiles start again.
    void (*afterLoad)(GameEvent& event);
    // The first entry of the scripts' string variable, empty when it has none.
    std::string (*firstStringVar)(const GameEvent& event, std::string_view name);
};

// The world map's spot objects, as the records ask after theirs.
struct MapObjectHooks {
    // The object of a spot with none on the map: one for all, never shown.
    Spot* (*placeholder)();
    bool (*isShown)(const Spot& spot);
};

void setGameCtrlHooks(const GameCtrlHooks* hooks);
void setGameEventHooks(const GameEventHooks* hooks);
// The world gives these at the game's start-up (GameManager's constructor), before a record asks.
void setMapObjectHooks(const MapObjectHooks* hooks);
const GameCtrlHooks& gameCtrlHooks();
const GameEventHooks& gameEventHooks();
const MapObjectHooks& mapObjectHooks();

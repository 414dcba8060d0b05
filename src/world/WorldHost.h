#pragma once
// What the world turn asks of the game built above it: the event runner's events, spot marks and
// flags, the human player's dialogs and view, and the world map's windows. The world keeps only
// pointers to the runner and the player (GameData::gameEvent, the runner's player) and calls them
// through this table. The event runner's constructor fills it, so it is in place whenever there is
// a runner; a table asked for before it was filled stops the program with a message.
#include <cstdint>
#include <string_view>

class GameData;
class GameEvent;
class HeroFlagObj;
class Player;
class PowerData;
class Spot;
class UnitData;

struct WorldHost {
    // --- the event runner ---
    GameData* (*gameData)(const GameEvent& event);
    // The human side's controller; none before the start-up.
    Player* (*player)(const GameEvent& event);
    // An event script is on the frame stack, or a flag marches.
    bool (*isBusy)(const GameEvent& event);
    void (*startEvent)(GameEvent& event, std::string_view name, int32_t mode, bool onTop, int32_t storyKind);
    // The world map's way into a battle.
    void (*prepareBattle)(GameEvent& event);
    // The battle just prepared is one the person played alone fights with its own troop, attacking
    // or defending.
    void (*personTroopJoins)(GameEvent& event, UnitData& person, bool attacking);
    // Every shown ring of a shown spot off.
    void (*hideSpotMarks)(GameEvent& event);
    // Rings the shown spots of the power; kNoneValue gives the power mark.
    void (*markSpotsOfPower)(GameEvent& event, PowerData* power, int32_t kind);
    // The played or watched person's flag, and the flag that carries the march of a person who rises
    // against its power.
    HeroFlagObj& (*heroFlag)(GameEvent& event);
    HeroFlagObj& (*rebelFlag)(GameEvent& event);
    // Nothing without a manager.
    void (*playSound)(GameEvent& event, const char* name);
    // The won war's caption and fanfare; nothing without a manager.
    void (*celebrate)(GameEvent& event);

    // --- the player ---
    // A notice or a question in the dialog window, the player's pointer work cancelled first; an
    // empty face is none, a null sound the default sound.
    void (*showDialog)(Player& player, std::string_view text, std::string_view tag, int32_t buttons,
                       std::string_view face, int32_t frames, const char* sound);
    // A person's words in the message window.
    void (*showMessage)(Player& player, std::string_view person, std::string_view speaker,
                        std::string_view text);
    // Cancels the pointer interaction: drag, route, captured and hovered window.
    void (*clearSelection)(Player& player);
    // The placeholder of a spot the map does not show is passed over.
    void (*scrollToSpot)(Player& player, const Spot* spot);
    void (*scrollToCentre)(Player& player, int32_t x, int32_t y);
    bool (*isViewMoving)(const Player& player);
    void (*closeWorldWindows)(Player& player);
    // Every frame of the player's phase.
    void (*beginTurn)(Player& player);

    // --- the world map's windows ---
    // Queues a notice or question in the dialog window as it is, with or without a player.
    void (*queueDialog)(std::string_view text, std::string_view tag, int32_t buttons, int32_t frames,
                        const char* sound, std::string_view face);
    // The notice of a pact between two computer powers, with both masters' faces.
    void (*queuePactNotice)(const PowerData* a, std::string_view text, const PowerData* b, const PowerData* c,
                            int32_t frames);
    // The second main menu (never opened, closed all the same): open and still in its animation.
    bool (*menuAnimating)();
    void (*closeMenu)();
    // The turn label redrawn and shown.
    void (*refreshTurnLabel)();
    // The single-person panel shows the person; none closes it.
    void (*showHeroPanel)(UnitData* person);
};

// The game gives this at its start-up (the event runner's constructor), before the world asks.
void setWorldHost(const WorldHost* host);
const WorldHost& worldHost();

// The event commands of music and sound effects.
#include "flow/GameManager.h"
#include "engine/MusicManager.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/ScriptValue.h"
#include "scriptlang/NoneValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// None without an audio device's owner, as in tests.
MusicManager* musicOf(CommandArgs& a) {
    return a.event.manager ? &a.event.manager->music : nullptr;
}

// Script names come without an extension; the MIDI suffix is added here.
std::string musicFile(std::string_view name) {
    return std::string(name) + ".mid";
}

// Script music replaces the played person's own music as well.
void clearMusicFlags(GameEvent& event) {
    event.worldMusicFlag = false;
    if (Player* player = event.playerController())
        player->spotMusic = false;
}

// The context list's pieces in a random order; an empty list leaves the music and the flags as
// they are. True when the list was played.
bool playContextList(CommandArgs& a, std::string_view listKey, std::string_view volumeKey) {
    // Each list entry's text becomes a file name. The volume is applied only when the context
    // gives a non-zero one, so a zero keeps the current volume. Without a music manager, a
    // non-empty list still counts as played, and the caller's flags change.
    GameData& data = *a.event.gameData;
    std::vector<std::string> names;
    for (const ScriptElement* entry : data.getContextList(listKey).elements)
        names.push_back(musicFile(textOf(entry)));
    if (names.empty())
        return false;
    const int32_t volume = data.contextInt(volumeKey);
    if (MusicManager* music = musicOf(a)) {
        music->playList(names);
        if (volume != 0)
            music->setVolume(volume, true);
    }
    return true;
}

// Playing the world list turns world music on and the played person's spot music off; an empty
// list changes neither.
bool playWorldCommand(CommandArgs& a) {
    if (playContextList(a, "world_bgm", "world_volume")) {
        a.event.worldMusicFlag = true;
        if (Player* player = a.event.playerController())
            player->spotMusic = false;
    }
    return false;
}

// A played battle list clears both flags, as any other script music does.
bool playBattleCommand(CommandArgs& a) {
    if (playContextList(a, "battle_bgm", "battle_volume"))
        clearMusicFlags(a.event);
    return false;
}

bool playSECommand(CommandArgs& a) {
    const std::string& name = a.literal(0);
    if (a.event.manager)
        a.event.manager->playSound(name, nullptr);
    return false;
}

// Without arguments it falls back to the world list in gameMode 1 and to the battle list in every
// other mode. Any second argument marks the piece to play without a fade.
bool playBGMCommand(CommandArgs& a) {
    if (a.count() == 0)
        return a.event.gameMode == 1 ? playWorldCommand(a) : playBattleCommand(a);
    const std::string& name = a.literal(0);
    const bool noFade = a.count() >= 2;
    // Only its kind counts: a number there is the author's mistake.
    if (noFade)
        a.literal(1);
    if (MusicManager* music = musicOf(a)) {
        if (noFade)
            music->addNoFadeName(name);
        music->play(musicFile(name), 0, true, kNoneValue, false);
    }
    // The flags are cleared even when there is no music manager.
    clearMusicFlags(a.event);
    return false;
}

bool stopBGMCommand(CommandArgs& a) {
    if (MusicManager* music = musicOf(a))
        music->stop(false);
    return false;
}

bool volumeCommand(CommandArgs& a) {
    // The argument is read before the manager check, so it is evaluated even when nothing plays.
    const int32_t value = a.number(0);
    if (MusicManager* music = musicOf(a))
        music->setVolume(value, false);
    return false;
}

bool loopBGMCommand(CommandArgs& a) {
    // With no arguments nothing changes, not even the flags.
    if (a.count() == 0)
        return false;
    std::vector<std::string> names;
    for (size_t i = 0; i < a.count(); ++i) {
        // Number arguments are passed over; every other argument names one piece of the looped
        // list.
        if (dynamic_cast<const ExpresNum*>(&a.at(i)))
            continue;
        names.push_back(musicFile(a.literal(i)));
    }
    if (MusicManager* music = musicOf(a))
        music->playList(names);
    clearMusicFlags(a.event);
    return false;
}

bool setWorldMusicCommand(CommandArgs& a) {
    a.event.worldMusicFlag = true;
    return false;
}

bool resetWorldMusicCommand(CommandArgs& a) {
    a.event.worldMusicFlag = false;
    return false;
}

} // namespace

// Maps each script command name to its handler; the table is built on the first call and shared
// afterwards.
const std::vector<CommandEntry>& musicCommands() {
    static const std::vector<CommandEntry> table = {
        {"playSE", playSECommand},
        {"playBGM", playBGMCommand},
        {"stopBGM", stopBGMCommand},
        {"volume", volumeCommand},
        {"loopBGM", loopBGMCommand},
        {"playWorld", playWorldCommand},
        {"playBattle", playBattleCommand},
        {"setWorldMusic", setWorldMusicCommand},
        {"resetWorldMusic", resetWorldMusicCommand},
    };
    return table;
}

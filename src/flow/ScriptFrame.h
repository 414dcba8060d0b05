#pragma once
// One level of the event-script frame stack.
#include "scriptlang/ScriptElement.h"

#include <cstdint>
#include <memory>
#include <string>

struct ScriptFrame {
    static constexpr int32_t kBlock = 0;
    static constexpr int32_t kIf = 1;
    static constexpr int32_t kWhile = 2;

    // A copy of the list being run; the elements belong to the script database.
    std::unique_ptr<ScriptElements> elements;
    int32_t nextIndex = 0;
    // 1 world map, 2 battle stage.
    int32_t gameMode = 0;
    int32_t kind = kBlock;
    // The event the frame belongs to (names kept by the game state); none for the stage's own.
    const std::string* event = nullptr;
    // Rounds of the while loops run from this frame: the loop that does not end is the one that
    // turned most.
    int64_t rounds = 0;

    bool exhausted() const { return static_cast<size_t>(nextIndex) >= elements->size(); }
};

// One level of the battle events' own stack: a copy of a branch and the index of its next element.
struct BattleEventFrame {
    std::unique_ptr<ScriptElements> elements;
    int32_t nextIndex = 0;
};

// The event runner of the game state: the frame stack, starting events and running them.
#include "flow/GameManager.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "flow/CommandDispatch.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "scriptlang/GameException.h"
#include "flow/GameScriptRuntime.h"

#include <string>

namespace {

const ScriptPlace* placeOf(const ScriptElement* element) {
    if (const auto* call = dynamic_cast<const ScriptFunc*>(element))
        return &call->place;
    if (const auto* sif = dynamic_cast<const ScriptIF*>(element))
        return &sif->place;
    if (const auto* loop = dynamic_cast<const ScriptWhile*>(element))
        return &loop->place;
    return nullptr;
}

} // namespace

// The parse errors' form: the text, a blank line, the file and the line.
void rethrowWithPlace(const GameException& error, const ScriptElement* element) {
    // A bound met names the line that asked for too much; the line of the call would only mislead.
    if (const auto* limit = dynamic_cast<const LimitError*>(&error); limit && limit->namesPlace())
        throw *limit;
    const ScriptPlace* place = placeOf(element);
    if (!place || !place->file)
        throw error;
    throw GameException(std::string(error.what()) + "\n\nファイル名：" + *place->file + "\n行：" +
                        std::to_string(place->line));
}

// The new frame starts at its first element and takes the event name of the frame below it. Frames
// of ifs, loops and blocks thus still name their event for the endless-event stop; on an empty
// stack the name is null.
void GameEvent::pushFrame(const ScriptElements& elements, int32_t mode, int32_t kind) {
    const std::string* event = scriptFrames.empty() ? nullptr : scriptFrames.back().event;
    scriptFrames.push_back(ScriptFrame{std::make_unique<ScriptElements>(elements), 0, mode, kind, event});
}

void GameEvent::popFrame() {
    scriptFrames.pop_back();
}

// A set's elements never move, so the pointer stays valid while eventNames_ lives, and a name
// already stored gives back the same pointer.
const std::string* GameEvent::eventName(std::string_view name) {
    return &*eventNames_.emplace(name).first;
}

void GameEvent::stopEndlessEvent() const {
    // The loop running from the frame whose loops turned most, among the frames running a loop.
    const ScriptWhile* loop = nullptr;
    // With no loop found, the top frame's event is named and no place is given.
    const std::string* event = scriptFrames.empty() ? nullptr : scriptFrames.back().event;
    int64_t most = -1;
    for (size_t i = 0; i < scriptFrames.size(); ++i) {
        const ScriptFrame& frame = scriptFrames[i];
        // A loop runs above its frame, or, between two rounds, is the top frame's next element.
        const bool above = i + 1 < scriptFrames.size() && scriptFrames[i + 1].kind == ScriptFrame::kWhile;
        // A while that is running was stepped past, so it sits at nextIndex - 1 under its kWhile
        // frame. Between rounds runScript has moved nextIndex back onto it. Any other frame gets
        // -1 and is skipped.
        const int32_t at = above ? frame.nextIndex - 1 : i + 1 == scriptFrames.size() ? frame.nextIndex : -1;
        // Ties keep the lower frame, since only a strictly larger round count replaces the choice.
        if (at < 0 || static_cast<size_t>(at) >= frame.elements->size() || frame.rounds <= most)
            continue;
        if (const auto* w = dynamic_cast<const ScriptWhile*>((*frame.elements)[static_cast<size_t>(at)])) {
            loop = w;
            most = frame.rounds;
            event = frame.event;
        }
    }
    throw GameException(endlessEventText(event, loop ? &loop->place : nullptr));
}

// The event appears in brackets only when known, and the file and line only when the place has a
// file.
std::string GameEvent::endlessEventText(const std::string* event, const ScriptPlace* place) const {
    std::string text = "イベント" + (event ? "「" + *event + "」" : std::string()) + "が終わりません\n" +
                       std::to_string(maxStepsWithoutYield) + "ステップを過ぎても待つことなく動き続けています\n" +
                       "while文の中に wait などの待つ命令が要るかもしれません";
    if (place && place->file)
        text += "\n\nファイル名：" + *place->file + "\n行：" + std::to_string(place->line);
    return text;
}

void GameEvent::fadeToStage(int32_t stage) {
    if (!manager)
        return;
    (new FadeOutSheet(manager, stage))->start();
}

void GameEvent::endMessage() {
    if (player)
        player->endMessage(true);
}

// Nothing runs while a message waits, a dialog is busy or the stack is empty.
void GameEvent::runScript(bool ignoreSheets) {
    budgetSpent_ = false;
    // No event runs: nothing is owed to the bound.
    if (scriptFrames.empty())
        stepsWithoutYield_ = 0;
    if (messageWait || isDialogBusy() || scriptFrames.empty())
        return;
    if (!ignoreSheets && manager && manager->task.isModal())
        return;
    // Every way out but the budget's yields the frame: the count of steps without one starts over.
    struct Yield {
        GameEvent& event;
        // This runs on every return and on an exception thrown through. Only a pass cut by the
        // budget keeps the count, so an event that never waits builds it up over frames.
        ~Yield() {
            if (!event.budgetSpent_)
                event.stepsWithoutYield_ = 0;
        }
    } yield{*this};
    // Each element stepped and each frame dropped costs one step of the budget.
    for (int32_t steps = 0; !scriptFrames.empty(); ++steps) {
        // An endless loop must not freeze the game: the pass ends and resumes next frame.
        if (steps >= stepBudget) {
            budgetSpent_ = true;
            return;
        }
        // With the defaults, 100 budget-cut passes bring the count to 10000000, and the first step
        // of the 101st pass stops the event.
        if (++stepsWithoutYield_ > maxStepsWithoutYield) {
            stepsWithoutYield_ = 0;
            stopEndlessEvent();
        }
        ScriptFrame& top = scriptFrames.back();
        // On each step gameMode follows the top frame, so a command sees the mode of the frame it
        // runs in.
        gameMode = top.gameMode;
        if (top.exhausted()) {
            const int32_t droppedMode = top.gameMode;
            const int32_t droppedKind = top.kind;
            popFrame();
            // When a loop body ends, the parent goes back onto its while and a round is counted.
            // The next step evaluates the condition again, with no fade and no end of the pass.
            if (droppedKind == ScriptFrame::kWhile) {
                if (!scriptFrames.empty()) {
                    --scriptFrames.back().nextIndex;
                    ++scriptFrames.back().rounds;
                }
                continue;
            }
            // Once the whole stack is done, an event of mode 2 (battle) fades back to the world
            // map, and the message closes either way.
            if (scriptFrames.empty()) {
                if (droppedMode == 2)
                    fadeToStage(1);
                endMessage();
                return;
            }
            // If the frame below runs in another mode, the game fades to that stage and the pass
            // ends; the frame resumes there.
            if (scriptFrames.back().gameMode != droppedMode) {
                fadeToStage(scriptFrames.back().gameMode);
                return;
            }
            continue;
        }
        // The index moves on before the step, so a command that ends the pass resumes at the next
        // element.
        const ScriptElement* element = (*top.elements)[static_cast<size_t>(top.nextIndex++)];
        try {
            if (step(element))
                return;
        } catch (const GameException& error) {
            rethrowWithPlace(error, element);
        }
    }
}

// Returns true only for a battle element or for a command that ends the pass. Ifs, loops and
// blocks just push a frame.
bool GameEvent::step(const ScriptElement* element) {
    if (!element)
        return false;
    // Frames pushed here take the mode of the running frame.
    const int32_t mode = gameMode;
    if (dynamic_cast<const ScriptBattle*>(element)) {
        endMessage();
        startScriptBattle();
        return true;
    }
    if (const auto* call = dynamic_cast<const ScriptFunc*>(element))
        return commandHandler ? commandHandler(*this, *call) : interpretCommand1(*this, *call);
    if (const auto* sif = dynamic_cast<const ScriptIF*>(element)) {
        GameScriptRuntime runtime(*gameData, *this);
        // A missing condition counts as false, so the else list runs.
        const bool taken = sif->condition && sif->condition->evalInt(runtime) != 0;
        pushFrame(taken ? sif->thenStatements : sif->elseStatements, mode, ScriptFrame::kIf);
        return false;
    }
    if (const auto* loop = dynamic_cast<const ScriptWhile*>(element)) {
        GameScriptRuntime runtime(*gameData, *this);
        if (loop->condition && loop->condition->evalInt(runtime) != 0)
            pushFrame(loop->body, mode, ScriptFrame::kWhile);
        return false;
    }
    if (const auto* block = dynamic_cast<const ScriptBlock*>(element))
        pushFrame(block->elements, mode, ScriptFrame::kBlock);
    return false;
}

// Without game data the frame is empty. With onTop false the frame goes under the whole stack, so
// it runs after everything already stacked.
void GameEvent::startEvent(std::string_view name, int32_t mode, bool onTop, int32_t storyKind) {
    ScriptElements elements;
    if (gameData) {
        elements = gameData->getStructList("event", name, "block", 0).elements;
        for (ScriptBlock* story : gameData->getStoryBlocks(storyKind == 2))
            elements.push_back(story);
    }
    // Unlike pushFrame, the frame gets its own event name here.
    ScriptFrame frame{std::make_unique<ScriptElements>(std::move(elements)), 0, mode, ScriptFrame::kBlock,
                      eventName(name)};
    if (onTop)
        scriptFrames.push_back(std::move(frame));
    else
        scriptFrames.insert(scriptFrames.begin(), std::move(frame));
}

void GameEvent::startNamedEvent(std::string_view name) {
    // An event that calls itself would grow the stack for ever.
    if (scriptFrames.size() >= kMaxFrames)
        throw CommandFailure("イベントの呼び出しが深すぎます");
    const std::string key(name);
    gameData->setVariableInt("@evtend_" + key, 1, true);
    const std::string map = gameData->getStructValue("event", name, "map").text;
    const std::string bcg = gameData->getStructValue("event", name, "bcg").text;
    // An event with a map or a background is a scene. Its frame takes mode 2 and the battle record
    // is set for it; otherwise the frame keeps the current mode.
    const bool scene = !map.empty() || !bcg.empty();
    pushFrame(gameData->getStructList("event", name, "block", 0).elements, scene ? 2 : gameMode,
              ScriptFrame::kBlock);
    // The frame is named by this event, not by the caller's inherited name.
    scriptFrames.back().event = eventName(name);
    if (!scene)
        return;
    battleMapName = map;
    battleBackground = bcg;
    battleBackgroundEvent = key;
    // The dungeon map, spot, parties and banner spot are cleared so that nothing left from a floor
    // or a world battle shapes the scene.
    dungeonMap = nullptr;
    battleSpot = nullptr;
    battleParties.clear();
    // A scene is the scripts' battle, never the played person's own.
    personTroopLeader.clear();
    bannerSpot.clear();
    // Without a manager the record is still set and the frame still runs, but there is no fade.
    if (!manager)
        return;
    const std::string pre = gameData->getStructValue("event", name, "pretitle").text;
    // Without a pretitle the fade to the battle stage starts at once. Otherwise the fade is handed
    // to the pretitle's message sheet instead of being started here.
    auto* fade = new FadeOutSheet(manager, 2);
    if (pre.empty()) {
        fade->start();
        return;
    }
    (new MessageSheet(200, 50, manager, pre, fade, 40))->start();
}

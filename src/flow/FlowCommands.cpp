// Group 1's flow commands: the frame stack, waits, events, messages and the end of the game.
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/MessageSheet.h"
#include "flow/BattleEntry.h"
#include "flow/ChoiceWnd.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/Player.h"
#include "flow/ScreenTextWnd.h"
#include "gamedata/GameData.h"
#include "platform/Window.h"
#include "scriptlang/BreakError.h"
#include "scriptlang/ScriptTokenizer.h"
#include "world/GameCtrl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The event's gameMode value that endBattleCommand, together with a set dungeonMap, takes as a
// dungeon floor in play.
constexpr int32_t kBattleStage = 2;

bool endBattleCommand(CommandArgs& a) {
    // A floor ends only by its own checks: a scenario's battle rules must not give it the
    // battle-end captions, rewards and save.
    if (a.event.dungeonMap && a.event.gameMode == kBattleStage) {
        // Only debug runs show that the call was ignored; otherwise it is dropped silently.
        if (debugMode)
            plat::showMessage("ダンジョンのフロアではendBattleを無視します");
        return true;
    }
    // The first argument goes to endBattle as a number; terminate2 passes 3 the same way.
    a.event.endBattle(a.number(0));
    return true;
}

bool payCommand(CommandArgs& a) {
    a.event.gameData->paySoldierSalaries();
    return true;
}

bool terminateCommand(CommandArgs& a) {
    a.event.fadeToStage(0);
    return true;
}

bool terminate2Command(CommandArgs& a) {
    a.event.endBattle(3);
    // On hard a broken-off game must not stay in the automatic save.
    if (a.event.gameData->gameMode == 2) {
        // The scenario is started again before autoSave, so the save is written after it rather
        // than from the broken-off game; the fade to stage 0 follows in every case.
        a.event.gameData->startScenario("");
        a.event.gameData->autoSave();
    }
    a.event.fadeToStage(0);
    return true;
}

bool eventCommand(CommandArgs& a) {
    a.event.startNamedEvent(a.literal(0));
    return true;
}

// The index of the frame that runs: the battle events' top frame while one of them runs.
int32_t* runningIndex(GameEvent& e) {
    // A battle event with no frames gives null, and callers then leave the index alone.
    if (e.inBattleEvent)
        return e.battleEventStack.empty() ? nullptr : &e.battleEventStack.back().nextIndex;
    return e.scriptFrames.empty() ? nullptr : &e.topFrame().nextIndex;
}

bool returnCommand(CommandArgs& a) {
    GameEvent& e = a.event;
    // Inside a battle the command does nothing.
    if (e.inBattle)
        return true;
    // Frames above the nearest block frame are popped; setting its index to its element count
    // leaves none of that block's elements to run.
    while (!e.scriptFrames.empty() && e.topFrame().kind != ScriptFrame::kBlock)
        e.popFrame();
    if (!e.scriptFrames.empty())
        e.topFrame().nextIndex = static_cast<int32_t>(e.topFrame().elements->size());
    return true;
}

bool breakCommand(CommandArgs& a) {
    GameEvent& e = a.event;
    // The main stack holds the suspended battle script; a battle event has no loops to leave.
    if (e.inBattleEvent)
        throw BreakError();
    // Frames above the nearest while frame are popped, then the while frame itself, so running
    // goes on after the loop.
    while (!e.scriptFrames.empty() && e.topFrame().kind != ScriptFrame::kWhile)
        e.popFrame();
    // With no while frame, every frame has already been popped by the time BreakError is thrown.
    if (e.scriptFrames.empty())
        throw BreakError();
    e.popFrame();
    return true;
}

bool continueCommand(CommandArgs& a) {
    GameEvent& e = a.event;
    if (e.inBattleEvent)
        throw ContinueError();
    while (!e.scriptFrames.empty() && e.topFrame().kind != ScriptFrame::kWhile)
        e.popFrame();
    if (e.scriptFrames.empty())
        throw ContinueError();
    // Unlike break, the while frame stays; its index is put at the end of its elements, so the
    // rest of the body is skipped.
    e.topFrame().nextIndex = static_cast<int32_t>(e.topFrame().elements->size());
    return true;
}

bool saveCommand(CommandArgs& a) {
    a.event.gameData->autoSave();
    return true;
}

bool nextCommand(CommandArgs&) {
    return true;
}

bool waitCommand(CommandArgs& a) {
    GameEvent& e = a.event;
    if (a.count() == 0) {
        int32_t* index = runningIndex(e);
        // Without arguments the command repeats, by stepping the running index back one, for as
        // long as the player's view is moving.
        if (e.player && e.player->isViewMoving() && index)
            --*index;
        return true;
    }
    // n <= 0 keeps the timing of 0; a count of "none" must not wait for ever.
    const int32_t frames = std::max(a.number(0), 0);
    // kNoneValue means no wait is running: the first call loads the count, each later call lowers
    // it, and the call that reaches 0 or less ends the wait. For wait 3 the command runs 4 times
    // (load 3, then 2, 1, 0); wait 0 still takes two runs.
    if (e.waitCounter == kNoneValue) {
        e.waitCounter = frames;
    } else if (--e.waitCounter <= 0) {
        e.waitCounter = kNoneValue;
        return true;
    }
    // Stepping the index back makes the same wait element run again on the next step.
    if (int32_t* index = runningIndex(e))
        --*index;
    return true;
}

bool battleEventCommand(CommandArgs& a) {
    GameEvent& e = a.event;
    const ScriptBlock block = e.gameData->getStructList("event", a.literal(0), "block", 0);
    e.battleEventList.clear();
    e.battleEventName = a.literal(0);
    // Only the block's IF elements are kept as battle events; any other element is dropped.
    for (const ScriptElement* element : block.elements)
        if (const auto* branch = dynamic_cast<const ScriptIF*>(element))
            e.battleEventList.push_back(branch);
    return true;
}

bool msgCommand(CommandArgs& a) {
    Player* player = a.event.playerController();
    const size_t n = a.count();
    std::string person, speaker, text;
    // Two arguments are person and text, and three add a speaker; any other count uses only the
    // first argument, as the text.
    if (n == 2) {
        person = a.literal(0);
        text = a.literal(1);
    } else if (n == 3) {
        person = a.literal(0);
        speaker = a.literal(1);
        text = a.literal(2);
    } else {
        text = a.literal(0);
    }
    if (player)
        player->showMessage(person, speaker, text);
    return true;
}

bool selectCommand(CommandArgs& a) {
    const std::string& variable = a.literal(0);
    const std::string& text = a.literal(1);
    if (Player* player = a.event.playerController())
        player->showQuestion(variable, text);
    return true;
}

bool choiceCommand(CommandArgs& a) {
    const std::string& variable = a.literal(0);
    // Read with the bounds check: a choice without options is an argument-count error.
    std::vector<std::string> options = {a.literal(1)};
    // Options past ChoiceWnd::kMaxOptions are dropped without error.
    for (size_t i = 2; i < a.count() && options.size() < ChoiceWnd::kMaxOptions; ++i)
        options.push_back(a.literal(i));
    // The answer is written on a click, far from the script: the last one must be a value the
    // variable may hold.
    GameData::checkVariableValue(variable, static_cast<int32_t>(options.size()) - 1);
    choiceWnd.open(options, variable);
    return true;
}

bool eraseCommand(CommandArgs& a) {
    if (Player* player = a.event.playerController())
        player->endMessage(false);
    // The only command here that returns false.
    return false;
}

bool dialogCommand(CommandArgs& a) {
    Player* player = a.event.playerController();
    // With two or more arguments the first is the face and the second the text; both forms show
    // one button for 250 frames.
    if (a.count() >= 2) {
        const std::string& face = a.literal(0);
        const std::string& text = a.literal(1);
        if (player)
            player->showFaceDialog(text, "", 1, face, 250, nullptr);
        return true;
    }
    const std::string& text = a.literal(0);
    if (player)
        player->showDialog(text, "", 1, 250, nullptr);
    return true;
}

bool titleCommand(CommandArgs& a) {
    const std::string& text = a.literal(0);
    int32_t y = a.number(1);
    // A negative y is a percentage of the screen height: y = -25 on a 480-high screen gives 120;
    // other values are used as they are.
    if (y < 0)
        y = roundToInt(-static_cast<double>(y) * screenHeight / 100.0);
    if (a.event.manager)
        (new FadeMessageSheet(text, a.event.manager, y))->start();
    return true;
}

bool stextCommand(CommandArgs& a) {
    screenTextWnd.open(false, a.literal(0));
    return true;
}

bool exitCommand(CommandArgs& a) {
    // Without an argument the text is the context's title_name followed by the fixed ending text.
    const std::string text = a.count() > 0 ? a.literal(0)
                                           : a.event.gameData->getContextString("title_name", "") + "$―完―";
    if (Player* player = a.event.playerController())
        player->showDialog(text, "gameclear", 1, 500, nullptr);
    return true;
}

// Does nothing when the event has no gameCtrl; setGameClear is guarded the same way.
bool doGameEndingCommand(CommandArgs& a) {
    if (a.event.gameCtrl)
        a.event.gameCtrl->doGameEnding();
    return true;
}

bool setGameClearCommand(CommandArgs& a) {
    if (a.event.gameCtrl)
        a.event.gameCtrl->setGameClear();
    return true;
}

} // namespace

const std::vector<CommandEntry>& flowCommands() {
    // Built once on the first call and then returned by reference; msg and talk share one handler.
    static const std::vector<CommandEntry> table = {
        {"endBattle", endBattleCommand}, {"pay", payCommand},
        {"terminate", terminateCommand}, {"terminate2", terminate2Command},
        {"event", eventCommand},         {"return", returnCommand},
        {"break", breakCommand},         {"continue", continueCommand},
        {"save", saveCommand},           {"next", nextCommand},
        {"wait", waitCommand},           {"battleEvent", battleEventCommand},
        {"msg", msgCommand},             {"talk", msgCommand},
        {"select", selectCommand},       {"choice", choiceCommand},
        {"erase", eraseCommand},         {"dialog", dialogCommand},
        {"title", titleCommand},         {"exit", exitCommand},
        {"stext", stextCommand},         {"doGameEnding", doGameEndingCommand},
        {"setGameClear", setGameClearCommand},
        {"pb1", battleOverviewCommand},  {"pb2", battleCaptionCommand},
        {"pb3", battleCloseUpCommand},
    };
    return table;
}

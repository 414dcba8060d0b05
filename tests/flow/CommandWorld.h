#pragma once
// A small world for running event commands in-process: game data from script text, the game
// state bound to it, and lines run as the body of one event.
#include "base/Globals.h"
#include "flow/GameEvent.h"
#include "gamedata/GameDataTestUtil.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cmdtest {

// What the dispatch writes after a command's name for a missing argument and one of the wrong kind.
inline const std::string kArgumentCountText = "：関数でエラーが発生しました\n引数の個数が間違ってます";
inline const std::string kArgumentKindText =
    "：関数でエラーが発生しました\n引数の指定が間違ってます\n（数値と文字列の指定違い）";

// Restores the lenient and debug switches.
struct CommandModeGuard {
    bool compatibility = compatibilityMode;
    bool debug = debugMode;
    ~CommandModeGuard() {
        compatibilityMode = compatibility;
        debugMode = debug;
    }
};

struct CommandWorld {
    std::unique_ptr<gdtest::World> world;

    explicit CommandWorld(const std::string& records = std::string()) : world(gdtest::load(records)) {
        world->event.gameData = world->data.get();
        world->event.gameCtrl = &world->ctrl;
    }
    GameEvent& event() { return world->event; }
    GameData& data() { return *world->data; }

    // Runs the lines as the body of one event, in that game mode, until it ends; the error text,
    // empty when none.
    std::string run(const std::string& lines, int32_t gameMode = 1) {
        const ScriptFile file{"cmd.dat", "cmd.dat"};
        const char* error = data().scripts.parser().parseScriptText("event cmd" + std::to_string(++runs_) +
                                                                        " {\n" + lines + "\n}\n",
                                                                    file);
        EXPECT_EQ(error ? std::string(error) : std::string(), "") << lines;
        event().startEvent("cmd" + std::to_string(runs_), gameMode, true, 1);
        try {
            for (int i = 0; i < 50 && event().isBusy(); ++i)
                event().runScript(true);
        } catch (const GameException& e) {
            const std::string text = e.what();
            return text.substr(0, text.find("\n\n"));
        }
        return std::string();
    }
    int32_t number(const std::string& name) { return data().getVariable(name).value; }
    std::string list(const std::string& name) { return gdtest::joined(event().stringVarList(name)); }

  private:
    int runs_ = 0;
};

} // namespace cmdtest

using cmdtest::CommandModeGuard;
using cmdtest::CommandWorld;

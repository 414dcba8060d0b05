#pragma once
// A manager started on a script of its own: the script parsed as one file, the game data, game
// state and turn controller joined, the pictures asked of the given source, the battle window
// set up over the screen and the title menu ready.
#include "battle/NewGameModel.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameView.h"
#include "base/Globals.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace flowtest {

inline void startManagerOnScript(GameManager& m, const std::string& script, const ScriptFile& file,
                                 ImageSource* images) {
    const char* error = m.gameData.scripts.parser().parseScriptText(script, file);
    EXPECT_EQ(error ? std::string(error) : std::string(), "");
    m.gameData.gameEvent = &m.gameEvent;
    m.gameData.gameCtrl = &m.gameCtrl;
    m.gameCtrl.gameData = &m.gameData;
    m.gameData.images = images;
    m.gameWindow.setUp(&m.task, std::make_unique<NewGameModel>(101),
                       std::make_unique<GameView>(screenWidth, screenHeight),
                       std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
    m.gameEvent.setupTitleMenu(m);
}

} // namespace flowtest

#pragma once
// A game window with its frame loop and a player, and a window class that records its handlers.
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/FadeWnd.h"
#include "flow/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace wndtest {

// A rectangle as the test framework compares and prints it.
inline std::array<int32_t, 4> box(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

template <class Base> class TestWnd : public Base {
  public:
    int32_t onPress(bool left, int32_t x, int32_t y) override {
        ++presses;
        lastLeft = left;
        return pressAnswer(x - this->rect.left, y - this->rect.top);
    }
    int32_t onRelease(int32_t, int32_t) override {
        ++releases;
        return releaseAnswer;
    }
    int32_t onHover(int32_t, int32_t) override {
        ++hovers;
        return 1;
    }
    int32_t onLeave() override {
        ++leaves;
        return 3;
    }
    // The answer for a press at a window point: pressAnswer inside answerRect, else 0.
    int32_t pressAnswer(int32_t wx, int32_t wy) const {
        return pointInRect(answerRect, Point{wx, wy}) ? answer : 0;
    }

    Rect answerRect;
    int32_t answer = 0;
    int32_t releaseAnswer = 0;
    int presses = 0, releases = 0, hovers = 0, leaves = 0;
    bool lastLeft = false;
};

class WndFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        game.setUp(&task, std::make_unique<NewGameModel>(101),
                   std::make_unique<GameView>(screenWidth, screenHeight),
                   std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        game.resetForStage(0);
    }
    // The windows under test are the fixture's members and go before the task: it must forget them.
    void TearDown() override {
        task.deleteStageObjects();
        task.resetForStage();
    }

    bool inView(const FrontView* v) const {
        const auto& list = game.view()->frontViews();
        return std::count(list.begin(), list.end(), v) == 1;
    }
    int listed(const FrameWnd* w) const {
        return static_cast<int>(std::count(player.openWindows.begin(), player.openWindows.end(), w));
    }
    bool pending(const Actionable* a) const {
        const auto& list = task.pendingList();
        return std::count(list.begin(), list.end(), a) == 1;
    }

    GameTask task;
    GameWindow game;
    Player player;
};

} // namespace wndtest

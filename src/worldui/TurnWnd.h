#pragma once
// The small frameless label in the top-right corner of the world map: the turn, and the person
// the game watches. While the player's power has its phase a left click on it asks to end the turn.
#include "engine/ui/FrameWnd.h"

#include <cstdint>
#include <string>

class Player;

class TurnWnd : public FrameWnd {
  public:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 64;
    static constexpr const char* kTurnEndQuestion = "プレイヤーのターンを終了します";

    ~TurnWnd() override;

    void setup();
    // Every world-map start: attached and closed, white text on the key colour.
    void reset(GameWindow* window, Player* player);
    // Redrawn and shown at the top-right corner, in front.
    void refresh();
    void drawText();

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;

    // "turn " + the turn counter + 1.
    static std::string turnText(int32_t turn);

  private:
    // A left press taken while the player's power had its phase.
    bool pressed_ = false;
};

extern TurnWnd turnWnd;

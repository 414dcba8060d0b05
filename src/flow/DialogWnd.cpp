#include "flow/DialogWnd.h"

void DialogWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    currentTag.clear();
    answerSet = false;
}

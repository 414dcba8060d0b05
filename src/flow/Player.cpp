#include "flow/Player.h"

// The dialog window joins with the flow's windows; until then a notice has nowhere to show.
void Player::showDialog(std::string_view, std::string_view, int32_t, int32_t, const char*) {}

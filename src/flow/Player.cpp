#include "flow/Player.h"

// The dialog window joins with the flow's windows; until then a notice has nowhere to show.
void Player::showDialog(std::string_view, std::string_view, int32_t, int32_t, const char*) {}

// Stand-ins until the message window, the dialog queue and the choice window.
void Player::showMessage(std::string_view, std::string_view, std::string_view) {}
void Player::endMessage(bool) {}
void Player::showQuestion(std::string_view, std::string_view) {}
void Player::showFaceDialog(std::string_view, std::string_view, std::string_view, int32_t, const char*) {}
void Player::showChoice(std::string_view, const std::vector<std::string>&) {}

// The player's notices and questions: each cancels the pointer interaction and queues its entry.
#include "flow/DialogWnd.h"
#include "flow/Player.h"

// The selection is cleared first so that a pending pointer interaction does not carry across the
// dialog. Title and face are passed empty.
void Player::showDialog(std::string_view message, std::string_view tag, int32_t buttons, int32_t frames,
                        const char* sound) {
    clearSelection();
    dialogWnd.showDialog("", message, tag, buttons, frames, sound, "");
}

void Player::showFaceDialog(std::string_view message, std::string_view tag, int32_t buttons,
                            std::string_view face, int32_t frames, const char* sound) {
    clearSelection();
    dialogWnd.showDialog("", message, tag, buttons, frames, sound, face);
}

// One button, 50 frames and the "error1" sound. Its empty tag leaves the answer to the final clear
// in handleDialogAnswer.
void Player::showError(std::string_view message) {
    clearSelection();
    dialogWnd.showDialog("", message, "", 1, 50, "error1", "");
}

// The name is both title and tag, so handleDialogAnswer can match it to a key. It has two buttons
// and no sound.
void Player::showQuestion(std::string_view name, std::string_view text) {
    clearSelection();
    dialogWnd.showDialog(name, text, name, 2, 50, nullptr, "");
}

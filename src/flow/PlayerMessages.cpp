// The player's message display: the message window, the speaker's face and the name label.
#include "engine/GameManager.h"
#include "engine/GameWindow.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/Player.h"
#include "scriptlang/ExpresElement.h"

#include <optional>
#include <string>

void Player::showMessage(std::string_view person, std::string_view speaker, std::string_view text) {
    GameEvent& event = gameEvent ? *gameEvent : gameManager.gameEvent;
    messageShown = true;
    event.messageWait = true;
    clearSelection();
    std::optional<std::string_view> shownSpeaker;
    if (!speaker.empty())
        shownSpeaker = speaker;
    else if (!person.empty())
        shownSpeaker = person;
    messageWnd.setMessage(text, shownSpeaker);
    if (person.empty()) {
        nameLabelWnd.close(true);
        return;
    }
    nameLabelWnd.setName(ExpresString::evaluate(event, ExpresString(std::string(person))), messageWnd);
}

// Stand-in until the windows a message hides: nothing is hidden yet, so restore all has nothing
// to bring back.
void Player::endMessage(bool) {
    if (!messageShown)
        return;
    messageShown = false;
    messageWnd.close(true);
    nameLabelWnd.close(true);
}

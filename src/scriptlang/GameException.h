#pragma once
// The error of running event scripts and conditions; its text is shown to the player.
#include <exception>
#include <string>

class GameException : public std::exception {
public:
    explicit GameException(const char* message) : message_(message ? message : "") {}
    explicit GameException(const std::string& message) : message_(message) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A bound of the game met by the scripts: its text already says what was too many and, when
// namesPlace is set, the file and line that asked for it. The command and condition runners pass it
// on as it stands: their own catch-all text would hide the reason.
class LimitError : public GameException {
public:
    LimitError(const std::string& message, bool namesPlace)
        : GameException(message), namesPlace_(namesPlace) {}
    bool namesPlace() const { return namesPlace_; }

private:
    bool namesPlace_;
};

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

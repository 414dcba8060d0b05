#pragma once
// The game run: everything between the scenario choice and the end of the program.
#include <cstdint>
#include <exception>
#include <string>

// The exit status of a run that a scenario or data error ended, or that found no scenario.
constexpr int32_t kDataErrorExit = 1;
// The exit status of a start that failed: the window, the renderer, the fonts, the instance lock,
// a second copy.
constexpr int32_t kStartFailedExit = 1;

int32_t runGame();

// What the player is told of a failure that ends the start or the run: its own text, or for memory
// that could not be had a sentence in place of the library's bare name.
std::string failureText(const std::exception& failure);
constexpr const char* kOutOfMemoryText =
    "メモリが足りません。ほかのプログラムを閉じてから起動し直してください";

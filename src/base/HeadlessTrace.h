#pragma once
// A headless run has no one to look at the screen: what the windows show is written to standard
// error, one line an event, for the end-to-end tests to follow the game.
#include <string_view>

// "what: TEXT" in UTF-8, a line break in the text written as "\n"; nothing outside headless runs.
void traceHeadless(std::string_view what, std::string_view cp932);

#pragma once
// "break" and "continue" met outside a while loop.
#include <exception>

class BreakError : public std::exception {};

class ContinueError : public std::exception {};

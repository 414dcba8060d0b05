#pragma once
// Ends the start-up after a script syntax error has been shown; it carries nothing.
#include <exception>

class ParseException : public std::exception {};

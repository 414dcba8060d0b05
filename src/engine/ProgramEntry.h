#pragma once
// From the start of the program to the chosen scenario: the single-instance rule, the game's
// command-line words, the window, the scenario folders and debug_paper.txt.
#include "platform/Window.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The game's command-line words; the first four are reset to "w", "800", "600" and "" on each split.
using CommandWords = std::array<std::string, 10>;

void splitCommandLine(const std::string& text, CommandWords& words);

struct ScreenChoice {
    int32_t width = 800;
    int32_t height = 600;
    bool windowed = true;
    bool compatibility = false;
};
// The window mode and client size the words and the desktop size give.
ScreenChoice chooseScreen(const CommandWords& words, int32_t desktopWidth, int32_t desktopHeight);
// Leading-number conversion: optional blanks and sign, then digits; saturates; no number gives 0.
int32_t leadingNumber(const std::string& text);

struct ScenarioEntry {
    std::string name;     // CP932, as shown in the list before the standard name is mapped
    std::string hostName; // the folder on disk
};
// Folders of the data folder that hold "script" or "script2", in byte order of their names.
std::vector<ScenarioEntry> findScenarioFolders();
// Sets the chosen folder from its list entry.
void chooseScenarioFolder(const ScenarioEntry& entry);

void readDebugPaper();
void encodeScriptFiles();

// The application window; null before it is made and after the end.
plat::Window* mainWindow();
// The window procedure: activation and the chooser's list.
void handleWindowEvent(const plat::Event& e);

// The whole program: the exit code.
int32_t programMain(const std::string& commandLine);

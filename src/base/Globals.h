#pragma once
// State fixed at start-up and read everywhere: the screen, the chosen scenario, the debug settings.
#include <cstdint>
#include <set>
#include <string>

extern int32_t screenWidth;
extern int32_t screenHeight;
extern int32_t windowedMode;     // 1 window, 0 full screen
extern bool compatibilityMode;   // the command-line word "old": lenient scripts
extern bool windowActive;
extern std::string dataRoot;     // host folder that holds the scenario folders
extern std::string scenarioFolder;        // CP932 folder name + "/", empty until chosen
extern std::string scenarioFolderHost;    // host path of the chosen folder
extern const std::string defaultScenarioFolder; // "a_default/"
extern bool debugMode;
extern bool musicOff;
extern std::set<std::string> debugSwitches;
extern const int32_t cellHalfDiagonal; // sqrt(512) rounded

// Host path of the standard scenario folder.
std::string defaultScenarioFolderHost();

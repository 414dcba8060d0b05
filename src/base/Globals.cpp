/*
 * Defines the start-up state declared in Globals.h with its defaults: an 800 by 600 window, data
 * rooted at the working folder, no scenario chosen and debugging off.
 */
#include "base/Globals.h"

#include "platform/Files.h"

int32_t screenWidth = 800;
int32_t screenHeight = 600;
int32_t windowedMode = 1;
bool compatibilityMode = false;
bool windowActive = false;
std::string dataRoot = ".";
std::string scenarioFolder;
std::string scenarioFolderHost;
const std::string defaultScenarioFolder = "a_default/";
bool debugMode = false;
bool musicOff = false;
std::set<std::string> debugSwitches;
const int32_t cellHalfDiagonal = 23;

// The path is built from dataRoot at every call, so it follows any later change of the root.
std::string defaultScenarioFolderHost() {
    return plat::joinPath(dataRoot, "a_default");
}

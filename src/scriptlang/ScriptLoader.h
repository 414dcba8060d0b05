#pragma once
// Finding a scenario's script files and reporting a syntax error.
#include "scriptlang/ScriptParser.h"

#include <cstdint>
#include <string>
#include <vector>

// Every script file (".dat") in the folder and below it, in byte order of the CP932 paths. Symbolic
// links are never followed. displayFolder is the folder as the player sees it (CP932, ending "/").
std::vector<ScriptFile> collectScriptFiles(const std::string& hostFolder, const std::string& displayFolder);

// Byte order (bytes unsigned), a prefix first.
bool compareScriptPaths(const std::string& a, const std::string& b);
// The order in which files are parsed: by their CP932 paths; two names that read alike in CP932
// (characters it lacks) by their host paths.
bool scriptFileBefore(const ScriptFile& a, const ScriptFile& b);

// The syntax-error box: file name, line and error text.
void showScriptError(const std::string& fileName, int32_t lineNumber, const std::string& errorText);

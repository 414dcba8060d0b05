#pragma once
// The battle entry's test maps and the battle script's presentation commands.
#include <string>
#include <vector>

class CommandArgs;

// The names (up to their first ".") of the files "stage/test*.map" of the folder, matched without
// regard to the case of ASCII letters, in byte order of the file names so that a seeded draw
// repeats on every file system.
std::vector<std::string> findTestMaps(const std::string& folderHost);

// pb1: the minimap and the far zoom; pb2: the battle caption; pb3: the near zoom.
bool battleOverviewCommand(CommandArgs& args);
bool battleCaptionCommand(CommandArgs& args);
bool battleCloseUpCommand(CommandArgs& args);

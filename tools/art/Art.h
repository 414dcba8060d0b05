#pragma once
// The bundled scenario's pictures, drawn by code: window skins, faces, flags, icons, event
// pictures, the title and its buttons, the prologue pictures, the world and selection maps, the
// system pictures, both atlases with their name tables, and the battle maps.
#include <filesystem>

namespace art {

// Writes every picture into the scenario folder, and the system pictures also into "a_system"
// beside it. False (after saying why on standard error) when a file cannot be written.
bool writeBundledArt(const std::filesystem::path& scenarioFolder);

} // namespace art

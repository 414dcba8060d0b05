#pragma once
// The bundled battlefields: the floor pictures (each edged ground also in its eight border
// variants), the objects, walls, the gate and the barricade with their broken pictures, all for the
// main atlas; and the maps "stage/test*.map" that the world map's battles pick from.
#include "Sprite.h"

#include <filesystem>
#include <vector>

namespace art {

// In a fixed order, so that the atlas places them the same way on every run.
std::vector<Drawing> battleSprites();
// A breakable stretch of wall, "wall_cracked", and what is left of it, "wall_rubble".
std::vector<Drawing> breakableWallSprites();

// Writes the battle maps into the scenario folder. False (after saying why on standard error) when
// a file cannot be written.
bool writeBattleMaps(const std::filesystem::path& scenarioFolder);

} // namespace art

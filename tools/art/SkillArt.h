#pragma once
// The pictures of skills in battle: the weapons that swing over their units (each with the "_2"
// back view shown while the unit faces up), a heal's glow, a summon's swirl and the flash of a
// breaking wall or gate.
#include "Sprite.h"

#include <vector>

namespace art {

// For the main atlas: "w_sword", "w_bow", "w_gun", "w_spear" and each with "_2". Drawn on the
// diagonal, grip at the lower right and the business end toward the upper left, so that the swing
// tables turn them into place.
std::vector<Drawing> weaponSprites();
// For the bloom atlas: "heal0".."heal3", "summon0".."summon3" and "o_break0".."o_break7".
std::vector<Drawing> skillBloomSprites();

} // namespace art

#pragma once
// The pictures of fighting: missiles (the arrow's up and up-left pictures, the fireball's frames, a
// spear's thrust), the hit and death flashes, the damage number glyphs and the floating texts of
// raised and lowered values, ailments, level-ups and a blocked firing line.
#include "Sprite.h"

#include <string>
#include <vector>

namespace art {

// For the main atlas: "arrowN", "arrowNW", "thrust", "t_num_w0".."t_num_w9", "t_num_w+",
// "t_num_w-", the value texts "t_<value>Up" / "t_<value>Down", the ailment texts "t_<ailment>Up",
// "t_allUp", "t_allDown", "t_levelup" and "t_cept".
std::vector<Drawing> combatSprites();

// For the bloom atlas: "fireball0".."fireball3", "o_mflash0".."o_mflash7" (a missile's burst) and
// "o_blood0".."o_blood7" (a unit's death).
std::vector<Drawing> combatBloomSprites();

// A floating text in the style of the ones above: capitals in the colour with a dark edge, and
// after them an arrow up (arrow > 0), down (arrow < 0) or none.
Drawing floatingText(const std::string& name, const char* caption, const Colour& colour, int arrow);

} // namespace art

#pragma once
// The battle windows' pictures: the all-units life window's bars, the texts the troop command
// window floats over a unit, the picture of the corps strip's first button, and the skill icons
// with their markers and backgrounds.
#include "Sprite.h"

#include <vector>

namespace art {

// For the main atlas: the life bars "t_hp0".."t_hp20" (n x 5 % of the hit points left), "t_hpD"
// (dead) and "t_hpL" (left the field), all 8 x 20 so that they stand inside the window's 12 x 24
// cells; and the floating texts "t_sphas", "t_defskill", "t_stopskill", "t_chgskill", "t_disskill".
std::vector<Drawing> battleWindowSprites();

// 32 x 32 and opaque, shown as it is on the corps strip's "all troops" button and stretched over a
// group button that holds a stored group.
Bitmap allTroopsPicture();

// The files of the icon folder, named with their extension, 24 x 24: the skills' symbols (on a
// clear ground) and the tiles they are laid on, the skill set background "b_marsh.png", and the
// markers a skill's icon wears on top ("_leader.png", "_add.png", "_all.png", "@special.png"),
// which are black where they let the icon show.
std::vector<Drawing> skillIcons();

} // namespace art

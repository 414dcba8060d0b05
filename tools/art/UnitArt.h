#pragma once
// The battle units' pictures for the main atlas: every unit picture with its facing frames, and the
// pictures a unit carries on the field: life bars, head labels, ailment icons, retreat messages and
// destination marks.
#include "Sprite.h"

#include <vector>

namespace art {

// Each unit picture N, then N + "N0".."N2", "W0".."W2", "S0".."S2": facing up, left and down, in
// the standing pose and the two walking steps. The right-hand facings are the left ones mirrored
// when drawn.
std::vector<Drawing> unitSprites();
// The creatures' pictures, named and posed as above: the summoned "spirit", the barrow's
// "wraith" and the marches' "wolf".
std::vector<Drawing> creatureSprites();

// "t_life0".."t_life20" (attacker), "t_lifeE*" (defender), "t_lifeN*" (static objects), the head
// labels, the ailment icons, the retreat messages and "t_retreat", and "o_dest1N", "o_dest2N".
std::vector<Drawing> unitMarkSprites();

// The lock-on flag over a shot target: 64 x 64 on black, which the game makes transparent.
Bitmap lockOnPicture();

} // namespace art

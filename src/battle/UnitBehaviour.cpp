// Stand-in until the units act: a frame does nothing.
#include "battle/Unit.h"

void Unit::act() {}
void Unit::chooseTarget() {}
void Unit::chase(bool) {}
void Unit::keepDistance() {}
bool Unit::flee(bool) { return false; }
bool Unit::retreatIfMoraleGone() { return false; }
bool Unit::hasSatelliteOwner() const { return false; }
void Unit::regenerate() {}
void Unit::showLifeBar(bool) {}
void Unit::flushDamageNumber() {}
void Unit::setPendingOrder(const Point&, int32_t, bool) {}

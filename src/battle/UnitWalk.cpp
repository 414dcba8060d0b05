// Stand-in until the units walk: nothing moves.
#include "battle/Unit.h"

void Unit::setDestination(int32_t, int32_t, bool, int32_t) {}
void Unit::orderMove(int32_t, int32_t) {}
void Unit::clearRoute(bool) {}
void Unit::stopMoving() {}
void Unit::clearChase() {}
int32_t Unit::remainingRouteLength(const Point&) const { return 0; }
void Unit::walkStep() {}
void Unit::planStep(const Point&, const Point&) {}
bool Unit::followStepPath() { return false; }

#pragma once
// Small tests the unit's behaviour and its skills share.

#include "gamedata/SkillData.h"
#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"

namespace unit_checks {

// A point not set: only the first coordinate marks it.
inline bool isNone(const Point& p) { return p.x == kNoneValue; }

// A skill that strikes one target, not an area.
inline bool isSingleSkill(const SkillData* mode) {
    return mode && mode->func >= SkillData::kSword && mode->func <= SkillData::kStatus;
}

} // namespace unit_checks

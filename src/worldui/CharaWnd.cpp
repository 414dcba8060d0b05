#include "worldui/CharaWnd.h"

#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

CharaWnd::~CharaWnd() = default;

void CharaWnd::setup() {}
void CharaWnd::reset(GameWindow* window, Player* player) { attach(window, player); }
void CharaWnd::open(const Point&) {}
void CharaWnd::buildMemberList(bool) {}
void CharaWnd::trainUnit(UnitData&, int32_t) {}
void CharaWnd::clearMark() {}
void CharaWnd::cancelDrag() {}

int32_t CharaWnd::rowCount(int64_t capacity, int64_t troops) {
    return static_cast<int32_t>(std::min<int64_t>(kMaxRows, std::max<int64_t>({capacity, troops, 0})));
}

int32_t CharaWnd::trainingLimit(GameData&) { return 0; }
int32_t CharaWnd::close(bool animate) { return FadeWnd::close(animate); }
int32_t CharaWnd::onPress(bool, int32_t, int32_t) { return kMouseIgnored; }
int32_t CharaWnd::onRelease(int32_t, int32_t) { return kMouseIgnored; }
int32_t CharaWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }
int32_t CharaWnd::onLeave() { return kMouseIgnored; }
void CharaWnd::drawDropTarget(const UnitData&, int32_t, int32_t) {}
void CharaWnd::dropUnit(UnitData*, UnitData&, int32_t, int32_t, int32_t) {}

#include "worldui/StatusWnd.h"

StatusWnd::~StatusWnd() = default;

void StatusWnd::setup() {}
void StatusWnd::reset(GameWindow* window, Player* player) { attach(window, player); }
void StatusWnd::open(UnitData&) {}
void StatusWnd::drawStats(bool) {}
void StatusWnd::drawSkills() {}
void StatusWnd::trainUnit(int32_t) {}
void StatusWnd::dismissPerson() {}
void StatusWnd::promoteToDirectVassal() {}
UnitData* StatusWnd::shownPerson() { return nullptr; }
int32_t StatusWnd::close(bool animate) { return FadeWnd::close(animate); }
int32_t StatusWnd::onPress(bool, int32_t, int32_t) { return kMouseIgnored; }
int32_t StatusWnd::onRelease(int32_t, int32_t) { return kMouseIgnored; }
int32_t StatusWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }
int32_t StatusWnd::onLeave() { return kMouseIgnored; }

void TempStatusWnd::showPerson(std::optional<int32_t>, int32_t, int32_t, const UnitData&) {}
int32_t TempStatusWnd::close(bool animate) { return FadeWnd::close(animate); }
int32_t TempStatusWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }

#include "worldui/MercenaryWnd.h"

MercenaryWnd::~MercenaryWnd() = default;

void MercenaryWnd::setup() {}
void MercenaryWnd::reset(GameWindow* window, Player* player) { attach(window, player); }
void MercenaryWnd::open(UnitData*, const Point&) {}
void MercenaryWnd::buildList(bool) {}
int32_t MercenaryWnd::close(bool animate) { return FadeWnd::close(animate); }
int32_t MercenaryWnd::onPress(bool, int32_t, int32_t) { return kMouseIgnored; }
int32_t MercenaryWnd::onRelease(int32_t, int32_t) { return kMouseIgnored; }
int32_t MercenaryWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }
int32_t MercenaryWnd::onLeave() { return kMouseIgnored; }

#include "worldui/ClassChgWnd.h"

ClassChgWnd::~ClassChgWnd() = default;

void ClassChgWnd::setup() {}
void ClassChgWnd::reset(GameWindow* window, Player* player) { attach(window, player); }
void ClassChgWnd::open(UnitData&, const Point&) {}
void ClassChgWnd::buildList() {}
int32_t ClassChgWnd::onPress(bool, int32_t, int32_t) { return kMouseIgnored; }
int32_t ClassChgWnd::onRelease(int32_t, int32_t) { return kMouseIgnored; }
int32_t ClassChgWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }
int32_t ClassChgWnd::onLeave() { return kMouseIgnored; }

#include "worldui/BrigadeWnd.h"

#include "gamedata/GameData.h"

#include <algorithm>

BrigadeWnd::~BrigadeWnd() = default;

void BrigadeWnd::setup() {}
void BrigadeWnd::reset(GameWindow* window, Player* player) { attach(window, player); }
void BrigadeWnd::rollOffer(GameData&) {}

std::vector<std::string> BrigadeWnd::entryList(GameData& data) {
    std::vector<std::string> entries;
    for (const ScriptVar* entry : data.getVariableEntries("brigade_entry"))
        entries.push_back(entry->text);
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::set<int32_t> BrigadeWnd::employedSet(GameData& data) {
    std::set<int32_t> employed;
    for (const ScriptVar* entry : data.getVariableEntries("brigade_employ"))
        employed.insert(entry->value);
    return employed;
}

void BrigadeWnd::open(const Point&) {}
void BrigadeWnd::buildList(bool) {}
int32_t BrigadeWnd::onPress(bool, int32_t, int32_t) { return kMouseIgnored; }
int32_t BrigadeWnd::onRelease(int32_t, int32_t) { return kMouseIgnored; }
int32_t BrigadeWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }
int32_t BrigadeWnd::onLeave() { return kMouseIgnored; }

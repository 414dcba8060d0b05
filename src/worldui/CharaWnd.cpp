#include "worldui/CharaWnd.h"

#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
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

int32_t CharaWnd::trainingLimit(GameData& data) {
    const UnitData* played = data.playerPerson;
    if (!played)
        return 0;
    return truncToInt32(data.getVariable("training").value * 0.01 * played->level + 0.5);
}

int32_t CharaWnd::levelCap(const UnitData& unit) {
    int32_t cap = unit.getValue("level_max").number;
    if (cap == 0 && unit.gameData)
        cap = unit.gameData->contextInt("unit_level_max");
    return std::min(cap, UnitData::kLevelLimit);
}

bool CharaWnd::isTrainable(const UnitData& unit, int32_t limit, int64_t money) {
    return !unit.isPlayerPerson && unit.level < limit && unit.level < levelCap(unit) &&
           money >= unit.getValue("t_price").number;
}

int32_t CharaWnd::applyTraining(GameData& data, UnitData& unit, int32_t levels) {
    const int32_t limit = trainingLimit(data);
    const int32_t price = unit.getValue("t_price").number;
    int64_t money = data.getVariable("money").value;
    int32_t paid = 0;
    for (int32_t pass = 0; pass < levels && isTrainable(unit, limit, money); ++pass) {
        const int32_t before = unit.level;
        unit.exp = unit.nextExp;
        unit.levelUp();
        if (unit.level == before)
            break;
        money -= price;
        ++paid;
    }
    if (paid > 0)
        data.setVariableInt("money", saturateInt32(money), true);
    return paid;
}
int32_t CharaWnd::close(bool animate) { return FadeWnd::close(animate); }
int32_t CharaWnd::onPress(bool, int32_t, int32_t) { return kMouseIgnored; }
int32_t CharaWnd::onRelease(int32_t, int32_t) { return kMouseIgnored; }
int32_t CharaWnd::onHover(int32_t, int32_t) { return kMouseIgnored; }
int32_t CharaWnd::onLeave() { return kMouseIgnored; }
void CharaWnd::drawDropTarget(const UnitData&, int32_t, int32_t) {}
void CharaWnd::dropUnit(UnitData*, UnitData&, int32_t, int32_t, int32_t) {}

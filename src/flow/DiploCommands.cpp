// The event commands of alliances, truces, friendship and common fronts, and the menu, zone and
// politics refreshes.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/MenuWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/PoliticsWnd.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWithoutEnd = -1;

// The end turn of a count of turns from now: −1 is without end. Any other count ends at a turn
// that is not negative, so that a negative count cannot come out as −1 and last for ever.
int32_t endTurnAfter(GameEvent& event, int32_t turns) {
    if (turns == kWithoutEnd)
        return kWithoutEnd;
    const int64_t end = int64_t{event.gameData->currentTurn()} + turns;
    return static_cast<int32_t>(std::clamp<int64_t>(end, 0, INT32_MAX));
}

int32_t friendshipWithin(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 100));
}

// The powers the names find, in list order; names that find none are left out.
std::vector<PowerData*> powersOf(GameData& data, const std::vector<std::string>& names) {
    std::vector<PowerData*> powers;
    powers.reserve(names.size());
    for (const std::string& name : names)
        if (PowerData* power = data.findPower(name))
            powers.push_back(power);
    return powers;
}

// The powers a command names and the value after them. With `pairArgs` arguments or more the
// pair form: two powers, kept only when both exist; with fewer the list form.
struct PowerSelection {
    bool pairForm = false;
    std::vector<PowerData*> powers;
    int32_t value = 0;
};

PowerSelection selectPowers(CommandArgs& a, size_t pairArgs, bool withValue) {
    GameData& data = *a.event.gameData;
    PowerSelection selection;
    if (a.count() >= pairArgs) {
        selection.pairForm = true;
        PowerData* first = data.findPower(a.text(0));
        PowerData* second = data.findPower(a.text(1));
        if (withValue)
            selection.value = a.integer(2);
        if (first && second)
            selection.powers = {first, second};
    } else {
        selection.powers = powersOf(data, a.list(0));
        if (withValue)
            selection.value = a.integer(1);
    }
    return selection;
}

enum class PairKind { kUnordered, kOrdered };

// The pair form's pair, or every pair of distinct listed powers: each unordered pair once, or
// both directions for the one-way values.
template <typename SetPair>
void forEachPair(const PowerSelection& selection, PairKind kind, SetPair&& setPair) {
    const std::vector<PowerData*>& powers = selection.powers;
    if (selection.pairForm) {
        if (powers.size() == 2)
            setPair(*powers[0], *powers[1]);
        return;
    }
    for (size_t i = 0; i < powers.size(); ++i)
        for (size_t j = kind == PairKind::kOrdered ? 0 : i + 1; j < powers.size(); ++j)
            if (powers[i] != powers[j])
                setPair(*powers[i], *powers[j]);
}

using EndTurnSetter = void (GameData::*)(const PowerData&, const PowerData&, int32_t);

// With turns: the set pairs end that many turns from now; without: they end now.
void setEndTurns(CommandArgs& a, PairKind kind, bool withTurns, EndTurnSetter set) {
    GameData& data = *a.event.gameData;
    const PowerSelection selection = selectPowers(a, withTurns ? 3 : 2, withTurns);
    const int32_t end = withTurns ? endTurnAfter(a.event, selection.value) : data.currentTurn();
    forEachPair(selection, kind, [&](PowerData& first, PowerData& second) { (data.*set)(first, second, end); });
}

bool setLeagueCommand(CommandArgs& a) {
    setEndTurns(a, PairKind::kUnordered, true, &GameData::setLeague);
    return false;
}

bool resetLeagueCommand(CommandArgs& a) {
    setEndTurns(a, PairKind::kUnordered, false, &GameData::setLeague);
    return false;
}

bool setTruceCommand(CommandArgs& a) {
    setEndTurns(a, PairKind::kOrdered, true, &GameData::setTruce);
    return false;
}

bool resetTruceCommand(CommandArgs& a) {
    setEndTurns(a, PairKind::kOrdered, false, &GameData::setTruce);
    return false;
}

bool addDiploCommand(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const PowerSelection selection = selectPowers(a, 3, true);
    forEachPair(selection, PairKind::kUnordered, [&](PowerData& first, PowerData& second) {
        // Reading a pair that has no value yet creates it at 0.
        const int64_t sum = int64_t{data.getFriendship(&first, &second)} + selection.value;
        data.setFriendship(first, second, friendshipWithin(sum));
    });
    return false;
}

bool setDiploCommand(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const PowerSelection selection = selectPowers(a, 3, true);
    forEachPair(selection, PairKind::kUnordered, [&](PowerData& first, PowerData& second) {
        data.setFriendship(first, second, friendshipWithin(selection.value));
    });
    return false;
}

bool setCommonCommand(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    const std::vector<std::string> names = a.list(0);
    PowerData* partner = data.findPower(a.text(1));
    const int64_t end = int64_t{data.currentTurn()} + a.integer(2);
    if (!partner)
        return false;
    for (PowerData* power : powersOf(data, names))
        data.setCommonFront(*partner, *power, saturateInt32(end));
    return false;
}

bool resetCommonCommand(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    for (PowerData* power : powersOf(data, a.list(0)))
        data.eraseVariable("@com_" + power->id);
    return false;
}

bool reloadMenuCommand(CommandArgs&) {
    menuWnd.redraw(true, true);
    return false;
}

bool resetZoneCommand(CommandArgs& a) {
    // The variable carries the mode through a save; loading reads the switch from it.
    zonesOff = true;
    a.event.gameData->setVariableInt("@mode_nozone", 1, true);
    return false;
}

bool ppl1Command(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    if (SpotData* spot = poliWnd.spotId.empty() ? nullptr : data.findSpot(poliWnd.spotId)) {
        for (auto it = spot->members.begin(); it != spot->members.end();) {
            const UnitData* person = data.findPerson(*it);
            if (person && person->getValue("politics").text == "erase")
                it = spot->members.erase(it);
            else
                ++it;
        }
    }
    menuWnd.restore();
    menuWnd.redraw(true, false);
    heroMenuWnd.restore();
    heroMenuWnd.drawStatus(true);
    politicsWnd.restore();
    politicsWnd.refresh(true, false);
    poliWnd.restore();
    poliWnd.refresh(true);
    return true;
}

} // namespace

const std::vector<CommandEntry>& diploCommands() {
    static const std::vector<CommandEntry> table = {
        {"setLeague", setLeagueCommand},   {"resetLeague", resetLeagueCommand},
        {"setTruce", setTruceCommand},     {"resetTruce", resetTruceCommand},
        {"addDiplo", addDiploCommand},     {"setDiplo", setDiploCommand},
        {"setCommon", setCommonCommand},   {"resetCommon", resetCommonCommand},
        {"reloadMenu", reloadMenuCommand}, {"resetZone", resetZoneCommand},
        {"ppl1", ppl1Command},
    };
    return table;
}

// The event commands that change which powers exist, which spots they own, who leads them, whom
// the player plays, and the powers' money, names, flags and hiring lists.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/MenuWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <algorithm>

namespace {

// The gameMode value of the world map, where spots are drawn and must be refreshed.
constexpr int32_t kWorldCommandsWorldMap = 1;

// True only while the given player-controlled power is the one whose phase is running.
bool isPhaseOfPlayer(const GameEvent& event, const PowerData& power) {
    return power.playerControlled && event.gameCtrl && event.gameCtrl->currentPower() == &power;
}

// The main menu shows the power whose phase it is; only the player's is on screen.
void redrawMenuFor(const GameEvent& event, const PowerData& power) {
    if (isPhaseOfPlayer(event, power))
        menuWnd.redraw(true, false);
}

// Redraws whenever the current power is the player's, whichever power or person had its money
// changed.
void redrawMenuOfMoney(const GameEvent& event) {
    const PowerData* current = event.gameCtrl ? event.gameCtrl->currentPower() : nullptr;
    if (current && current->playerControlled)
        menuWnd.redraw(true, false);
}

// The further arguments from the first on, as written.
std::vector<std::string> literalsFrom(const CommandArgs& a, size_t first) {
    std::vector<std::string> texts;
    for (size_t i = first; i < a.count(); ++i)
        texts.push_back(a.literal(i));
    return texts;
}

// Each found power is registered, added to the turn order if a game controller exists, and has its
// spots refreshed on the world map. Names that registerPower rejects are skipped.
bool addPower(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    for (const std::string& name : a.list(0)) {
        // A name with neither a record nor a structure would enter an empty power into the turns.
        if (!data.findPower(name) && !data.findStruct("power", name))
            continue;
        PowerData* power = data.registerPower(*data.getOrLoadPower(name));
        if (!power)
            continue;
        if (event.gameCtrl)
            event.gameCtrl->addPower(*power);
        if (event.gameMode == kWorldCommandsWorldMap)
            refreshPowerSpots(event, *power);
    }
    return false;
}

// The target power is optional and must be on the map. Without it, the spots are still loaded but
// not reassigned. The map is refreshed once, after all spots have moved.
bool addSpot(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::vector<std::string> names = a.list(0);
    PowerData* power = a.count() > 1 ? data.findPower(a.text(1)) : nullptr;
    if (power && !power->isOnMap())
        power = nullptr;
    for (const std::string& name : names) {
        SpotData* spot = data.getOrLoadSpot(name);
        if (!power)
            continue;
        PowerData* former = spot->getPower();
        // The neutral owner, with an empty id, holds no set entry to erase.
        if (former && !former->id.empty())
            former->spots.erase(spot->id);
        power->spots.insert(spot->id);
    }
    if (power && event.gameMode == kWorldCommandsWorldMap)
        refreshPowerSpots(event, *power);
    return false;
}

// Taking a power's last spot removes the whole power instead. Otherwise the spot leaves the
// power's set and its shown map object is updated. Spots owned by the neutral power are skipped.
bool removeSpot(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    for (const std::string& name : a.list(0)) {
        SpotData* spot = data.findSpot(name);
        if (!spot)
            continue;
        PowerData* owner = spot->getPower();
        if (!owner || owner->id.empty())
            continue;
        if (owner->spots.size() <= 1) {
            event.removePower(*owner);
            continue;
        }
        owner->spots.erase(spot->id);
        Spot* object = spot->getMapObject();
        if (object->isShown()) {
            object->flag.update();
            object->fire.show(false);
        }
    }
    return false;
}

// Powers that are not on the map are skipped.
bool erasePower(CommandArgs& a) {
    GameEvent& event = a.event;
    for (const std::string& name : a.list(0)) {
        PowerData* power = event.gameData->findPower(name);
        if (power && power->isOnMap())
            event.removePower(*power);
    }
    return false;
}

// The taker gains the other power's spots and money; the sum saturates, so 2e9 + 2e9 becomes
// INT32_MAX. The taken power's lord stops being master and its spot set is emptied.
bool unionPower(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::string takerName = a.text(0);
    const std::string takenName = a.text(1);
    PowerData* taker = data.findPower(takerName);
    PowerData* taken = data.findPower(takenName);
    // A power joined to itself would give its spots away to nobody and fall.
    if (!taker || !taken || taker == taken)
        return false;
    taker->spots.insert(taken->spots.begin(), taken->spots.end());
    taker->money = saturateInt32(int64_t{taker->money} + taken->money);
    if (UnitData* lord = data.findPerson(taken->master))
        lord->isMaster = false;
    taken->spots.clear();
    data.dropPlayerPower(*taken);
    redrawMenuFor(event, *taker);
    // Ranks are reassigned after the merge, once the spot set is complete.
    taker->assignRanks();
    if (event.gameMode == kWorldCommandsWorldMap)
        refreshPowerSpots(event, *taker);
    return false;
}

bool changePowerName(CommandArgs& a) {
    const std::string name = a.text(0);
    const std::string& key = a.literal(1);
    if (PowerData* power = a.event.gameData->findPower(name)) {
        power->nameKey = key;
        redrawMenuFor(a.event, *power);
    }
    return false;
}

bool changePowerFlag(CommandArgs& a) {
    GameEvent& event = a.event;
    const std::string name = a.text(0);
    const std::string& image = a.literal(1);
    PowerData* power = event.gameData->findPower(name);
    if (!power)
        return false;
    power->flagImage = image;
    if (event.gameMode == kWorldCommandsWorldMap)
        refreshPowerSpots(event, *power);
    return false;
}

// "on" gives 1, "home" gives 2, and any other text gives 0.
bool changePowerFix(CommandArgs& a) {
    const std::string name = a.text(0);
    const std::string& mode = a.literal(1);
    if (PowerData* power = a.event.gameData->findPower(name))
        power->fix = mode == "on" ? 1 : mode == "home" ? 2 : 0;
    return false;
}

// With one argument, the named person replaces the current lord of their own power. With two, the
// first must be the reigning lord and the second a member of the same power. A third argument of
// "flag" copies the new lord's non-empty flag to the power.
bool changeMaster(CommandArgs& a) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::string firstName = a.text(0);
    const std::string secondName = a.count() > 1 ? a.text(1) : std::string();
    const bool takeFlag = a.count() > 2 && a.literal(2) == "flag";

    UnitData* oldMaster = nullptr;
    UnitData* newMaster = nullptr;
    PowerData* power = nullptr;
    if (a.count() == 1) {
        newMaster = data.findPerson(firstName);
        if (!newMaster)
            return false;
        power = newMaster->getPower();
        oldMaster = data.findPerson(power->master);
        if (!oldMaster || !oldMaster->isMaster)
            return false;
    } else {
        oldMaster = data.findPerson(firstName);
        newMaster = data.findPerson(secondName);
        if (!oldMaster || !oldMaster->isMaster || !newMaster)
            return false;
        power = oldMaster->getPower();
        if (newMaster->getPower() != power)
            return false;
    }
    // Roamers and persons of ownerless spots belong to the neutral power, which has no lord.
    if (power->id.empty())
        return false;

    // A new lord who is not a leader leaves their leader's troop and becomes a troop of their own
    // at their spot.
    if (!newMaster->isLeader) {
        if (UnitData* leader = newMaster->getLeader()) {
            auto& members = leader->troopMembers;
            members.erase(std::remove(members.begin(), members.end(), newMaster->id), members.end());
        }
        if (SpotData* spot = newMaster->getSpot())
            spot->addTroop(*newMaster);
        newMaster->isLeader = true;
        newMaster->isUniqueMember = false;
    }
    // The player's power follows the lord: it is cleared if the old lord was played, and set if
    // the new one is.
    if (oldMaster->isPlayerPerson)
        data.clearPlayerPower();
    if (newMaster->isPlayerPerson)
        data.setPlayerPower(*power);
    power->master = newMaster->id;
    oldMaster->isMaster = false;
    oldMaster->loyal = 100;
    newMaster->isMaster = true;
    newMaster->loyal = 100;
    if (takeFlag) {
        const std::string flag = newMaster->getUnitValue("flag").text;
        if (!flag.empty())
            power->flagImage = flag;
    }
    redrawMenuFor(event, *power);
    return false;
}

bool changePlayer(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    UnitData* person = data.findPerson(a.text(0));
    if (!person)
        return false;
    // The power goes after the person changes: the one who stops being played keeps its flags.
    const bool ledPower = data.playerPerson && data.playerPerson->isMaster;
    data.setPlayerPerson(*person);
    if (ledPower)
        data.clearPlayerPower();
    // The power becomes the player's only if the new person is its lord.
    if (person->isMaster)
        if (PowerData* power = person->getPower())
            data.setPlayerPower(*power);
    return false;
}

bool erasePowerMerce(CommandArgs& a) {
    if (PowerData* power = a.event.gameData->findPower(a.text(0)))
        power->merce.clear();
    return false;
}

bool erasePowerStaff(CommandArgs& a) {
    if (PowerData* power = a.event.gameData->findPower(a.text(0)))
        power->staff.clear();
    return false;
}

// Tags are appended in order, and duplicates are kept.
bool addPowerMerce(CommandArgs& a) {
    const std::string name = a.text(0);
    const std::vector<std::string> tags = literalsFrom(a, 1);
    if (PowerData* power = a.event.gameData->findPower(name))
        power->merce.insert(power->merce.end(), tags.begin(), tags.end());
    return false;
}

// Names are inserted without a position, as into a set.
bool addPowerStaff(CommandArgs& a) {
    const std::string name = a.text(0);
    const std::vector<std::string> names = literalsFrom(a, 1);
    if (PowerData* power = a.event.gameData->findPower(name))
        power->staff.insert(names.begin(), names.end());
    return false;
}

// The money of each named power, else of each named person: the new sum from the old.
bool changeMoney(CommandArgs& a, int64_t (*next)(int32_t money, int32_t amount)) {
    GameEvent& event = a.event;
    GameData& data = *event.gameData;
    const std::vector<std::string> names = a.list(0);
    const int32_t amount = a.integer(1);
    for (const std::string& name : names) {
        int32_t* money = nullptr;
        if (PowerData* power = data.findPower(name))
            money = &power->money;
        else if (UnitData* person = data.findPerson(name))
            money = &person->money;
        if (!money)
            continue;
        *money = saturateInt32(next(*money, amount));
        redrawMenuOfMoney(event);
    }
    return false;
}

// Saturates: INT32_MAX + 1 stays INT32_MAX.
bool addMoney(CommandArgs& a) {
    return changeMoney(a, [](int32_t money, int32_t amount) { return int64_t{money} + amount; });
}

bool setMoney(CommandArgs& a) {
    return changeMoney(a, [](int32_t, int32_t amount) { return int64_t{amount}; });
}

} // namespace

// Updates the flag of each of the power's spots that is shown, and shows the fire only where the
// spot has a non-empty image value. Spots without a record are skipped.
void refreshPowerSpots(GameEvent& event, PowerData& power) {
    GameData& data = *event.gameData;
    // A copy: a fire's flag update reads the owners, which must not change the walk.
    const std::set<std::string> names = power.spots;
    for (const std::string& name : names) {
        SpotData* record = data.findSpot(name);
        if (!record)
            continue;
        Spot* spot = record->getMapObject();
        if (!spot->isShown())
            continue;
        spot->flag.update();
        if (!record->getValue("image").text.empty())
            spot->fire.show(false);
    }
}

// Built once on first call, mapping command names to the handlers above.
const std::vector<CommandEntry>& worldCommands() {
    static const std::vector<CommandEntry> table = {
        {"addPower", addPower},
        {"addSpot", addSpot},
        {"removeSpot", removeSpot},
        {"erasePower", erasePower},
        {"unionPower", unionPower},
        {"changePowerName", changePowerName},
        {"changePowerFlag", changePowerFlag},
        {"changePowerFix", changePowerFix},
        {"changeMaster", changeMaster},
        {"changePlayer", changePlayer},
        {"erasePowerMerce", erasePowerMerce},
        {"erasePowerStaff", erasePowerStaff},
        {"addPowerMerce", addPowerMerce},
        {"addPowerStaff", addPowerStaff},
        {"addMoney", addMoney},
        {"setMoney", setMoney},
    };
    return table;
}

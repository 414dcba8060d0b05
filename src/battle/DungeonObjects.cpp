/*
 * Runs the dungeon floor's exit, entrance and treasure boxes as blocks that act once every
 * kActInterval frames and find units through the stage model's rectangle query. gameEvent and
 * stage must be set before they act; without a stage no units are found. The exit draws nothing
 * until no enemy unit is active and no corpse remains, then announces itself, and afterwards a
 * party unit in a troop on it sets floorCleared. The entrance reuses the exit's placement and
 * frame counter to send an escaping unit off the field. A box takes its contents from its object's
 * skill or the floor's remainingItems, gives them to the first party unit on it, counts its
 * "@box_" variable up and shows itself opened.
 */
#include "battle/DungeonObjects.h"

#include "battle/BattleHost.h"
#include "battle/DungeonFloor.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptTokenizer.h"
#include "world/GraphSearch.h"

#include <algorithm>

namespace {

// The entrance looks at units of all three commander kinds, not just the party's.
constexpr int32_t kAnyKind = Person::kPlayerKind | Person::kMainComputerKind | Person::kSecondComputerKind;
constexpr int32_t kNoticeFrames = 50;

// kindOf tests these kinds in a fixed order, so that order decides which kind a name gets when it
// matches more than one.
enum class BoxKind { kNothing, kSkill, kUnit, kClass, kMoney };

// A list item's first entry, or the item itself.
std::string firstText(const ScriptElement* element) {
    // An empty list gives the empty string, which kindOf reads as nothing.
    if (const auto* list = dynamic_cast<const ScriptBlock*>(element))
        return list->elements.empty() ? std::string() : textOf(list->elements.front());
    return textOf(element);
}

// A name found as a skill wins over a unit or class of the same name. Text that parses as a number
// is money only when nonzero, so "0" counts as nothing. amount is reset first, so it stays 0 for
// every kind except money.
BoxKind kindOf(const GameData& data, const std::string& content, int32_t& amount) {
    amount = 0;
    if (content.empty())
        return BoxKind::kNothing;
    if (data.findStruct("skill", content))
        return BoxKind::kSkill;
    if (data.findStruct("unit", content))
        return BoxKind::kUnit;
    if (data.findStruct("class", content))
        return BoxKind::kClass;
    if (isScriptNumber(content)) {
        amount = parseScriptNumber(content);
        if (amount != 0)
            return BoxKind::kMoney;
    }
    return BoxKind::kNothing;
}

Point centreOf(const Chara& sprite) {
    return {halfwayBetween(sprite.left, sprite.right), halfwayBetween(sprite.top, sprite.bottom)};
}

// A power with an empty id counts as no power, which giveContents treats as roaming.
bool hasPower(const PowerData* power) {
    return power && !power->id.empty();
}

} // namespace

// --- exit ---

DGoal::DGoal(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
             const std::string& pictureName) {
    // The same foot as the map objects: half a cell flat, half a diamond in the quarter view.
    const int32_t lift = quotaView ? static_cast<int32_t>(0.75 * cellHalfDiagonal + 0.5) : 16;
    // Left edge is x minus half the width, and the bottom lands at y plus the lift. For example,
    // x=100, y=200, a 32×48 picture and a lift of 16 give left 84, top 168 and bottom 216. The
    // sums are done in 64 bits before saturate.
    place(window, saturate(int64_t(x) - width / 2), saturate(int64_t(y) + lift - height), width, height);
    // Depth is the foot line, so objects lower on the screen sort in front.
    depth = bottom;
    anchorX = x;
    anchorY = y;
    indexed = true;
    collisionBox = Rect{left, top, right, bottom};
    picture = getImageUV(pictureName);
    rebuildQuad();
}

int32_t DGoal::buildQuad(std::span<QuadVertex, 6> out) {
    // A closed exit emits no vertices, which is what keeps it invisible.
    return open ? Block::buildQuad(out) : 0;
}

// With an interval of 8, calls 1 to 7 return false and the 8th returns true and resets the count.
bool DGoal::countFrame() {
    if (++frameCounter < kActInterval)
        return false;
    frameCounter = 0;
    return true;
}

// With no stage or no model, the result is empty, so nothing on the floor reacts.
std::vector<Unit*> DGoal::unitsOnIt(int32_t kindMask) const {
    std::vector<Unit*> found;
    if (NewGameModel* index = stage ? stage->model() : nullptr)
        index->unitsInRect(Rect{left, top, right, bottom}, kindMask, nullptr, &found);
    return found;
}

void DGoal::act() {
    // Before the floor's battle starts its open rule has not been applied yet.
    if (!gameEvent || !gameEvent->dungeonMap || !gameEvent->inBattle || !countFrame())
        return;
    Player* player = gameEvent->player;
    // Opening uses up this act tick, so a unit can clear the floor only on a later tick.
    if (!open) {
        if (gameEvent->enemyHasActiveUnit() || gameEvent->corpseCount > 0)
            return;
        open = true;
        if (player)
            battleHost().showDialog(*player, "出口が開きました", "", 1, kNoticeFrames, nullptr);
        return;
    }
    // Units outside a troop are ignored. Each qualifying unit scrolls the player's view to itself,
    // so the last one in the list decides where the view ends up.
    for (Unit* unit : unitsOnIt(Person::kPlayerKind)) {
        if (!unit->troop)
            continue;
        if (player) {
            const Point c = centreOf(*unit);
            battleHost().scrollToCentre(*player, c.x, c.y);
        }
        gameEvent->floorCleared = true;
    }
}

// --- entrance ---

DStart::DStart(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
               const std::string& pictureName)
    : DGoal(window, x, y, width, height, pictureName) {
    open = true;
}

void DStart::act() {
    if (!countFrame())
        return;
    // Only the first unit found is checked; if it is not escaping, nobody leaves on this tick.
    const std::vector<Unit*> units = unitsOnIt(kAnyKind);
    if (!units.empty() && units.front()->escaping)
        units.front()->leaveField();
}

// --- treasure box ---

DItem::DItem(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& pictureName,
             const std::string& boxObjectName, int32_t index, const std::string& openedPictureName)
    : DGoal(window, x, y, width, height, pictureName), boxName(boxObjectName), boxIndex(index) {
    if (!openedPictureName.empty())
        openedPicture = getImageUV(openedPictureName);
    // The base constructor built the quad while the box was closed, so it is rebuilt once open is
    // known.
    open = index == -1;
    rebuildQuad();
}

int32_t DItem::buildQuad(std::span<QuadVertex, 6> out) {
    // Unlike the exit, a box is drawn whether it is open or closed.
    return Block::buildQuad(out);
}

CharaImage DItem::getImage() const {
    if (open)
        return {&openedPicture, nullptr};
    return Block::getImage();
}

BoxContents DItem::resolveContents(const GameData& data, const DungeonFloor& floor, const std::string& boxObjectName,
                                   int32_t index) {
    BoxContents contents;
    contents.boxName = boxObjectName;
    // Tag "cave" on floor 2 gives "@box_cave2_", followed by the box object name for a skill box
    // or by the box number otherwise, as in "@box_cave2_3".
    const std::string prefix = "@box_" + floor.tag + std::to_string(floor.floorIndex) + "_";
    // A box object that names a skill overrides the floor's item list.
    const ScriptElement* skill = boxObjectName.empty() ? nullptr : data.findItem("object", boxObjectName, "skill");
    if (skill) {
        contents.skillBox = true;
        contents.content = firstText(skill);
        contents.variable = prefix + boxObjectName;
        return contents;
    }
    // A negative or too-large index leaves the content empty, which kindOf reads as nothing.
    if (index >= 0 && static_cast<size_t>(index) < floor.remainingItems.size())
        contents.content = floor.remainingItems[static_cast<size_t>(index)];
    contents.variable = prefix + std::to_string(index);
    return contents;
}

std::string DItem::describeContents(const GameData& data, const DungeonFloor& floor) const {
    if (open)
        return {};
    // The contents are resolved again on every call and are not cached.
    const std::string content = resolveContents(data, floor, boxName, boxIndex).content;
    int32_t amount = 0;
    switch (kindOf(data, content, amount)) {
    case BoxKind::kSkill:
        return "宝箱の中身（スキル）$" + data.getStructValue("skill", content, "name").text;
    case BoxKind::kUnit:
        return "宝箱の中身（ユニット）$" + data.getStructValue("unit", content, "name").text;
    case BoxKind::kClass:
        return "宝箱の中身（ユニット）$" + data.getStructValue("class", content, "name").text;
    case BoxKind::kMoney:
        return "宝箱の中身（お金）$" + std::to_string(amount);
    case BoxKind::kNothing:
        break;
    }
    return {};
}

void DItem::act() {
    // While a box is open its frame counter does not advance.
    if (open || !countFrame())
        return;
    std::vector<Unit*> units = unitsOnIt(Person::kPlayerKind);
    // Only the first unit found is considered; if it has no troop, the box stays closed even when
    // other units stand on it.
    if (units.empty() || !units.front()->troop)
        return;
    giveContents(*units.front());
}

void DItem::giveContents(Unit& unit) {
    GameData* data = gameEvent ? gameEvent->gameData : nullptr;
    UnitData* person = unit.record;
    // Without game data or a unit record the box stays closed and its variable is not touched.
    if (!data || !person)
        return;
    const DungeonFloor& floor = gameEvent->currentDungeonFloor;
    const BoxContents contents = resolveContents(*data, floor, boxName, boxIndex);
    std::string message;
    // A roaming person opens the box without using it up.
    bool usedUp = true;
    int32_t amount = 0;
    switch (kindOf(*data, contents.content, amount)) {
    case BoxKind::kSkill: {
        const std::string& skill = contents.content;
        if (data->getStructValue("object", boxName, "front").text == "on") {
            // With the box object's "front" set to "on", the skill goes first in the list and is
            // logged separately from skills appended at the end; normalizeSkillList runs in both
            // cases.
            person->skills.insert(person->skills.begin(), skill);
            person->addedFrontSkills.push_back(skill);
        } else {
            person->skills.push_back(skill);
            person->addedSkills.push_back(skill);
        }
        normalizeSkillList(*data, person->skills);
        message = person->getName() + "が" + data->getStructValue("skill", skill, "name").text + "を手に入れました";
        break;
    }
    case BoxKind::kUnit:
    case BoxKind::kClass: {
        if (!hasPower(person->getPower())) {
            message = "放浪時はユニットを取得できません";
            usedUp = false;
            break;
        }
        SpotData* home = person->getSpot();
        // Tries the nearest spot with room, starting from the home spot's map object, then falls
        // back to the home spot itself. With neither, the unit is created without being placed or
        // made a leader.
        SpotData* spot = home ? findNearestSpotWithRoom(home->getMapObject()) : nullptr;
        if (!spot)
            spot = home;
        UnitData* made = data->createPerson(contents.content, true, false);
        made->isActor = true;
        if (spot) {
            made->isLeader = true;
            spot->addTroop(*made);
        }
        message = made->getName() + "を手に入れました$" + (spot ? spot->getName() : std::string()) + "に配置されます";
        break;
    }
    case BoxKind::kMoney: {
        PowerData* power = person->getPower();
        // Money goes to the power's funds when the dungeon's "gold" is "on" or the person is a
        // master, as long as a power exists; otherwise it goes to the person.
        const bool toPower = data->getStructValue("dungeon", floor.tag, "gold").text == "on" || person->isMaster;
        if (toPower && hasPower(power)) {
            power->money = saturateInt32(int64_t{power->money} + amount);
            message = power->getName() + "の軍資金が" + std::to_string(amount) + "増えました";
        } else {
            person->money = saturateInt32(int64_t{person->money} + amount);
            message = person->getName() + "が資金" + std::to_string(amount) + "を手に入れました";
        }
        break;
    }
    case BoxKind::kNothing:
        break;
    }
    // Nothing gives no message and no sound, but the variable is still counted and the box still
    // opens.
    if (!message.empty()) {
        if (gameEvent->player)
            battleHost().showMessage(*gameEvent->player, "", "", message);
        if (gameEvent->manager)
            battleHost().engineOf(*gameEvent->manager).playSound("decide12", nullptr);
    }
    // A refused unit leaves the variable untouched even though the box below is still marked
    // opened.
    if (usedUp) {
        ScriptVar& opened = data->getVariable(contents.variable);
        opened.value = saturateInt32(int64_t{opened.value} + 1);
    }
    markOpened();
}

void DItem::markOpened() {
    open = true;
    rebuildQuad();
}

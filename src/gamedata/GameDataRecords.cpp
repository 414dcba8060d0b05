// Records made on first use, powers entered by hand, persons made for a moment, and the player's
// power and person.
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"

#include <algorithm>

// The record is made from the script under the given name on first use; later calls return the
// same record.
SpotData* GameData::getOrLoadSpot(std::string_view name) {
    if (SpotData* spot = findSpot(name))
        return spot;
    auto spot = std::make_unique<SpotData>();
    spot->initFromScript(*this, name);
    return spots.emplace(std::string(name), std::move(spot)).first->second.get();
}

// A new power marks its master, sets every member's merits and loyalty from the power's base
// values, applies the scenario's per-person overrides, then assigns ranks.
PowerData* GameData::getOrLoadPower(std::string_view id) {
    // An empty id is the neutral power's; the map never holds one.
    if (id.empty())
        return &neutralPower;
    if (PowerData* power = findPower(id))
        return power;
    auto record = std::make_unique<PowerData>();
    record->initFromScript(id, *this);
    PowerData& power = *powers.emplace(std::string(id), std::move(record)).first->second;

    if (UnitData* lord = findPerson(power.master))
        lord->isMaster = true;
    const int32_t baseMerits = power.getValue("base_merits").number;
    int32_t baseLoyal = power.getValue("base_loyal").number;
    // A base_loyal of 0 means 100.
    if (baseLoyal == 0)
        baseLoyal = 100;
    for (UnitData* person : power.getPersons()) {
        if (person->isMaster) {
            person->merits = 0;
            person->loyal = 100;
            continue;
        }
        person->merits = baseMerits;
        // Masters get merits 0 and loyalty 100; talents loyal to this power get 100; everyone else
        // gets base_loyal.
        person->loyal = person->isTalent && UnitData::isLoyalToPower(power, *person) ? 100 : baseLoyal;
    }
    // Entries name a person id and carry the value; ids without a record are skipped.
    for (const ScriptElement* e : getScenarioStructList("power", power.id, "merits").elements) {
        const ScriptData* entry = asData(e);
        if (UnitData* person = entry ? findPerson(entry->text) : nullptr)
            person->merits = entry->number;
    }
    for (const ScriptElement* e : getScenarioStructList("power", power.id, "loyals").elements) {
        const ScriptData* entry = asData(e);
        if (UnitData* person = entry ? findPerson(entry->text) : nullptr)
            person->loyal = entry->number;
    }
    // Ranks are assigned only after merits and loyalty are final.
    power.assignRanks();
    return &power;
}

// A record already held under its id is released from this pointer, so the map stays its only
// owner; another record with the same id replaces the held one.
PowerData* GameData::registerPower(std::unique_ptr<PowerData> power) {
    if (!power)
        return nullptr;
    PowerData* existing = findPower(power->id);
    if (existing == power.get()) {
        (void)power.release();
        return registerPower(*existing);
    }
    // Nothing may keep pointing at the record that is replaced.
    if (existing && playerPower == existing)
        playerPower = nullptr;
    // Copied before the record is moved into the map.
    const std::string id = power->id;
    if (existing)
        ++recordGeneration;
    // Erased first because emplace keeps an existing entry.
    powers.erase(id);
    PowerData& entered = *powers.emplace(id, std::move(power)).first->second;
    return registerPower(entered);
}

// Works only on records held in the powers map, and returns null for any other.
PowerData* GameData::registerPower(PowerData& listed) {
    auto held = std::find_if(powers.begin(), powers.end(),
                             [&](const auto& entry) { return entry.second.get() == &listed; });
    if (held == powers.end())
        return nullptr;
    // A record whose id changed moves to its new key.
    if (held->first != listed.id) {
        // Extracting the node rekeys the record without moving it, so pointers to it stay valid.
        auto node = powers.extract(held);
        // A record already under the new id is displaced, and the played power is dropped if it
        // was that record.
        if (PowerData* other = findPower(listed.id); other && playerPower == other)
            playerPower = nullptr;
        if (findPower(listed.id))
            ++recordGeneration;
        powers.erase(listed.id);
        node.key() = listed.id;
        powers.insert(std::move(node));
    }
    listed.gameData = this;
    // Every pair of powers keeps a friendship, so the save grows with the square of the powers: the
    // power that would take it past its bound is refused before it changes anything more.
    SaveOutStream added;
    const auto befriend = [&](const PowerData& other) {
        // Pairs that already exist are not counted; the pair of the power with itself is always
        // counted.
        if (&other != &listed && hasFriendship(listed, other))
            return;
        writeSaveString(added, pairName("@frd_", listed.id, other.id));
        writeSaveString(added, {});
        writeSaveInt(added, 0);
    };
    befriend(neutralPower);
    for (const auto& [id, other] : powers)
        befriend(*other);
    listed.save(added);
    noteSaveGrowth(added.position());
    const UnitData* lord = findPerson(listed.master);
    // The power becomes the played one if it is flagged or its master is the played person; the
    // previous played power loses its flag.
    if (listed.playerControlled || (lord && lord->isPlayerPerson)) {
        if (playerPower)
            playerPower->playerControlled = false;
        playerPower = &listed;
        listed.playerControlled = true;
    }
    // Missing pairs start at 50, the pair with itself gets kNoneValue, and existing pairs keep
    // their values.
    setFriendship(listed, neutralPower, 50);
    for (const auto& [id, other] : powers) {
        if (other.get() == &listed)
            setFriendship(listed, listed, kNoneValue);
        else if (!hasFriendship(listed, *other))
            setFriendship(listed, *other, 50);
    }
    return &listed;
}

// Overwrites the caller's record with a fresh one made from the tag plus "+tmp".
void GameData::makeTempPerson(std::string_view tag, bool addBaseLevel, UnitData& record) {
    record = UnitData();
    record.initFromScript(*this, std::string(tag) + "+tmp", addBaseLevel, false);
}

// True only when the person allows it, their class names an fkey class that exists and is not
// unique, and that class has no race or the person's race.
bool GameData::canSameCall(const UnitData& person) const {
    if (person.getValue("same_call").text == "off")
        return false;
    const std::string kind = getStructValue("class", person.className, "fkey").text;
    if (kind.empty() || !hasStructValue("class", kind))
        return false;
    if (getStructValue("class", kind, "unique").text == "on")
        return false;
    const std::string race = getStructValue("class", kind, "race").text;
    return race.empty() || race == person.raceName;
}

// Every call reuses one held record, so the returned pointer shows only the most recent result.
UnitData* GameData::makeFkeyTempPerson(const UnitData& person, bool forceFamilyClass) {
    if (!canSameCall(person))
        return nullptr;
    const std::string kind = getStructValue("class", person.className, "fkey").text;
    const int32_t sex = person.sex;
    const std::string race = person.raceName;
    const std::string ownClass = person.className;
    if (!sameCallPerson_)
        sameCallPerson_ = std::make_unique<UnitData>();
    UnitData& recruit = *sameCallPerson_;
    recruit = UnitData();
    recruit.initFromScript(*this, kind + "+tmp", false, false);
    if (getStructValue("class", kind, "same_sex").text == "on")
        recruit.sex = sex;
    recruit.raceName = race;
    if (forceFamilyClass || getStructValue("class", ownClass, "unique").text == "on")
        recruit.className = kind;
    else
        recruit.className = ownClass;
    // A class level below 1 gives level 1.
    recruit.level = std::max(getStructValue("class", recruit.className, "level").number, 1);
    return &recruit;
}

// Unlike makeFkeyTempPerson, this creates a lasting person from the fkey class.
UnitData* GameData::createSameCallPerson(const UnitData& person, bool forceFamilyClass) {
    if (!canSameCall(person))
        return nullptr;
    const std::string kind = getStructValue("class", person.className, "fkey").text;
    UnitData* recruit = createPerson(kind, false, false);
    if (getStructValue("class", kind, "same_sex").text == "on")
        recruit->sex = person.sex;
    recruit->raceName = person.raceName;
    // For a forced or unique class the recruit takes the fkey class at kNoneValue level; otherwise
    // it keeps the original's class at that class's level, raised from base when "samecall_baseup"
    // is on.
    if (forceFamilyClass || getStructValue("class", person.className, "unique").text == "on") {
        recruit->className = kind;
        recruit->setLevel(kNoneValue, true);
    } else {
        const bool baseUp = getStructValue("class", person.className, "samecall_baseup").text == "on";
        recruit->setLevel(getStructValue("class", person.className, "level").number, baseUp);
        recruit->className = person.className;
    }
    recruit->applyClass(false, false);
    recruit->learnSkills();
    return recruit;
}

// Looked up by id first; if the record under that id is another one, the map is scanned by
// address. A person not held is left alone.
void GameData::deletePerson(UnitData* person) {
    if (!person)
        return;
    auto it = persons.find(person->id);
    if (it == persons.end() || it->second.get() != person)
        it = std::find_if(persons.begin(), persons.end(),
                          [&](const auto& entry) { return entry.second.get() == person; });
    if (it == persons.end())
        return;
    deletePerson(it);
}

// Returns the next entry so that callers can delete while walking the map.
GameData::RecordMap<UnitData>::iterator GameData::deletePerson(RecordMap<UnitData>::iterator entry) {
    UnitData* person = entry->second.get();
    // The sets this object keeps must not point at a destroyed record.
    roamers.erase(person);
    if (playerPerson == person)
        playerPerson = nullptr;
    ++recordGeneration;
    unbindPerson(*person);
    // While holding is on, the record stays alive here until releaseDeletedPersons; otherwise the
    // erase destroys it.
    if (holdingDeletedPersons_)
        heldPersons_.push_back(std::move(entry->second));
    return persons.erase(entry);
}

// Ends holding and destroys every held record.
void GameData::releaseDeletedPersons() {
    holdingDeletedPersons_ = false;
    heldPersons_.clear();
}

// The power is deactivated in every case; the played state changes only if it was played.
void GameData::dropPlayerPower(PowerData& power) {
    power.active = false;
    if (!power.playerControlled)
        return;
    // The neutral power's flag is left as it is.
    if (playerPower && playerPower != &neutralPower)
        playerPower->playerControlled = false;
    playerPower = nullptr;
    keepPlayedPersonAlone();
}

// A person played without a power is kept from acting as an actor.
void GameData::keepPlayedPersonAlone() {
    if (isPersonMode())
        playerPerson->isActor = false;
}

bool GameData::isSpectator() const {
    return !playerPower && !playerPerson;
}

bool GameData::isSpectatingHero() {
    return isSpectator() && getHeroPerson();
}

// A played person without a played power.
bool GameData::isPersonMode() const {
    return !playerPower && playerPerson;
}

bool GameData::playsPersonAlone() const {
    return isPersonMode() && !playerPerson->isActor;
}

// With talent_mode off, losing the power is defeat; otherwise only neutral power with no person
// is, the state clearPlayerPerson leaves.
bool GameData::isPlayerDefeated() {
    if (contextText("talent_mode") == "off")
        return !playerPower || playerPower == &neutralPower;
    return playerPower == &neutralPower && !playerPerson;
}

void GameData::setPlayerPower(PowerData& power) {
    if (playerPower)
        playerPower->playerControlled = false;
    playerPower = &power;
    power.playerControlled = true;
}

// Returns the previous power; the neutral power is returned and left in place.
PowerData* GameData::clearPlayerPower() {
    PowerData* previous = playerPower;
    if (previous == &neutralPower)
        return previous;
    if (previous)
        previous->playerControlled = false;
    playerPower = nullptr;
    keepPlayedPersonAlone();
    return previous;
}

// Playing a person directly clears any hero kept by releasePlayer.
void GameData::setPlayerPerson(UnitData& person) {
    if (playerPerson)
        playerPerson->isPlayerPerson = false;
    playerPerson = &person;
    person.isPlayerPerson = true;
    person.isActor = false;
    setVariableText("@hero", "", true);
}

// Leaves the neutral power in place, which isPlayerDefeated reads as defeat when talent_mode is
// not off.
void GameData::clearPlayerPerson() {
    if (playerPerson)
        playerPerson->isPlayerPerson = false;
    playerPerson = nullptr;
    clearPlayerPower();
    playerPower = &neutralPower;
}

// With keep, the released person's id is stored in "@hero" so restoreHeroPlayer can play them
// again; the previous power is returned.
PowerData* GameData::releasePlayer(bool keep) {
    setVariableText("@hero", "", true);
    if (playerPerson) {
        playerPerson->isPlayerPerson = false;
        playerPerson->isActor = true;
        playerPerson->isGovernor = false;
        if (keep)
            setVariableText("@hero", playerPerson->id, true);
    }
    playerPerson = nullptr;
    PowerData* previous = playerPower;
    if (playerPower)
        playerPower->playerControlled = false;
    playerPower = nullptr;
    if (gameCtrl)
        gameCtrlHooks().clearStopped(*gameCtrl);
    return previous;
}

// Does nothing if no hero is kept or its record has gone; the variable is cleared afterwards, so a
// hero is restored once.
void GameData::restoreHeroPlayer() {
    const std::string heroId = getVariable("@hero").text;
    if (heroId.empty())
        return;
    UnitData* hero = findPerson(heroId);
    if (!hero)
        return;
    setPlayerPerson(*hero);
    if (hero->isMaster)
        setPlayerPower(*hero->getPower());
    setVariableText("@hero", "", true);
}

// Null when no hero is kept or its record has gone.
UnitData* GameData::getHeroPerson() {
    const std::string heroId = getVariable("@hero").text;
    return heroId.empty() ? nullptr : findPerson(heroId);
}

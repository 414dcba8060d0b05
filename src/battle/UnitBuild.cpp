// Building a battle unit from its person record: pictures, parameters, skills and statistics.
#include "battle/BattleHost.h"
#include "battle/BuiltinSkills.h"
#include "battle/Enemy.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameMngBase.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameData.h"
#include "gamedata/ImageSource.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// The troop's nominal leader; none without a troop, for an empty one or a null first entry.
Unit* troopFirstMember(const Troop* troop) {
    return troop && !troop->members.empty() ? troop->members.front() : nullptr;
}

// Worked example: factor 150 and value 40 give 150 × 40 × 0.01 + 0.5 = 60.5, which truncToInt32
// turns into 60. The added 0.5 makes positive results round to the nearest whole number. A factor
// of 0 gives 0.5 and so 0, which callers treat as "no factor given".
int32_t roundedPercent(int32_t factor, int32_t value) {
    // Single precision, as the game's arithmetic runs.
    return truncToInt32(
        static_cast<double>(static_cast<float>(factor) * static_cast<float>(value) * 0.01f + 0.5f));
}

// Negates in 64 bits, so INT32_MIN also yields its positive magnitude.
int64_t unitBuildMagnitude(int32_t v) {
    return v < 0 ? -int64_t(v) : int64_t(v);
}

// A zero in the record counts as unset and falls back to the context setting. The record therefore
// cannot ask for an explicit 0 where the setting is non-zero.
int32_t valueOr(const UnitData& record, std::string_view key, GameData& data, std::string_view setting,
                int32_t fallback) {
    const int32_t given = record.getValue(key).number;
    return given != 0 ? given : data.getContextInt(setting, fallback);
}

// Kept in the same order as the pointers in boundedStatistic: entry i names the percent bound of
// field i, and statUpper and statLower use the same index.
constexpr const char* kBoundKeys[Unit::kBoundCount] = {"attack_max", "defense_max", "magic_max",
                                                       "magdef_max", "speed_max",   "dext_max",
                                                       "move_max",   "hprec_max",   "mprec_max"};

int32_t* boundedStatistic(Unit& unit, int32_t index) {
    int32_t* const fields[Unit::kBoundCount] = {&unit.attack, &unit.defense, &unit.magic,
                                                &unit.magdef, &unit.speed,   &unit.dext,
                                                &unit.move,   &unit.hprec,   &unit.mprec};
    return fields[index];
}

// Returns nullptr for any other name. computeStatistics then treats that attribute as a resistance
// key.
int32_t* statisticByName(Unit& unit, std::string_view name) {
    static constexpr std::string_view kNames[] = {"hp",    "mp",   "attack", "defense", "magic", "magdef",
                                                  "speed", "dext", "move",   "hprec",   "mprec"};
    int32_t* const fields[] = {&unit.hp,    &unit.mp,     &unit.attack, &unit.defense,
                               &unit.magic, &unit.magdef, &unit.speed,  &unit.dext,
                               &unit.move,  &unit.hprec,  &unit.mprec};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (kNames[i] == name)
            return fields[i];
    }
    return nullptr;
}

// Worked examples: 5 + 3 gives 8, 5 + 10 gives 9 (clamped), a direct 100 gives 10 and a direct
// -100 gives 0. Values between -99 and 0 become 1.
int32_t boundedResistance(int64_t level) {
    if (level >= 100)
        return 10;
    if (level <= -100)
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(level, 1, 9));
}

// The unit's own list when its structure has the key, else its class's.
ScriptBlock weaponList(const GameData& data, const UnitData& r, std::string_view key) {
    if (!r.unitName.empty() && data.hasStructValue("unit", r.unitName, key))
        return data.getStructList("unit", r.unitName, key, 0);
    if (r.className.empty())
        return {};
    return data.getStructList("class", r.className, key, 0);
}

// Two texts and eleven integers: picture, type, grip percent, size and the four hand offsets. A
// shorter list leaves the weapon as it was.
bool setUpWeapon(Weapon& weapon, Unit& unit, const ScriptBlock& list) {
    // Elements past the thirteenth are ignored. An element that is not a ScriptData leaves its
    // text empty or its number 0, and the call still returns true.
    constexpr size_t kItems = 13;
    if (list.elements.size() < kItems)
        return false;
    std::string texts[2];
    int32_t numbers[kItems - 2] = {};
    for (size_t i = 0; i < kItems; ++i) {
        const auto* item = dynamic_cast<const ScriptData*>(list.elements[i]);
        if (!item)
            continue;
        if (i < 2)
            texts[i] = item->text;
        else
            numbers[i - 2] = item->number;
    }
    std::array<int32_t, 8> offsets{};
    // The first three integers go to setup as separate arguments; integers 3 to 10 form the eight
    // hand offsets.
    std::copy(numbers + 3, numbers + 11, offsets.begin());
    weapon.setup(&unit, texts[0], texts[1], numbers[0], numbers[1], numbers[2], offsets);
    return true;
}

} // namespace

// Takes the game data, battle state and stage from the running manager and battle host, so these
// must exist before a unit is built this way.
Unit::Unit(GameWindow* window, UnitData* unitRecord, Person* unitSide, Troop* unitTroop)
    : Unit(window, &runningManager().mainGameData(), &battleHost().runningState(), &battleHost().runningStage(), unitRecord,
           unitSide, unitTroop) {}

Unit::Unit(GameWindow* window, GameData* data, BattleState* event, NewGameStage* battleStage,
           UnitData* unitRecord, Person* unitSide, Troop* unitTroop)
    : ChildOwner(window, 0, 0, 32, 32), battleSerial(nextBattleSerial()) {
    gameData = data;
    gameEvent = event;
    stage = battleStage;
    record = unitRecord;
    side = unitSide;
    troop = unitTroop;
    // The leader record is the first member's record, or the unit's own when the first member is
    // missing or has no record. Without a troop it stays at its default.
    if (troop) {
        const Unit* first = troopFirstMember(troop);
        leaderRecord = first && first->record ? first->record : record;
    }
    // Resets the per-battle flags on the shared record, so a record reused from an earlier battle
    // starts alive.
    record->hasFallen = false;
    record->isDead = false;
    record->battleWork = 0;

    const std::string base = record->getImageName(false);
    // Builds four picture names per facing from the base name, facing letter and digit; for base
    // "knight", facing 0 looks up knightN0, knightN1, knightN0, knightN2. Facings other than 0 and
    // 4 all use W pictures.
    static constexpr char kDigits[4] = {'0', '1', '0', '2'};
    for (int32_t f = 0; f < 8; ++f) {
        const char letter = f == 0 ? 'N' : f == 4 ? 'S' : 'W';
        for (int32_t k = 0; k < 4; ++k) {
            const std::string name = base + letter + kDigits[k];
            frames[f][k] = gameData->images ? gameData->images->getImageUV(name) : getImageUV(name);
        }
    }

    // Runs before the attachments are made and before the gauges are set; it fills radius, skills
    // and all statistics from the record.
    loadParameters();
    minimapDot = std::make_unique<Dot>();
    destinationMark = std::make_unique<DestinationMark>();
    circleMark = std::make_unique<CircleMark>();
    lifeBar = std::make_unique<LifeBar>();
    corpse = std::make_unique<Corpse>();
    ailmentIcon = std::make_unique<SickFlash>();
    retreatSpeech = std::make_unique<RetreatVoice>();
    for (auto& flash : hitFlashes)
        flash = std::make_unique<UnitFlash>();
    weapon1 = std::make_unique<Weapon>();
    weapon2 = std::make_unique<Weapon>();
    headLabel = std::make_unique<HeadLabel>();
    // Each flash is initialised only after all attachments exist.
    for (auto& flash : hitFlashes)
        flash->init(this);
    destinationMark->init(window, this);
    circleMark->init(window, this);
    lifeBar->init(window, this);
    minimapDot->init(window, this);
    ailmentIcon->init(this);
    retreatSpeech->init(this);
    // One list of at least thirteen items sets up both hands the same. A separate weapon2 list
    // that is long enough then replaces the second hand; a shorter one leaves it as it was.
    if (const ScriptBlock list = weaponList(*gameData, *record, "weapon"); setUpWeapon(*weapon1, *this, list))
        setUpWeapon(*weapon2, *this, list);
    setUpWeapon(*weapon2, *this, weaponList(*gameData, *record, "weapon2"));

    skillMode = BuiltinSkills::emptySkill();
    previousSkillMode = skillMode;
    // Both gauges start at the same threshold taken from the context settings.
    actionGauge = gameData->getContextInt("unit_action_bdr", 3000);
    skillGauge = actionGauge;
    searchCounter = gameData->getContextInt("unit_search_bdr", 100);

    // The first unit of an id stays in the index.
    if (gameEvent)
        gameEvent->battleUnits.emplace(record->id, this);
    if (!side)
        return;
    // Static units join the side's static objects and are not counted among its living units.
    if (isStatic) {
        side->staticObjects.push_back(this);
        return;
    }
    side->units.push_back(this);
    ++side->livingUnits;
}

// Called once from the constructor. It reads only the record, the leader record and the game data,
// then calls computeStatistics and finally looks up the terrain table. The terrain lookup must
// stay last, because computeStatistics may replace movetypeName.
void Unit::loadParameters() {
    const UnitData& r = *record;
    const int32_t givenW = r.getValue("w").number;
    const int32_t givenH = r.getValue("h").number;
    // A zero width or height keeps the current one, and the centre stays in place.
    if (givenW != 0 || givenH != 0)
        setSizeKeepCentre(givenW != 0 ? givenW : width(), givenH != 0 ? givenH : height());
    if (const int32_t a = r.getValue("a").number; a != 0)
        setAlpha(a);

    const int64_t absW = std::llabs(int64_t(right) - left);
    const int64_t absH = std::llabs(int64_t(bottom) - top);
    radius = r.getValue("radius").number;
    // Worked example for the default 32×32 box: 0.75 × 32 + 0.5 = 24.5, giving 24. A press of 50
    // then gives 0.5 × 24 + 0.5 = 12.5, giving 12. Both values are clamped to 4..60.
    if (radius == 0)
        radius = truncToInt32(static_cast<double>(0.75f * static_cast<float>(std::min(absW, absH)) + 0.5f));
    radius = std::clamp(radius, 4, 60);
    int32_t press = r.getValue("radius_press").number;
    if (press == 0)
        press = 50;
    pressRadius = std::clamp(truncToInt32(static_cast<double>(
                                 static_cast<float>(press) * 0.01f * static_cast<float>(radius) + 0.5f)),
                             4, 60);
    // A separate hit half-size is kept only when the radius is smaller than half the longer side.
    // For 32×32 with radius 24, 24 < 16 fails, so it is 0.
    hitHalfSize = radius < std::max(absW, absH) / 2 ? radius : 0;

    // On a dungeon floor, and in the played person's own battle (its banner, its sortie), the person's
    // own troop is the one the player commands.
    const bool party = gameEvent && leaderRecord && leaderRecord->isPlayerPerson &&
                       (gameEvent->dungeonMap || gameEvent->personTroopLeader == leaderRecord->id);
    // The first computer commander always stands against the player's share: it commands every
    // unit of its side, actors among them (a garrison's actor defending against a banner).
    const bool computersSide = gameEvent && side && side == static_cast<Person*>(gameEvent->enemy1);
    playerControlled = leaderRecord && !computersSide && (r.isActor || leaderRecord->isActor || party);
    isComputer = !playerControlled;
    noEscape = r.getUnitValue("no_escape").text == "on";
    orderMode = 0;
    // Experience value is the unit-or-class "hasexp" times the level, saturated to 32 bits.
    expValue = saturateInt32(int64_t(r.getUnitOrClassValue("hasexp").number) * r.level);

    summonMax = valueOr(r, "summon_max", *gameData, "unit_summon_min", 1);
    attackRange = valueOr(r, "attack_range", *gameData, "unit_attack_range", 300);
    escapeRange = valueOr(r, "escape_range", *gameData, "unit_escape_range", 300);
    escapeRun = valueOr(r, "escape_run", *gameData, "unit_escape_run", 100);
    handRange = valueOr(r, "hand_range", *gameData, "unit_hand_range", 24);
    // Members take cavalry_range from their leader's record; leaders, and units without a leader
    // record, take it from their own record.
    const UnitData& cavalrySource = !r.isLeader && leaderRecord ? *leaderRecord : r;
    cavalryRange = cavalrySource.getValue("cavalry_range").number;
    wakeRange = r.getValue("wake_range").number;

    Unit* const first = troopFirstMember(troop);
    satelliteOwner = nullptr;
    // Default satellite distance is twice the radius plus 32; radius 24 gives 80. A numeric
    // satellite value replaces it, while "on" keeps the default.
    satelliteDistance = saturateInt32(2 * int64_t(radius) + 32);
    if (!r.isLeader) {
        const ScriptData satellite = r.getValue("satellite");
        if (satellite.text == "on") {
            satelliteOwner = first ? first : this;
        } else if (satellite.number != 0) {
            satelliteOwner = first ? first : this;
            satelliteDistance = satellite.number;
        }
    }
    // A unit is a guard when the first member of its troop is a general or a guard. The first
    // member can mark itself this way.
    isGuard = first && (first->isGeneral || first->isGuard);
    isBrigade =
        side && side->sideIndex == 1 && !playerControlled && gameData->getVariable("brigade_mode").value == 1;

    morale = 0;
    // Morale for computer members comes from the leader's member_brave, then from the battle
    // power's guard or soldier brave for the side. Player units, leaders and units whose lookups
    // all give 0 fall back to the record's own brave. maxMorale records this starting value.
    if (!playerControlled && !r.isLeader) {
        if (leaderRecord && leaderRecord != record)
            morale = leaderRecord->getUnitValue("member_brave").number;
        if (morale == 0 && side)
            morale =
                gameData->getBattlePowerInt(isGuard ? "guard_brave" : "soldier_brave", side->sideIndex == 0);
    }
    if (morale == 0)
        morale = r.getBrave();
    maxMorale = morale;

    hasSword = hasBow = hasMagic = hasHeal = hasSummon = hasSpecial = 0;
    chargeSkill = nullptr;
    resistances = r.constitution;
    movetypeName = r.moveType;

    std::vector<std::string> names = r.skills;
    // Members inherit those leader skills whose level threshold in magnitude does not exceed their
    // own level, skipping any they already have. Worked example: leader skills A(-3), B(2), C(-1)
    // at member level 3 give A, C, the member's own skills, then B. Negative thresholds go to the
    // front in the leader's order.
    if (!r.isLeader && leaderRecord && leaderRecord != record) {
        const std::map<std::string, int32_t> passable = leaderRecord->getLeaderSkills();
        size_t frontCount = 0;
        for (const std::string& name : leaderRecord->skills) {
            const auto found = passable.find(name);
            if (found == passable.end() || unitBuildMagnitude(found->second) > r.level)
                continue;
            if (std::find(names.begin(), names.end(), name) != names.end())
                continue;
            if (found->second < 0)
                names.insert(names.begin() + static_cast<std::ptrdiff_t>(frontCount++), name);
            else
                names.push_back(name);
        }
    }
    // Both skill lists below are built from the normalised names.
    normalizeSkillList(*gameData, names);

    skills.clear();
    knownSkills.clear();
    for (const std::string& name : names) {
        // The result is used without a null check, so every name must resolve to a skill.
        const SkillData* skill = gameData->getSkill(name);
        // Status skills change statistics in computeStatistics and are not usable actions here.
        if (skill->func == SkillData::kStatus)
            continue;
        if (skill->special >= 1)
            hasSpecial = 1;
        // Only the first charge skill is kept; charge skills never enter the action list.
        if (skill->func == SkillData::kCharge) {
            if (!chargeSkill)
                chargeSkill = skill;
            continue;
        }
        // Duplicates are dropped, so each skill appears once in skills even if named twice.
        if (!knownSkills.insert(skill).second)
            continue;
        skills.push_back(skill);
        switch (skill->func) {
        case SkillData::kSword:
            hasSword = 1;
            break;
        // A missile that costs MP counts as magic, otherwise as a bow.
        case SkillData::kMissile:
            (skill->mp > 0 ? hasMagic : hasBow) = 1;
            break;
        case SkillData::kHeal:
            hasHeal = 1;
            break;
        case SkillData::kSummon:
            hasSummon = 1;
            break;
        default:
            break;
        }
    }

    // Stance comes from the first skill only: sword or forward skills give 0, healing, summoning
    // and MP missiles give 2, anything else or no skill gives 1.
    stance = 1;
    if (!skills.empty()) {
        const SkillData& lead = *skills.front();
        if (lead.func == SkillData::kSword || lead.forward)
            stance = 0;
        else if (lead.func == SkillData::kHeal || lead.func == SkillData::kSummon ||
                 (lead.func == SkillData::kMissile && lead.mp > 0))
            stance = 2;
    }
    usableSkills = skills;

    computeStatistics();
    terrainTable = gameData->getMovetypeConsti(movetypeName);
}

// Rebuilds all statistics from the record, first adding the leader's status skills, then the
// unit's own. It fixes the maximums, the percent bounds and the ailment gauges from the result.
// summonMax must already hold its base value from loadParameters, because status skills add to it.
void Unit::computeStatistics() {
    const UnitData& r = *record;
    hp = r.hp;
    mp = r.mp;
    attack = r.attack;
    defense = r.defense;
    magic = r.magic;
    magdef = r.magdef;
    speed = r.speed;
    dext = r.dext;
    move = r.move;
    hprec = r.hprec;
    mprec = r.mprec;

    const auto applyStatusSkills = [this, &r](const UnitData& source, bool leaderPass) {
        for (const std::string& name : source.skills) {
            const SkillData* skill = gameData->getSkill(name);
            if (skill->func != SkillData::kStatus || skill->attr == "training")
                continue;
            const int32_t type = gameData->getStructValue("skill", name, "type").number;
            // The skill's "type" decides who it reaches. Type 0 works only through the leader pass
            // and type 1 only on its holder. Type 2 works through the leader pass and on its
            // holder only when the holder is a leader. Other types work both ways. The leader pass
            // skips the leader's own unit so the leader does not gain twice.
            const bool applies =
                leaderPass ? type != 1 && record != leaderRecord : type != 0 && !(type == 2 && !r.isLeader);
            if (!applies)
                continue;
            const int32_t time = skill->time;
            if (skill->attr == "summon_max") {
                summonMax = saturateInt32(int64_t(summonMax) + time);
                continue;
            }
            if (skill->attr == "movetype") {
                movetypeName = gameData->getStructValue("skill", name, "movetype").text;
                continue;
            }
            if (int32_t* statistic = statisticByName(*this, skill->attr)) {
                // A non-direct change is a percent of the current value: attack 80 with time 25
                // adds roundedPercent(80, 25) = 20, giving 100.
                const int32_t change = skill->direct ? time : roundedPercent(*statistic, time);
                *statistic = saturateInt32(int64_t(*statistic) + change);
                continue;
            }
            const auto found = resistances.find(skill->attr);
            // A resistance already at 10 or more is not raised further by a non-negative change.
            if (found != resistances.end() && found->second >= 10 && time >= 0)
                continue;
            // Resistances missing from the constitution start from 5 before the change.
            const int64_t start = found != resistances.end() ? found->second : 5;
            resistances[skill->attr] = boundedResistance(skill->direct ? time : start + time);
        }
    };
    if (leaderRecord)
        applyStatusSkills(*leaderRecord, true);
    applyStatusSkills(r, false);

    const int32_t healMax = r.getValue("heal_max").number;
    // heal_max is a percent of the boosted HP, for example 50 of 400 gives 200; 0 or a rounded
    // result of 0 lets healing reach full HP.
    healCap = healMax != 0 ? roundedPercent(healMax, hp) : 0;
    if (healCap == 0)
        healCap = hp;
    maxHp = hp;
    maxMp = mp;
    const int32_t statusHp = gameData->getContextInt("unit_status_hp", 100);
    ailmentCap = statusHp;
    for (int32_t i = 0; i < kBoundCount; ++i) {
        const int32_t value = *boundedStatistic(*this, i);
        // Without a bound key the factor is 0, so the upper bound equals the value. The lower
        // bound mirrors the upper around the value: attack 100 with attack_max 150 gives upper 150
        // and lower max(50, 10) = 50.
        int32_t upper = roundedPercent(r.getValue(kBoundKeys[i]).number, value);
        if (upper == 0)
            upper = value;
        statUpper[i] = upper;
        // Statistics up to kMove keep a floor of 10; the later ones may go down to 0.
        const int32_t floor = i <= kMove ? 10 : 0;
        statLower[i] = std::max(saturateInt32(2 * int64_t(value) - upper), floor);
    }
    // baseMove keeps the boosted move so cancelRetreat can restore it after the retreat speed-up.
    baseMove = move;
    for (int32_t& gauge : ailment)
        gauge = statusHp;
}

// Adds to the known set without checking for duplicates and does not recompute stance or the
// has-flags. A front insertion makes the skill the first choice in both lists.
void Unit::addSkill(const SkillData* skill, bool atFront) {
    knownSkills.insert(skill);
    if (atFront) {
        skills.insert(skills.begin(), skill);
        usableSkills.insert(usableSkills.begin(), skill);
        return;
    }
    skills.push_back(skill);
    usableSkills.push_back(skill);
}

int32_t Unit::lifeBarStep(int32_t hp, int32_t maxHp) {
    if (maxHp <= 0)
        return 0;
    // The ratio divided by 0.05 in doubles: 15 % is a hair under 3 and shows step 2.
    const double steps = double(hp) / double(maxHp) / 0.05;
    // Worked example: hp 0 gives step 0, and hp above maxHp clamps to step 20.
    return static_cast<int32_t>(std::trunc(std::clamp(steps, 0.0, 20.0)));
}

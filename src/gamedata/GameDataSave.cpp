// Writing and reading save files.
#include "base/DataPath.h"
#include "base/Globals.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "scriptlang/GameException.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kGameModeCount = GameData::kGameModeCount;

// What a save file holds, read aside from the running game.
struct SavedWorld {
    GameData::VariableMap variables;
    GameData::RecordMap<UnitData> persons;
    GameData::RecordMap<SpotData> spots;
    GameData::RecordMap<PowerData> powers;
    SavedTurnState turnState;
};

std::string saveHostPath(std::string_view name) {
    if (!isPlainSaveName(name))
        return {};
    return plat::joinPath(scenarioFolderHost, std::string(name));
}

void checkMode(int32_t mode) {
    if (mode < 0 || mode >= kGameModeCount)
        throw LoadException("game mode " + std::to_string(mode) + " is none of 0 to " +
                            std::to_string(kGameModeCount - 1));
}

// The turn counter stops at the largest int rather than wrap, and every sum of turns is taken
// wide: any turn play reaches is one the game plays on.
constexpr int32_t kMaxSavedTurn = INT32_MAX;

std::string quoted(const std::string& id) {
    return "'" + id + "'";
}

void checkRange(const std::string& what, int64_t value, int64_t low, int64_t high) {
    if (value < low || value > high)
        throw LoadException(what + " is " + std::to_string(value) + ", outside " + std::to_string(low) + " to " +
                            std::to_string(high));
}

// What the records must satisfy before they may replace the running game, and before the running
// game may replace a save: counts within the game's bounds, the spots of the powers and the powers
// of the turn order named by records, troops that never contain themselves. What play reaches is
// taken: members and a watched hero ("@hero") whose records have gone (the game passes over those,
// as it does after a death, a fall or a script's erasure), capacities of any value (the world turn
// takes a negative one as no room, a large one as room for all), spots of any number of persons
// (an event may put any number there). Nothing is repaired.
void checkSavedWorld(const SavedWorld& w) {
    checkRange("the number of persons", static_cast<int64_t>(w.persons.size()), 0, GameData::kMaxPersons);
    const auto person = [&](const std::string& id) { return w.persons.find(id) != w.persons.end(); };
    for (const auto& [id, record] : w.persons) {
        checkRange("the troop size of person " + quoted(id),
                   static_cast<int64_t>(record->troopMembers.size()), 0, GameData::kMaxSavedTroopMembers);
    }
    // A troop whose members lead troops that lead back to it: walked depth first, in id order.
    enum class Mark : uint8_t { Unseen, Open, Done };
    std::map<std::string_view, Mark> marks;
    for (const auto& [start, record] : w.persons) {
        if (marks[start] != Mark::Unseen)
            continue;
        std::vector<std::pair<const UnitData*, size_t>> path = {{record.get(), 0}};
        marks[start] = Mark::Open;
        std::vector<std::string_view> ids = {start};
        while (!path.empty()) {
            auto& [leader, next] = path.back();
            if (next == leader->troopMembers.size()) {
                marks[ids.back()] = Mark::Done;
                path.pop_back();
                ids.pop_back();
                continue;
            }
            const std::string& member = leader->troopMembers[next++];
            // A leader listed in its own troop, and a member whose record has gone (the game
            // passes over those), lead nowhere.
            if (member == ids.back() || !person(member))
                continue;
            Mark& mark = marks[member];
            if (mark == Mark::Open)
                throw LoadException("the troops of persons " + quoted(std::string(ids.back())) + " and " +
                                    quoted(member) + " contain each other");
            if (mark == Mark::Done)
                continue;
            mark = Mark::Open;
            const auto found = w.persons.find(member);
            path.emplace_back(found->second.get(), 0);
            ids.push_back(found->first);
        }
    }
    for (const auto& [name, power] : w.powers) {
        for (const std::string& spot : power->spots) {
            if (!w.spots.count(spot))
                throw LoadException("power " + quoted(name) + " holds spot " + quoted(spot) +
                                    ", which has no record");
        }
    }
    // Phases of powers that are not there would find the game won at once. A world without powers
    // and without phases is one the game saves itself (an opening event before its powers come in,
    // a hard game broken off) and plays as it would have played on.
    for (const std::string& name : w.turnState.powerOrder) {
        if (w.powers.empty())
            throw LoadException("the save holds no powers, but its turn order names power " + quoted(name));
        if (!w.powers.count(name))
            throw LoadException("the turn order names power " + quoted(name) + ", which has no record");
    }
    checkRange("the turn", w.turnState.turn, 0, kMaxSavedTurn);
    // 0 opens the turn, 1 is the persons phase, 2 + i the i-th power's and the last the turn end: a
    // save made in any power's phase is one the game can play on.
    checkRange("the phase", w.turnState.phase, 0, static_cast<int64_t>(w.turnState.powerOrder.size()) + 2);
}

// One section of records, each read into a new record.
template <class Record>
void readRecords(SaveInStream& in, GameData& data, GameData::RecordMap<Record>& kept) {
    for (std::string key = readSaveString(in); key != saveSeparator; key = readSaveString(in)) {
        auto record = std::make_unique<Record>();
        record->load(in);
        record->gameData = &data;
        kept.emplace(std::move(key), std::move(record));
    }
}

// The same reading and checking for the dry run and the real read.
void readSaveContent(SaveInStream& in, GameData& data, SavedWorld& world) {
    SaveHeader header;
    readSaveHeader(in, header);
    checkMode(header.gameMode);

    bool modeSeen = false;
    for (std::string name = readSaveString(in); name != saveSeparator; name = readSaveString(in)) {
        auto var = std::make_unique<ScriptVar>();
        var->text = readSaveString(in);
        var->value = readSaveInt(in);
        if (name == "@gamemode" && !modeSeen) {
            modeSeen = true;
            checkMode(var->value);
        }
        world.variables.emplace(std::move(name), std::move(var));
    }

    readRecords(in, data, world.persons);
    readRecords(in, data, world.spots);
    readRecords(in, data, world.powers);
    world.turnState = readTurnState(in);
    checkSavedWorld(world);
}

} // namespace

const ScriptVar* GameData::peekVariable(std::string_view name) const {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.get();
}

SaveHeader GameData::makeSaveHeader() {
    SaveHeader header;
    header.gameMode = gameMode;
    // Read as the battle reads it: the variable exists from then on and is saved.
    header.powerText = getVariable("def_power").text;
    if (const ScriptVar* number = peekVariable("bnumber"))
        header.number = number->value;
    header.time = localSaveTime();
    return header;
}

std::vector<uint8_t> GameData::buildSaveImage(const uint8_t* header, size_t headerLength) const {
    SaveOutStream out;
    out.bytes.assign(kEnvelopeHeader, 0);
    out.put(header, headerLength);
    for (const auto& [name, var] : variables) {
        if (name == saveSeparator || !isSavableText(name))
            continue;
        writeSaveString(out, name);
        writeSaveString(out, var->text);
        writeSaveInt(out, var->value);
    }
    writeSaveString(out, saveSeparator);
    // A key the reader would take for the end of its section is left out.
    const auto keyOk = [](const std::string& key) { return key != saveSeparator && isSavableText(key); };
    for (const auto& [id, person] : persons) {
        if (!keyOk(id))
            continue;
        writeSaveString(out, id);
        person->save(out);
    }
    writeSaveString(out, saveSeparator);
    for (const auto& [name, spot] : spots) {
        if (!keyOk(name))
            continue;
        writeSaveString(out, name);
        spot->save(out);
    }
    writeSaveString(out, saveSeparator);
    for (const auto& [name, power] : powers) {
        if (!keyOk(name))
            continue;
        writeSaveString(out, name);
        power->save(out);
    }
    writeSaveString(out, saveSeparator);
    if (gameCtrl)
        gameCtrlHooks().saveState(*gameCtrl, out);
    else
        writeTurnState(out, false, false, 0, 0, {});
    scrambleDataFile(out.bytes.data(), out.bytes.size());
    return std::move(out.bytes);
}

size_t GameData::measureSaveSize() const {
    SaveHeader fields;
    if (const ScriptVar* power = peekVariable("def_power"))
        fields.powerText = power->text;
    SaveOutStream header;
    writeSaveHeader(header, fields);
    return buildSaveImage(header.bytes.data(), header.position()).size();
}

void GameData::noteSaveGrowth(size_t bytes) {
    if (saveSizeCount_ + bytes <= kMaxSaveFileBytes) {
        saveSizeCount_ += bytes;
        return;
    }
    // Records that went or shrank since the last measure were still counted.
    saveSizeCount_ = measureSaveSize();
    if (saveSizeCount_ + bytes > kMaxSaveFileBytes)
        throw LimitError(kSaveSizeLimitText, false);
    saveSizeCount_ += bytes;
}

bool GameData::writeSaveFile(std::string_view name, const uint8_t* header, size_t headerLength,
                             std::string* failure) {
    const auto failed = [&](const std::string& reason) {
        if (failure)
            *failure = "ファイル名：" + std::string(name) + "\n理由：" + reason;
        return false;
    };
    const std::string path = saveHostPath(name);
    if (path.empty() || scenarioFolderHost.empty())
        return failed("セーブファイルの名前か場所が不正です");
    // A write cut off by a crash or kill left its temporary file; this row's goes now.
    plat::removeWriteLeftovers(path);
    const std::vector<uint8_t> image = buildSaveImage(header, headerLength);
    // A save the reader would refuse must not replace one it can read.
    if (image.size() > kMaxSaveFileBytes)
        return failed(kSaveSizeLimitText);
    try {
        validateSaveImage(image);
    } catch (const LoadException& e) {
        return failed("このデータは読み込めません（" + e.reason() + "）");
    }
    plat::FileError error;
    if (!plat::writeFileAtomic(path, image.data(), image.size(), &error))
        return failed(plat::utf8ToCp932(error.reason).value_or("?"));
    return true;
}

bool GameData::autoSave() {
    SaveOutStream header;
    writeSaveHeader(header, makeSaveHeader());
    std::string failure;
    if (writeSaveFile("auto.sav", header.bytes.data(), header.position(), &failure))
        return true;
    // The game goes on, but the player must not take the old file for this moment's.
    plat::showMessage("自動セーブに失敗しました\n\n" + failure);
    return false;
}

void GameData::removeSaveLeftovers() const {
    if (!scenarioFolderHost.empty())
        plat::removeWriteLeftoversIn(scenarioFolderHost, ".sav");
}

void GameData::validateSaveStream(SaveInStream& in, GameCtrl* /*ctrl*/) {
    // The records are read aside whole, so that the references between them can be checked too.
    SavedWorld world;
    readSaveContent(in, *this, world);
}

void GameData::validateSaveImage(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> plain = image;
    unscramble(plain);
    SaveInStream in(plain.data(), plain.size());
    validateSaveStream(in, gameCtrl);
}

void GameData::loadGame(std::string_view name) {
    const std::string path = saveHostPath(name);
    try {
        if (path.empty())
            throw LoadException("not a plain file name");
        plat::FileError error;
        auto image = plat::readWholeFile(path, kMaxSaveFileBytes, &error);
        if (!image)
            throw LoadException(error.reason);
        loadSaveImage(std::move(*image));
    } catch (const LoadException& e) {
        // The player sees only that the data is bad; the reason goes to the terminal.
        std::fprintf(stderr, "marchlands: %s: %s\n", path.empty() ? std::string(name).c_str() : path.c_str(),
                     e.reason().empty() ? "not a save file" : e.reason().c_str());
        throw;
    }
}

void GameData::loadSaveImage(std::vector<uint8_t> image) {
    if (image.size() > kMaxSaveFileBytes)
        throw LoadException("larger than 64 MB");
    const size_t loadedSize = image.size();
    unscramble(image);
    SaveInStream in(image.data(), image.size());
    validateSaveStream(in, gameCtrl);
    in.rewind();
    SavedWorld world;
    readSaveContent(in, *this, world);
    image = {};

    // Nothing below can fail on the file's content; the old world goes when `world` does.
    memberPersons_ = 0;
    saveSizeCount_ = loadedSize;
    roamers.clear();
    playerPerson = nullptr;
    playerPower = nullptr;
    variableEntries_.clear();
    foundVariableEntries_.clear();
    commonFrontPartners_.clear();
    variables.swap(world.variables);
    ++recordGeneration;
    unbindAllPersons();
    persons.swap(world.persons);
    for (const auto& [id, person] : persons)
        bindPerson(id, *person);
    spots.swap(world.spots);
    powers.swap(world.powers);
    if (gameCtrl)
        gameCtrlHooks().applyState(*gameCtrl, world.turnState);
    dropMapObjects();

    const auto valueOf = [this](std::string_view name) {
        const ScriptVar* var = peekVariable(name);
        return var ? var->value : 0;
    };
    gameMode = valueOf("@gamemode");
    const ScriptVar* scenario = peekVariable("@scenario");
    scenarioName = scenario ? scenario->text : std::string();
    spotCapacity = valueOf("@spot_capacity");
    warCapacity = valueOf("@war_capacity");
    maxUnit = valueOf("@max_unit");
    gainPer = valueOf("@gain_per");
    // Roamers take the capacity of the loaded game, not that of the one it replaced.
    for (const auto& [id, person] : persons) {
        if (!person->locationSpot.empty() && findSpot(person->locationSpot))
            addRoamer(*person, person->locationSpot);
    }
    loadScenarioZones();
    showModeTitle();

    for (const auto& [name, power] : powers) {
        if (power->playerControlled) {
            playerPower = power.get();
            break;
        }
    }
    for (const auto& [id, person] : persons) {
        if (person->isPlayerPerson) {
            playerPerson = person.get();
            break;
        }
    }
    // A save of an older build may carry the flag; a scenario-less game's "player" unit keeps it.
    if (!scenarioName.empty())
        keepPlayedPersonAlone();

    if (gameEvent)
        gameEventHooks().clearScript(*gameEvent);
    if (gameCtrl)
        gameCtrlHooks().resumeAfterLoad(*gameCtrl);
    if (gameEvent)
        gameEventHooks().afterLoad(*gameEvent);
}

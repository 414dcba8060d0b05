// Writing and reading save files.
#include "engine/DataPath.h"
#include "engine/GameManager.h"
#include "engine/Globals.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Files.h"
#include "world/GameCtrl.h"

namespace {

constexpr int32_t kGameModeCount = GameData::kGameModeCount;

// What a save file holds, read aside from the running game.
struct SavedWorld {
    GameData::VariableMap variables;
    GameData::RecordMap<UnitData> persons;
    GameData::RecordMap<SpotData> spots;
    GameData::RecordMap<PowerData> powers;
    GameCtrl::TurnState turnState;
};

std::string saveHostPath(std::string_view name) {
    if (!isPlainSaveName(name))
        return {};
    return plat::joinPath(scenarioFolderHost, std::string(name));
}

void checkMode(int32_t mode) {
    if (mode < 0 || mode >= kGameModeCount)
        throw LoadException();
}

// One section of records, each read into a new record (kept) or into the one throw-away record.
template <class Record>
void readRecords(SaveInStream& in, GameData& data, GameData::RecordMap<Record>* kept, Record& scratch) {
    for (std::string key = readSaveString(in); key != saveSeparator; key = readSaveString(in)) {
        if (!kept) {
            scratch.load(in);
            continue;
        }
        auto record = std::make_unique<Record>();
        record->load(in);
        record->gameData = &data;
        kept->emplace(std::move(key), std::move(record));
    }
}

// The same reading for the dry run (world null) and the real read.
void readSaveContent(SaveInStream& in, GameData& data, SavedWorld* world) {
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
        if (world)
            world->variables.emplace(std::move(name), std::move(var));
    }

    UnitData scratchPerson;
    SpotData scratchSpot;
    PowerData scratchPower;
    readRecords(in, data, world ? &world->persons : nullptr, scratchPerson);
    readRecords(in, data, world ? &world->spots : nullptr, scratchSpot);
    readRecords(in, data, world ? &world->powers : nullptr, scratchPower);

    GameCtrl::TurnState state = GameCtrl::readState(in);
    if (world)
        world->turnState = std::move(state);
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
    if (gameCtrl) {
        gameCtrl->saveState(out);
    } else {
        GameCtrl idle;
        idle.saveState(out);
    }
    scrambleDataFile(out.bytes.data(), out.bytes.size());
    return std::move(out.bytes);
}

bool GameData::writeSaveFile(std::string_view name, const uint8_t* header, size_t headerLength) {
    const std::string path = saveHostPath(name);
    if (path.empty() || scenarioFolderHost.empty())
        return false;
    const std::vector<uint8_t> image = buildSaveImage(header, headerLength);
    // A save the reader would refuse must not replace one it can read.
    if (image.size() > kMaxSaveFileBytes)
        return false;
    return plat::writeFileAtomic(path, image.data(), image.size());
}

bool GameData::autoSave() {
    SaveOutStream header;
    writeSaveHeader(header, makeSaveHeader());
    return writeSaveFile("auto.sav", header.bytes.data(), header.position());
}

void GameData::validateSaveStream(SaveInStream& in, GameCtrl* /*ctrl*/) {
    readSaveContent(in, *this, nullptr);
}

void GameData::loadGame(std::string_view name) {
    const std::string path = saveHostPath(name);
    if (path.empty())
        throw LoadException();
    auto image = plat::readWholeFile(path, kMaxSaveFileBytes);
    if (!image)
        throw LoadException();
    loadSaveImage(std::move(*image));
}

void GameData::loadSaveImage(std::vector<uint8_t> image) {
    if (image.size() > kMaxSaveFileBytes)
        throw LoadException();
    unscramble(image);
    SaveInStream in(image.data(), image.size());
    validateSaveStream(in, gameCtrl);
    in.rewind();
    SavedWorld world;
    readSaveContent(in, *this, &world);
    image = {};

    // Nothing below can fail on the file's content; the old world goes when `world` does.
    memberPersons_ = 0;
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
        gameCtrl->applyState(world.turnState);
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

    if (gameEvent)
        gameEvent->clearScript();
    if (gameCtrl)
        gameCtrl->resumeAfterLoad();
    if (Player* player = gameEvent ? gameEvent->playerController() : nullptr)
        player->spotMusic = false;
    // The next world stage tiles the loaded game's picture again.
    if (GameView* view = gameEvent && gameEvent->manager ? gameEvent->manager->gameWindow.view() : nullptr)
        view->releaseWorldTiles();
}

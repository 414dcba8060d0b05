// The save records of persons, spots and powers.
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

namespace {

// An entry the reader could not take back in step (it would end its list or be read as a marker)
// is left out when writing.
bool isListEntry(std::string_view entry, std::string_view marker) {
    // An empty entry would end the list on reading, the marker would start a skipped block, and a
    // text with a control byte would be written empty, so each of these is dropped.
    return !entry.empty() && entry != marker && isSavableText(entry);
}

template <class List> void writeList(SaveOutStream& out, const List& list, std::string_view marker = {}) {
    for (const std::string& entry : list) {
        if (isListEntry(entry, marker))
            writeSaveString(out, entry);
    }
    // The empty string closes every list, and readList stops on it.
    writeSaveString(out, {});
}

std::vector<std::string> readList(SaveInStream& in) {
    std::vector<std::string> list;
    for (std::string entry = readSaveString(in); !entry.empty(); entry = readSaveString(in))
        list.push_back(std::move(entry));
    return list;
}

} // namespace

void UnitData::save(SaveOutStream& out) const {
    writeSaveString(out, id);
    writeSaveString(out, unitName);
    writeSaveInt(out, sex);
    writeSaveString(out, raceName);
    writeSaveString(out, className);
    writeSaveBool(out, isPlayerPerson);
    writeSaveBool(out, isTalent);
    writeSaveBool(out, isActor);
    writeSaveBool(out, isMaster);
    writeSaveBool(out, isLeader);
    writeSaveBool(out, isGovernor);
    writeSaveBool(out, isUniqueMember);
    writeSaveInt(out, rank);
    writeSaveString(out, locationSpot);
    writeSaveInt(out, actionTurn);
    writeSaveInt(out, appearanceTurn);
    writeSaveInt(out, money);
    writeSaveInt(out, merits);
    writeSaveInt(out, loyal);
    writeSaveInt(out, trust);
    writeSaveInt(out, desertionTurn);
    writeList(out, troopMembers);
    writeSaveInt(out, sortPriority);
    writeSaveBool(out, frontLine);
    writeList(out, skills);
    writeList(out, addedSkills);
    writeList(out, addedFrontSkills);
    // Constitution is written as name-then-value pairs closed by an empty string; a name equal to
    // the block marker is left out, because load would take it as the start of a block.
    for (const auto& [name, value] : constitution) {
        if (!isListEntry(name, saveBlockMarker))
            continue;
        writeSaveString(out, name);
        writeSaveInt(out, value);
    }
    writeSaveString(out, {});
    writeSaveString(out, moveType);
    writeSaveInt(out, level);
    // exp and nextExp go through int32 as the same 32 bits, so values above INT32_MAX come back
    // unchanged once load casts them to uint32.
    writeSaveInt(out, static_cast<int32_t>(exp));
    writeSaveInt(out, static_cast<int32_t>(nextExp));
    // The order of these eleven values must match the read loop in load exactly, since the stream
    // carries no names.
    for (const int32_t value : {hp, mp, attack, defense, magic, magdef, speed, dext, hprec, mprec, move})
        writeSaveInt(out, value);
}

void UnitData::load(SaveInStream& in) {
    id = readSaveString(in);
    unitName = readSaveString(in);
    sex = readSaveInt(in);
    raceName = readSaveString(in);
    className = readSaveString(in);
    isPlayerPerson = readSaveBool(in);
    isTalent = readSaveBool(in);
    isActor = readSaveBool(in);
    isMaster = readSaveBool(in);
    isLeader = readSaveBool(in);
    isGovernor = readSaveBool(in);
    isUniqueMember = readSaveBool(in);
    rank = readSaveInt(in);
    locationSpot = readSaveString(in);
    actionTurn = readSaveInt(in);
    appearanceTurn = readSaveInt(in);
    money = readSaveInt(in);
    merits = readSaveInt(in);
    loyal = readSaveInt(in);
    trust = readSaveInt(in);
    desertionTurn = readSaveInt(in);
    troopMembers = readList(in);
    sortPriority = readSaveInt(in);
    frontLine = readSaveBool(in);
    skills = readList(in);
    addedSkills = readList(in);
    addedFrontSkills = readList(in);
    // Cleared first so that entries from the record's earlier state are not mixed with the loaded
    // ones.
    constitution.clear();
    for (std::string name = readSaveString(in); !name.empty(); name = readSaveString(in)) {
        // On the marker, the strings up to and including the next marker are dropped and the list
        // ends there; no closing empty string is read after the block.
        if (name == saveBlockMarker) {
            skipSaveBlock(in);
            break;
        }
        const int32_t value = readSaveInt(in);
        constitution.emplace(std::move(name), value);
    }
    moveType = readSaveString(in);
    level = readSaveInt(in);
    exp = static_cast<uint32_t>(readSaveInt(in));
    nextExp = static_cast<uint32_t>(readSaveInt(in));
    for (int32_t* field :
         {&hp, &mp, &attack, &defense, &magic, &magdef, &speed, &dext, &hprec, &mprec, &move})
        *field = readSaveInt(in);
}

void SpotData::save(SaveOutStream& out) const {
    writeSaveString(out, id);
    writeSaveString(out, mapName);
    writeSaveString(out, spotImage);
    writeSaveInt(out, gain);
    writeSaveInt(out, castle);
    // Members equal to the block marker are left out, since load reads the marker as the start of
    // a block to skip.
    writeList(out, members, saveBlockMarker);
}

void SpotData::load(SaveInStream& in) {
    id = readSaveString(in);
    mapName = readSaveString(in);
    spotImage = readSaveString(in);
    gain = readSaveInt(in);
    castle = readSaveInt(in);
    members.clear();
    for (std::string member = readSaveString(in); !member.empty(); member = readSaveString(in)) {
        if (member == saveBlockMarker) {
            skipToBlockEnd(in);
            break;
        }
        members.insert(std::move(member));
    }
}

void SpotData::skipToBlockEnd(SaveInStream& in) {
    skipSaveBlock(in);
}

void PowerData::save(SaveOutStream& out) const {
    writeSaveString(out, id);
    writeSaveBool(out, active);
    writeSaveBool(out, playerControlled);
    writeSaveInt(out, money);
    writeSaveString(out, master);
    writeSaveString(out, flagImage);
    writeSaveInt(out, attitude);
    writeSaveInt(out, leaveTurn);
    writeSaveString(out, nameKey);
    writeList(out, spots);
    writeList(out, merce);
    writeList(out, staff);
    // Diplomacy turns are written as id-and-turn pairs; an id equal to the fix key is left out so
    // it cannot be confused with the fix entry that follows.
    for (const auto& [other, turn] : diplomacyTurns) {
        if (!isListEntry(other, saveFixKey))
            continue;
        writeSaveString(out, other);
        writeSaveInt(out, turn);
    }
    // fix travels as one more pair under the fix key, before the empty string that closes the
    // pairs.
    writeSaveString(out, saveFixKey);
    writeSaveInt(out, fix);
    writeSaveString(out, {});
}

void PowerData::load(SaveInStream& in) {
    id = readSaveString(in);
    active = readSaveBool(in);
    playerControlled = readSaveBool(in);
    money = readSaveInt(in);
    master = readSaveString(in);
    flagImage = readSaveString(in);
    attitude = readSaveInt(in);
    leaveTurn = readSaveInt(in);
    nameKey = readSaveString(in);
    const std::vector<std::string> spotList = readList(in);
    // Spots and staff are read as lists and rebuilt as sets, so duplicates in the file collapse.
    spots = std::set<std::string>(spotList.begin(), spotList.end());
    merce = readList(in);
    const std::vector<std::string> staffList = readList(in);
    staff = std::set<std::string>(staffList.begin(), staffList.end());
    diplomacyTurns.clear();
    for (std::string other = readSaveString(in); !other.empty(); other = readSaveString(in)) {
        const int32_t turn = readSaveInt(in);
        // fix changes only when its key appears in the file; otherwise it keeps its value.
        // peaceUntil and gameData are not read and keep theirs.
        if (other == saveFixKey)
            fix = turn;
        else
            diplomacyTurns.emplace(std::move(other), turn);
    }
}

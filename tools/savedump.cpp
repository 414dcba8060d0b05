// Prints a save file as text: the header, the variables, every record's fields and the turn state.
// Usage: savedump FILE
//        savedump --resave FILE   loads the file as the game does, with the scripts of the scenario
//                                 folder that holds it, and saves it again: "same" when the content
//                                 comes out byte for byte as it was, else the refusal or the first
//                                 byte that differs, and exit status 1.
#include "battle/SkillTargets.h"
#include "base/DataPath.h"
#include "base/Globals.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Converts from CP932 to UTF-8 and wraps the result in double quotes.
std::string text(std::string_view cp932) {
    return "\"" + plat::cp932ToUtf8(cp932) + "\"";
}

// Takes any container of std::string. The comma goes in only once out holds more than the opening
// bracket.
template <class List> std::string list(const List& entries) {
    std::string out = "[";
    for (const std::string& e : entries)
        out += (out.size() > 1 ? ", " : "") + text(e);
    return out + "]";
}

// std::map iterates in key order, so the pairs print sorted by their CP932 bytes.
std::string pairs(const std::map<std::string, int32_t>& map) {
    std::string out = "{";
    for (const auto& [key, value] : map)
        out += (out.size() > 1 ? ", " : "") + text(key) + ": " + std::to_string(value);
    return out + "}";
}

void line(const char* name, const std::string& value) {
    std::printf("  %s = %s\n", name, value.c_str());
}
void line(const char* name, int64_t value) {
    std::printf("  %s = %lld\n", name, static_cast<long long>(value));
}

// Prints in a fixed order. The last eleven fields go through two parallel arrays, and the loop
// count 11 must match both.
void person(const UnitData& p) {
    line("id", text(p.id));
    line("unitName", text(p.unitName));
    line("sex", p.sex);
    line("raceName", text(p.raceName));
    line("className", text(p.className));
    line("isPlayerPerson", p.isPlayerPerson);
    line("isTalent", p.isTalent);
    line("isActor", p.isActor);
    line("isMaster", p.isMaster);
    line("isLeader", p.isLeader);
    line("isGovernor", p.isGovernor);
    line("isUniqueMember", p.isUniqueMember);
    line("rank", p.rank);
    line("locationSpot", text(p.locationSpot));
    line("actionTurn", p.actionTurn);
    line("appearanceTurn", p.appearanceTurn);
    line("money", p.money);
    line("merits", p.merits);
    line("loyal", p.loyal);
    line("trust", p.trust);
    line("desertionTurn", p.desertionTurn);
    line("troopMembers", list(p.troopMembers));
    line("sortPriority", p.sortPriority);
    line("frontLine", p.frontLine);
    line("skills", list(p.skills));
    line("addedSkills", list(p.addedSkills));
    line("addedFrontSkills", list(p.addedFrontSkills));
    line("constitution", pairs(p.constitution));
    line("moveType", text(p.moveType));
    line("level", p.level);
    line("exp", p.exp);
    line("nextExp", p.nextExp);
    const char* names[] = {"hp",    "mp",   "attack", "defense", "magic", "magdef",
                           "speed", "dext", "hprec",  "mprec",   "move"};
    const int32_t values[] = {p.hp,    p.mp,   p.attack, p.defense, p.magic, p.magdef,
                              p.speed, p.dext, p.hprec,  p.mprec,   p.move};
    for (size_t i = 0; i < 11; ++i)
        line(names[i], values[i]);
}

void spot(const SpotData& s) {
    line("id", text(s.id));
    line("mapName", text(s.mapName));
    line("spotImage", text(s.spotImage));
    line("gain", s.gain);
    line("castle", s.castle);
    line("members", list(s.members));
}

void power(const PowerData& p) {
    line("id", text(p.id));
    line("active", p.active);
    line("playerControlled", p.playerControlled);
    line("money", p.money);
    line("master", text(p.master));
    line("flagImage", text(p.flagImage));
    line("attitude", p.attitude);
    line("leaveTurn", p.leaveTurn);
    line("nameKey", text(p.nameKey));
    line("spots", list(p.spots));
    line("merce", list(p.merce));
    line("staff", list(p.staff));
    line("diplomacyTurns", pairs(p.diplomacyTurns));
    line("fix", p.fix);
}

// Reads key strings until saveSeparator. Each key is followed by one Record that load() consumes,
// so a load reading the wrong amount shifts every read after it.
template <class Record, class Print> void section(SaveInStream& in, const char* title, Print print) {
    std::printf("[%s]\n", title);
    for (std::string key = readSaveString(in); key != saveSeparator; key = readSaveString(in)) {
        Record record;
        record.load(in);
        std::printf("%s\n", text(key).c_str());
        print(record);
    }
}

// The stream is read strictly in file order: header, variables, persons, spots, powers, turn
// state. These calls cannot be reordered.
void dump(SaveInStream& in) {
    SaveHeader header;
    readSaveHeader(in, header);
    std::printf("[header]\n");
    line("gameMode", header.gameMode);
    line("powerText", text(header.powerText));
    line("emptyString", text(header.emptyString));
    line("number", header.number);
    std::printf("  time = %02d-%02d %02d:%02d\n", header.time.month, header.time.day, header.time.hour,
                header.time.minute);
    std::printf("[variables]\n");
    // Each variable is a name, a string value and an integer.
    for (std::string name = readSaveString(in); name != saveSeparator; name = readSaveString(in)) {
        const std::string value = readSaveString(in);
        const int32_t number = readSaveInt(in);
        std::printf("  %s = %s, %d\n", text(name).c_str(), text(value).c_str(), number);
    }
    section<UnitData>(in, "persons", person);
    section<SpotData>(in, "spots", spot);
    section<PowerData>(in, "powers", power);
    const GameCtrl::TurnState state = GameCtrl::readState(in);
    std::printf("[turn]\n");
    line("stopped", state.stopped);
    line("gameClear", state.gameClear);
    line("turn", state.turn);
    line("phase", state.phase);
    line("powerOrder", list(state.powerOrder));
    // Bytes left after the turn state are counted, not printed.
    if (in.left() != 0)
        std::printf("[%zu bytes follow]\n", in.left());
}

// The content as the game's loader takes it and its writer gives it back; the envelope's key is
// drawn anew at every save, so the contents are compared.
int resave(const char* path, std::vector<uint8_t> image) {
    // Both are installed before the scripts or the save are loaded.
    installSkillTargetOrders();
    installMapObjectHooks();
    // The scenario folder is the file's own, its scripts read as the game reads them.
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    // For /x/scen/save.dat, dataRoot becomes /x, scenarioFolderHost becomes /x/scen and
    // scenarioFolder becomes "scen/".
    dataRoot = folder.parent_path().string();
    scenarioFolderHost = folder.string();
    scenarioFolder = folder.filename().string() + "/";
    GameData data;
    GameCtrl ctrl;
    data.gameCtrl = &ctrl;
    // data and ctrl are linked to each other before any load.
    ctrl.gameData = &data;
    // A file kept outside any scenario is read without scripts.
    const bool scripted = std::filesystem::is_directory(folder / "script") ||
                          std::filesystem::is_directory(folder / "script2");
    try {
        if (scripted)
            data.loadScriptsAndSettings();
    } catch (const std::exception&) {
        std::printf("%s: the scripts of its scenario folder do not load\n", path);
        return 1;
    }
    // The unscrambled copy is taken before image is moved away, and loadSaveImage receives the
    // scrambled bytes.
    std::vector<uint8_t> content = image;
    unscramble(content);
    try {
        data.loadSaveImage(std::move(image));
    } catch (const LoadException& e) {
        std::printf("refused: %s\n", e.reason().c_str());
        return 1;
    }
    // The header is written back as it stands in the file.
    SaveInStream in(content.data(), content.size());
    SaveHeader header;
    readSaveHeader(in, header);
    // The rebuilt image is given the file's own header: the first in.position() bytes of content.
    std::vector<uint8_t> again = data.buildSaveImage(content.data(), in.position());
    unscramble(again);
    if (again == content) {
        std::printf("same\n");
        return 0;
    }
    // The first differing offset. When one image is a prefix of the other, it is the length of the
    // shorter one.
    const auto differ = std::mismatch(again.begin(), again.end(), content.begin(), content.end());
    std::printf("%s: saved again, the content differs at byte %td (%zu bytes, was %zu)\n", path,
                differ.first - again.begin(), again.size(), content.size());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const bool again = argc == 3 && std::string(argv[1]) == "--resave";
    // A lone argument starting with "--" is refused, so a mistyped option is never opened as a
    // file. Usage errors exit with 2.
    if ((argc != 2 && !again) || (argc == 2 && std::string(argv[1]).rfind("--", 0) == 0)) {
        std::fprintf(stderr, "usage: savedump [--resave] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    plat::FileError error;
    auto image = plat::readWholeFile(path, kMaxSaveFileBytes, &error);
    if (!image) {
        std::fprintf(stderr, "savedump: %s\n", error.message.c_str());
        return 1;
    }
    // resave unscrambles its own copy, while the dump unscrambles the image in place.
    if (again)
        return resave(path, std::move(*image));
    unscramble(*image);
    SaveInStream in(image->data(), image->size());
    try {
        dump(in);
    } catch (const LoadException&) {
        // Flushing first puts the partial dump ahead of the error message. in.position() is where
        // reading stopped.
        std::fflush(stdout);
        std::fprintf(stderr, "savedump: %s: the file breaks off or holds a bad item at byte %zu\n", path,
                     in.position());
        return 1;
    }
    return 0;
}

// Fuzz target for dungeon floors: the input becomes a dungeon definition (numbers, names and
// lists, for the dungeon and for a floor of its own), which is read for a floor, generated (a
// name may then take raw input bytes) and loaded by the map loader.
#include "battle/Block.h"
#include "battle/DungeonFloor.h"
#include "battle/NewGameStage.h"
#include "battle/SkillTargets.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/Spot.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A cursor over the fuzz input that yields 0 for every read past its end, so short inputs still
// build a complete definition.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int32_t number() {
        // Two bytes, low byte first, read as a signed 16-bit value; for example 0xFF then 0xFF
        // gives -1.
        const auto v = static_cast<int16_t>(byte() | (byte() << 8));
        return v;
    }
    // A script word: short mostly, long now and then.
    std::string name() {
        const uint8_t n = byte();
        // A first byte below 250 gives 1 to 8 letters (13 gives 6), while 250 to 255 gives 500 to
        // 510; the leading n keeps the word from starting with a digit.
        const size_t length = n >= 250 ? size_t(n) * 2 : n % 8 + 1;
        std::string s = "n";
        for (size_t i = 0; i < length; ++i)
            s.push_back("abcdefgh_0123456"[byte() % 16]);
        return s;
    }
    std::string raw() {
        // Up to three times a byte's value, cut short at the input's end; the bytes go in
        // unfiltered.
        const size_t length = byte() * 3;
        std::string s;
        for (size_t i = 0; i < length && pos < size; ++i)
            s.push_back(static_cast<char>(byte()));
        return s;
    }
};

std::string numbers(Input& in, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? ", " : "") + std::to_string(in.number());
    return s;
}

std::string list(Input& in) {
    // Between 0 and 39 names, a quarter of them followed by a count from 0 to 49; an empty list is
    // written as @.
    const int count = in.byte() % 40;
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += (i ? ", " : "") + in.name();
        if (in.byte() % 4 == 0)
            s += "*" + std::to_string(in.byte() % 50);
    }
    return s.empty() ? "@" : s;
}

NewGameStage& fuzzStage() {
    // Built once with no definitions of its own; each run reads them from its own game data before
    // loading.
    static NewGameStage* stage = [] {
        plat::SessionOptions options = plat::session();
        options.headless = true;
        plat::setSession(options);
        Block::createPool();
        auto* s = new NewGameStage;
        s->setScales();
        return s;
    }();
    return *stage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // What the game's start-up gives the game data.
    installSkillTargetOrders();
    installMapObjectHooks();
    NewGameStage& stage = fuzzStage();
    Input in{data, size};
    // Bits 0 and 1 choose the floor (bit 0 also chooses the view), bits 2 to 5 add keys for that
    // floor only, bit 6 sets a raw floor chip and bit 7 adds a raw monster and item.
    const uint8_t flags = in.byte();
    const int32_t floor = flags % 4;
    // The suffix counts floors from 1; for example flags 6 give floor 2 and the suffix @3.
    const std::string at = "@" + std::to_string(floor + 1);
    const std::string goal = in.name(), start = in.name(), box = in.name(), wall = in.name();
    std::string text = "object " + goal + "\n{\n\ttype = goal\n}\nobject " + start + "\n{\n\ttype = start\n}\n" +
                       "object " + box + "\n{\n\ttype = box\n}\nobject " + wall + "\n{\n\ttype = wall\n}\n" +
                       "field dirt\n{\n\ttype = 0\n}\n";
    text += "dungeon dd\n{\n";
    text += "\thome = " + numbers(in, 1 + in.byte() % 4) + "\n";
    text += "\tray = " + numbers(in, 1 + in.byte() % 4) + "\n";
    text += "\tlimit = " + std::to_string(in.number()) + "\n";
    text += "\tfloor = dirt\n\twall = " + wall + "\n\tgoal = " + goal + "\n\tstart = " + start + "\n\tbox = " + box + "\n";
    text += "\tmonster = " + list(in) + "\n\titem = " + list(in) + "\n";
    if (flags & 4)
        text += "\thome" + at + " = " + numbers(in, 1 + in.byte() % 4) + "\n";
    if (flags & 8)
        text += "\tray" + at + " = " + numbers(in, 1 + in.byte() % 4) + "\n";
    if (flags & 16)
        text += "\tmonster" + at + " = " + list(in) + "\n\titem" + at + " = " + list(in) + "\n";
    if (flags & 32)
        text += "\tmap" + at + " = " + in.name() + "\n";
    text += "}\n";

    GameData gameData;
    const ScriptFile file{"fuzz.dat", "fuzz.dat"};
    // A true result from the script parser ends the run before any floor is read.
    if (gameData.scripts.parser().parseScriptText(text, file))
        return 0;
    DungeonFloor f;
    f.read(gameData, "dd", floor);
    if (flags & 64)
        f.floorChip = in.raw();
    if (flags & 128) {
        f.monsters.push_back(in.raw());
        f.items.push_back(in.raw());
    }
    // Seeding with the input size makes the generated floor depend only on the input.
    plat::srand15(static_cast<uint32_t>(size));
    std::vector<uint8_t> bytes;
    // The map loader is reached only when generation succeeds and has filled the bytes.
    if (!f.generateMap(gameData, bytes))
        return 0;
    stage.readDefinitions(gameData);
    quotaView = flags & 1;
    // The pool is reset so each load starts without the previous input's blocks.
    Block::resetPool();
    stage.loadMap(nullptr, nullptr, bytes, "dungeon");
    return 0;
}

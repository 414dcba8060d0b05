// Fuzz target for the save-file reader: the input is a save file, plain or in the scrambled
// envelope. Its head goes through the header read that the auto-save guard makes and through the
// save and load windows' row summary, the whole file through the dry run with its full check of the
// records (bounds, references, troop cycles, the powers of the turn order) and the real read; a file
// that loads must pass that check again when saved (as the writer checks it), and save and load
// again to the same bytes.
#include "battle/SkillTargets.h"
#include "base/DataPath.h"
#include "flow/SaveSlots.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct Game {
    Game() {
        data.gameCtrl = &ctrl;
        ctrl.gameData = &data;
    }
    GameData data;
    GameCtrl ctrl;
};

std::vector<uint8_t> content(GameData& data) {
    SaveOutStream header;
    writeSaveHeader(header, SaveHeader{});
    std::vector<uint8_t> image = data.buildSaveImage(header.bytes.data(), header.bytes.size());
    unscramble(image);
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // What the game's start-up gives the game data.
    installSkillTargetOrders();
    installMapObjectHooks();
    try {
        readSaveHeaderFromImage(std::vector<uint8_t>(bytes, bytes + std::min(size, kSaveHeaderPrefix)));
    } catch (const LoadException&) {
    }
    {
        Game game;
        composeSlotText(readSlotHeaderFromBytes(bytes, size), game.data);
    }
    std::vector<uint8_t> image(bytes, bytes + size);
    {
        std::vector<uint8_t> plain = image;
        unscramble(plain);
        SaveInStream in(plain.data(), plain.size());
        Game game;
        try {
            game.data.validateSaveStream(in, &game.ctrl);
        } catch (const LoadException&) {
        }
    }
    Game game;
    try {
        game.data.loadSaveImage(image);
    } catch (const LoadException&) {
        return 0;
    }
    const std::vector<uint8_t> first = content(game.data);
    // The writer's own check takes what the reader took.
    game.data.validateSaveImage(first);
    Game again;
    // A world that passed the check must pass it again as it saves itself: LoadException here is
    // uncaught and ends the run.
    again.data.loadSaveImage(first);
    if (content(again.data) != first)
        std::abort();
    return 0;
}

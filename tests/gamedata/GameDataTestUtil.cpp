/*
 * Builds the worlds that the game-data tests run on, and gives them a picture source that records
 * what it was asked. load parses in-memory text as one file. loadBundled parses every file of the
 * bundled script folder after converting it from UTF-8 to CP932. Both wire the game data to the
 * world's controller and event, and add the built-in skills and read the tuning values only after
 * all parsing is done. RecordingImages hands out one number per distinct name, so nameOf can turn
 * an ImageUV back into its name.
 */
#include "gamedata/GameDataTestUtil.h"

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "scriptlang/ScriptParser.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace gdtest {

ImageUV RecordingImages::getImageUV(const std::string& name) {
    ImageUV uv;
    // An empty name gets the default record, which nameOf maps back to an empty string.
    if (name.empty())
        return uv;
    // Names are numbered from 1 in the order first asked: asking for "a", "b", then "a" again
    // gives left 1, 2, then 1.
    auto it = std::find(asked.begin(), asked.end(), name);
    if (it == asked.end())
        it = asked.insert(asked.end(), name);
    uv.left = static_cast<float>(it - asked.begin() + 1);
    uv.width = 1;
    uv.height = 1;
    return uv;
}

const MemoryDC* RecordingImages::composeIconBitmap(const std::string& key,
                                                   const std::vector<std::string>* layers,
                                                   const std::vector<int32_t>* alphas) {
    // A call without layers records nothing. With layers, alphas must be non-null too, and a
    // repeated key overwrites what was kept before.
    if (!layers)
        return nullptr;
    composedLayers[key] = *layers;
    composedAlphas[key] = *alphas;
    // No bitmap is ever composed, so callers always get nullptr.
    return nullptr;
}

std::string RecordingImages::nameOf(const ImageUV& uv) const {
    // A left of 0, or a number past the names asked, gives an empty string.
    const auto index = static_cast<size_t>(uv.left);
    return index >= 1 && index <= asked.size() ? asked[index - 1] : std::string();
}

std::unique_ptr<World> load(const std::string& text, const std::string& scenarioName) {
    auto world = std::make_unique<World>();
    GameData& data = *world->data;
    data.gameCtrl = &world->ctrl;
    data.gameEvent = &world->event;
    world->ctrl.gameData = &data;
    data.images = &world->images;
    data.scenarioName = scenarioName;
    // One static file record serves every load.
    static const ScriptFile file{"test.dat", "test.dat"};
    const char* error = data.scripts.parser().parseScriptText(text, file);
    // A parse error fails the test and reports the parser's current line.
    EXPECT_EQ(error ? std::string(error) : std::string(), "")
        << "line " << data.scripts.parser().lineNumber();
    data.addBuiltinSkills();
    data.readTuningValues();
    return world;
}

std::unique_ptr<World> loadBundled(const std::string& scenarioName) {
    const std::string folder = std::string(MARCHLANDS_SOURCE_DIR) + "/scenarios/a_default/script";
    auto world = std::make_unique<World>();
    GameData& data = *world->data;
    data.gameCtrl = &world->ctrl;
    data.gameEvent = &world->event;
    world->ctrl.gameData = &data;
    // Unlike load, this does not point data.images at the recording source.
    data.scenarioName = scenarioName;
    for (const plat::DirEntry& entry : plat::listDirectory(folder)) {
        // 1 << 20 bytes is the size limit passed to the reader.
        const auto bytes = plat::readWholeFile(plat::joinPath(folder, entry.name), 1 << 20);
        EXPECT_TRUE(bytes) << entry.name;
        const auto cp932 =
            bytes ? plat::utf8ToCp932(std::string(bytes->begin(), bytes->end())) : std::nullopt;
        EXPECT_TRUE(cp932) << entry.name;
        // A file that failed to read or convert is skipped, so the remaining files still parse.
        if (!cp932)
            continue;
        const ScriptFile file{entry.name, entry.name};
        const char* error = data.scripts.parser().parseScriptText(*cp932, file);
        EXPECT_EQ(error ? std::string(error) : std::string(), "")
            << entry.name << " line " << data.scripts.parser().lineNumber();
    }
    data.addBuiltinSkills();
    data.readTuningValues();
    return world;
}

void buildRecords(GameData& data, const std::vector<std::string>& spots,
                  const std::vector<std::string>& powers) {
    // All spots are loaded before any power.
    for (const std::string& spot : spots)
        data.getOrLoadSpot(spot);
    for (const std::string& power : powers)
        data.getOrLoadPower(power);
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string joined(const ScriptBlock& list) {
    std::vector<std::string> names;
    for (const ScriptElement* e : list.elements) {
        const auto* d = dynamic_cast<const ScriptData*>(e);
        // Elements that are not ScriptData show as "?".
        names.push_back(d ? d->text : "?");
    }
    return joined(names);
}

} // namespace gdtest

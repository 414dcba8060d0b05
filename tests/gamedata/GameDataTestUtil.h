#pragma once
// Helpers for the game-data tests: a game data object filled from script text, a picture source
// that remembers what was asked, and names of list contents.
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/ImageSource.h"
#include "world/GameCtrl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gdtest {

// Answers every name with a record whose left coordinate numbers the name in the order first asked.
class RecordingImages : public ImageSource {
  public:
    ImageUV getImageUV(const std::string& name) override;
    const MemoryDC* composeIconBitmap(const std::string& key, const std::vector<std::string>* layers,
                                      const std::vector<int32_t>* alphas) override;

    // The name whose record this is; empty for the zero record.
    std::string nameOf(const ImageUV& uv) const;

    std::vector<std::string> asked;
    std::map<std::string, std::vector<std::string>> composedLayers;
    std::map<std::string, std::vector<int32_t>> composedAlphas;
};

struct World {
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    GameCtrl ctrl;
    RecordingImages images;
    GameEvent event;
};

// Parses the text as the scenario's one script file, adds the built-in skills and reads the tuning
// values; fails the test on a syntax error.
std::unique_ptr<World> load(const std::string& text, const std::string& scenarioName = std::string());

// The bundled scenario's script sources, parsed as the given scenario; fails the test on an error.
std::unique_ptr<World> loadBundled(const std::string& scenarioName);

// Builds the spots, then the powers, as a scenario's selection does: records on first use.
void buildRecords(GameData& data, const std::vector<std::string>& spots,
                  const std::vector<std::string>& powers);

// "a, b, c"
std::string joined(const std::vector<std::string>& names);
std::string joined(const ScriptBlock& list);

} // namespace gdtest

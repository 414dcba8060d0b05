#pragma once
// A battle in this process, headless: a fixture scenario folder beside the built bundled folders, a
// manager started on it, the battle record of a map battle, the battle stage start and frames of
// the real frame loop on the fixed clock, with screenshots. Later battle tests extend it.
#include "platform/Raster.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GameManager;
class NewGameModel;
class NewGameMouse;
class NewGameStage;
class Person;
class SpotData;
class Unit;

namespace e2e {
class TempDir;
}
namespace scenetest {
class HeadlessScene;
}

namespace battletest {

class BattleHarness {
  public:
    BattleHarness(int32_t width = 640, int32_t height = 480);
    ~BattleHarness();
    BattleHarness(const BattleHarness&) = delete;
    BattleHarness& operator=(const BattleHarness&) = delete;

    // A file of the fixture scenario, relative to its folder ("stage/a.map", "script/b.dat").
    void write(const std::string& relative, const std::string& bytes);
    // Both atlases as one row of 8 x 8 tiles of the colours, each picture naming its tile.
    void writeTileAtlas(const std::vector<uint32_t>& colours,
                        const std::vector<std::pair<std::string, int32_t>>& pictures);
    // Parses the fixture's scripts with the given script added, loads both atlases and runs the
    // manager's start-up with the seed, which every stage start takes again; false when the
    // scripts do not parse.
    bool startUp(const std::string& script, uint32_t seed = 1);
    // As startUp for a new game of the difficulty, skipping the title and the prologue as the
    // command line's new game does, and the world stage started.
    bool startUpInWorld(const std::string& script, uint32_t seed = 1, int32_t difficulty = 0);
    // The battle record of a map battle between the two computer commanders.
    void setMapBattle(const std::string& mapName, SpotData* spot = nullptr);
    void startBattleStage();
    // Frames of the frame loop; it stops early when the stage ends.
    void runFrames(int32_t count);
    // Frames of the frame loop going on across stage ends as the game's own loop does: the ended
    // stage's objects go and the stage the game state asks for starts. It stops when the program
    // would quit, or after the frame in which the condition first holds; true when it held.
    bool runStages(int32_t count, const std::function<bool()>& until = nullptr);
    // The ended stage's objects go and the next stage starts.
    void nextStage();
    // Mouse input as the window would queue it for the next frame, in screen pixels. The manager's
    // input reader reads the program's main window, which a test has not: from the first event on
    // the player reads one of the headless window, which the frames poll, and the window counts
    // as active.
    void moveMouse(int32_t x, int32_t y);
    void press(plat::MouseButton button, int32_t x, int32_t y);
    // A press and its release within one frame, as the scripted input's "click".
    void click(plat::MouseButton button, int32_t x, int32_t y);
    // The frame drawn now.
    plat::Bitmap screenshot();
    // Off: the frames are run without being drawn, which long runs spend most of their time on;
    // screenshots still draw.
    void setDrawing(bool on);

    GameManager& manager() { return *manager_; }
    NewGameStage& stage();
    NewGameModel* index();
    // The player's controller and the computer commanders of kinds 2 and 4.
    std::vector<Person*> commanders();
    // The units of every commander, in commander order.
    std::vector<Unit*> units();

  private:
    class Host;

    void runFrame();

    std::unique_ptr<e2e::TempDir> dir_;
    std::unique_ptr<scenetest::HeadlessScene> scene_;
    std::unique_ptr<GameManager> manager_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<NewGameMouse> mouse_;
    int32_t width_;
    int32_t height_;
    int32_t savedScreen_[2];
    std::string savedPaths_[3];
    bool savedQuarter_;
    bool savedDebug_;
    bool savedFixedClock_;
    bool savedActive_;
    std::optional<uint32_t> savedSeed_;
};

} // namespace battletest

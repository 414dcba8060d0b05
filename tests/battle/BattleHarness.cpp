/*
 * Runs the real game manager headless for tests. The constructor points the data globals at a
 * temporary folder that links the shipped default and system data, fixes the clock and opens a
 * headless scene; the destructor ends any stage and restores the globals it saved. A test writes
 * files, calls startUp or startUpInWorld to parse a script and build the manager, sets up a
 * battle, then drives frames through the Host, which draws into the scene. Mouse input is queued
 * as platform events and read by a mouse made on first use, and the accessors expose the stage,
 * model, commanders and units.
 */
#include "battle/BattleHarness.h"

#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "flow/Player.h"
#include "gamedata/ContextSettings.h"
#include "platform/Gfx.h"
#include "platform/HeadlessScene.h"
#include "platform/InputQueue.h"
#include "platform/PathResolver.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/ParseException.h"

#include <filesystem>

namespace battletest {

// The real loop's host on the fixed clock: sleeping advances the clock, the frame is drawn by the
// manager's game window into the headless window.
class BattleHarness::Host : public FrameHost {
  public:
    Host(GameManager& manager, plat::Window& window) : manager_(manager), window_(window) {}
    uint32_t now() override { return plat::clockMs(); }
    void sleep(uint32_t ms) override { plat::sleepMs(ms); }
    // There are no platform messages, so the loop never sees a quit.
    bool takeMessage(bool& quit) override {
        quit = false;
        return false;
    }
    bool windowActive() override { return true; }
    void clear() override { plat::gfx::clear(0xFF000000); }
    // setDrawing(false) skips both drawing and presenting, so long runs do no drawing work.
    void draw() override {
        if (drawing)
            manager_.gameWindow.draw();
    }
    void present() override {
        if (drawing)
            window_.endFrame();
    }

    bool drawing = true;

  private:
    GameManager& manager_;
    plat::Window& window_;
};

// Every global the harness changes is saved in the initializers, before any of them is touched.
BattleHarness::BattleHarness(int32_t width, int32_t height)
    : dir_(std::make_unique<e2e::TempDir>()), scene_(std::make_unique<scenetest::HeadlessScene>()),
      width_(width),
      height_(height), savedScreen_{screenWidth, screenHeight}, savedPaths_{dataRoot, scenarioFolder,
                                                                            scenarioFolderHost},
      savedQuarter_(quotaView), savedDebug_(debugMode), savedFixedClock_(plat::fixedClock()),
      savedActive_(::windowActive), savedSeed_(plat::session().seed) {
    plat::setFixedClock(true);
    namespace fs = std::filesystem;
    // The shipped a_default and a_system folders are linked into the temporary root, so the stock
    // data is found while the test's own files live under harness/.
    for (const char* folder : {"a_default", "a_system"})
        fs::create_directory_symlink(fs::path(MARCHLANDS_DATA_DIR) / folder, fs::path(dir_->path()) / folder);
    screenWidth = width;
    screenHeight = height;
    dataRoot = dir_->path();
    scenarioFolder = "harness/";
    scenarioFolderHost = dir_->path() + "/harness";
    debugMode = false;
    // Cached directory listings are dropped so lookups see the new root.
    plat::forgetDirectoryCache();
    scene_->open(width, height);
}

BattleHarness::~BattleHarness() {
    if (manager_) {
        // 2 is the state that runStages stops on, and it is set before the stage is torn down.
        manager_->runState = 2;
        // As the frame loop's end: sheets that finished during the frames are deleted too.
        manager_->task.deleteStageObjects();
        manager_->endStage();
        manager_->releaseFonts();
    }
    // The Host goes first because it holds a reference to the manager. The mouse goes after the
    // manager because the player may hold a pointer to it.
    host_.reset();
    manager_.reset();
    mouse_.reset();
    releaseImageAtlases();
    scene_->close();
    screenWidth = savedScreen_[0];
    screenHeight = savedScreen_[1];
    dataRoot = savedPaths_[0];
    scenarioFolder = savedPaths_[1];
    scenarioFolderHost = savedPaths_[2];
    quotaView = savedQuarter_;
    debugMode = savedDebug_;
    ::windowActive = savedActive_;
    plat::setFixedClock(savedFixedClock_);
    // Only the seed is put back into the session; its other fields keep what the test left.
    plat::SessionOptions session = plat::session();
    session.seed = savedSeed_;
    plat::setSession(session);
    plat::forgetDirectoryCache();
    for (auto t : {plat::TransformKind::World, plat::TransformKind::View, plat::TransformKind::Projection})
        plat::gfx::setTransform(t, plat::identityMatrix());
}

// Every test file goes under the harness/ scenario folder, and the cache is dropped after each
// write so the next lookup finds it.
void BattleHarness::write(const std::string& relative, const std::string& bytes) {
    dir_->write("harness/" + relative, bytes);
    plat::forgetDirectoryCache();
}

void BattleHarness::writeTileAtlas(const std::vector<uint32_t>& colours,
                                   const std::vector<std::pair<std::string, int32_t>>& pictures) {
    // Each colour becomes one 8 x 8 tile, left to right, so three colours give a 24 x 8 bitmap.
    const int32_t width = 8 * static_cast<int32_t>(colours.size());
    plat::Bitmap atlas(width, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < width; ++x)
            atlas.setPixel(x, y, colours[static_cast<size_t>(x / 8)]);
    const std::vector<uint8_t> bmp = plat::encodeBmp32(atlas);
    // The same BMP and table are written for both atlas sets, the plain one and the "2" one that
    // startUp loads.
    write("image/image.dat", std::string(bmp.begin(), bmp.end()));
    write("image/image2.dat", std::string(bmp.begin(), bmp.end()));
    std::string table(12, '\0');
    table[8] = 0x01;
    // Each entry is the name and a NUL, then left, top, right and bottom as 4-byte ints in the
    // machine's byte order; tile 2 gives 16, 0, 24, 8.
    for (const auto& [name, tile] : pictures) {
        table += name + '\0';
        for (const int32_t v : {8 * tile, 0, 8 * tile + 8, 8})
            table += std::string(reinterpret_cast<const char*>(&v), 4);
    }
    write("image/imagedata.dat", table);
    write("image/imagedata2.dat", table);
}

bool BattleHarness::startUpInWorld(const std::string& script, uint32_t seed, int32_t difficulty) {
    // The title's handler reads both at the start-up.
    plat::SessionOptions session = plat::session();
    session.newGame = difficulty;
    session.seed = seed;
    plat::setSession(session);
    const bool started = startUp(script, seed);
    session = plat::session();
    // newGame is cleared whether or not start-up succeeded, so no later start-up sees it.
    session.newGame.reset();
    plat::setSession(session);
    if (!started)
        return false;
    // runState 0 lets runFrames run, and the current stage is started here by hand.
    manager_->runState = 0;
    manager_->startCurrentStage();
    return true;
}

bool BattleHarness::startUp(const std::string& script, uint32_t seed) {
    write("script/harness.dat", script);
    // A fresh manager is built for each start-up; a parse error returns false before the atlases,
    // seed and host are set.
    manager_ = std::make_unique<GameManager>();
    try {
        manager_->gameData.loadScriptsAndSettings();
    } catch (const ParseException&) {
        return false;
    }
    loadImageAtlas("", {});
    loadImageAtlas("2", {});
    manager_->startUp();
    plat::SessionOptions session = plat::session();
    // The seed goes into both the session and the generator, so the same seed repeats the same
    // random draws.
    session.seed = seed;
    plat::setSession(session);
    plat::srand15(seed);
    // The Host is made only after the manager exists, because it keeps a reference to it.
    host_ = std::make_unique<Host>(*manager_, scene_->window());
    manager_->task.setHost(host_.get());
    return true;
}

void BattleHarness::setMapBattle(const std::string& mapName, SpotData* spot) {
    GameEvent& e = manager_->gameEvent;
    e.battleMapName = mapName;
    e.battleSpot = spot;
    // enemy1 always commands the attack and enemy2 the defence.
    e.attackerCommander = e.enemy1;
    e.defenderCommander = e.enemy2;
}

void BattleHarness::startBattleStage() {
    manager_->gameEvent.stage = 2;
    manager_->gameEvent.startBattleStage();
}

void BattleHarness::runFrames(int32_t count) {
    // The run stops early as soon as runState leaves 0, for example when the battle ends partway
    // through.
    for (int32_t i = 0; i < count && manager_->runState == 0; ++i)
        runFrame();
}

void BattleHarness::runFrame() {
    // Polled where the manager polls its own reader, which reads nothing here.
    if (mouse_)
        mouse_->poll();
    manager_->task.runFrame(*host_);
}

bool BattleHarness::runStages(int32_t count, const std::function<bool()>& until) {
    // A finished stage (runState 1) is replaced by the next before the frame runs, and state 2
    // ends the loop. until is checked after each frame, and returns true as soon as it holds.
    for (int32_t i = 0; i < count && manager_->runState != 2; ++i) {
        if (manager_->runState == 1)
            nextStage();
        runFrame();
        if (until && until())
            return true;
    }
    return false;
}

void BattleHarness::nextStage() {
    // Same order as the destructor: the stage objects are deleted before endStage. Then the
    // current stage starts, and runState 0 lets frames run again.
    manager_->task.deleteStageObjects();
    manager_->endStage();
    manager_->startCurrentStage();
    manager_->runState = 0;
}

namespace {

plat::Event mouseEvent(plat::EventType type, plat::MouseButton button, int32_t x, int32_t y) {
    plat::Event e;
    e.type = type;
    e.button = button;
    e.x = x;
    e.y = y;
    // The timestamp comes from the fixed clock, so events are timed in the frames' own time.
    e.timeMs = plat::clockMs();
    return e;
}

} // namespace

void BattleHarness::moveMouse(int32_t x, int32_t y) {
    ::windowActive = true;
    // The mouse is made on first use and handed to the player only if one exists at that moment.
    if (!mouse_) {
        mouse_ = std::make_unique<NewGameMouse>(width_, height_, &scene_->window().input());
        if (manager_ && manager_->gameEvent.player)
            manager_->gameEvent.player->mouse = mouse_.get();
    }
    // A move is queued ahead of every press or click, so the pointer position matches the button
    // event.
    scene_->window().input().push(mouseEvent(plat::EventType::MouseMove, plat::MouseButton::Left, x, y));
}

void BattleHarness::press(plat::MouseButton button, int32_t x, int32_t y) {
    moveMouse(x, y);
    scene_->window().input().push(mouseEvent(plat::EventType::MouseDown, button, x, y));
}

void BattleHarness::click(plat::MouseButton button, int32_t x, int32_t y) {
    press(button, x, y);
    // Down then up are queued after the move, and the next frame's poll reads all three.
    scene_->window().input().push(mouseEvent(plat::EventType::MouseUp, button, x, y));
}

plat::Bitmap BattleHarness::screenshot() {
    // This draws without advancing the game, after clearing to opaque black, and reads back before
    // ending the frame.
    plat::gfx::clear(0xFF000000);
    manager_->gameWindow.draw();
    plat::Bitmap shot;
    plat::gfx::readScreen(shot);
    scene_->window().endFrame();
    return shot;
}

void BattleHarness::setDrawing(bool on) {
    if (host_)
        host_->drawing = on;
}

NewGameStage& BattleHarness::stage() {
    return manager_->stage;
}

NewGameModel* BattleHarness::index() {
    // Returns nullptr when the window's model is not a NewGameModel.
    return dynamic_cast<NewGameModel*>(manager_->gameWindow.model());
}

std::vector<Person*> BattleHarness::commanders() {
    const GameEvent& e = manager_->gameEvent;
    // There are always three entries, in the order player, enemy1, enemy2, and any of them may be
    // null.
    return {e.player, e.enemy1, e.enemy2};
}

std::vector<Unit*> BattleHarness::units() {
    std::vector<Unit*> all;
    // Null commanders are skipped, and units come in commander order, each commander's in its own
    // list order.
    for (Person* commander : commanders())
        if (commander)
            all.insert(all.end(), commander->units.begin(), commander->units.end());
    return all;
}

} // namespace battletest

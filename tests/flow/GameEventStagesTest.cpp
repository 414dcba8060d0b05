// The stage handlers: the stage pictures' file search, the title with its buttons, the prologue's
// random picture, the selection map built by the scenario's block, the world map's kept tiles and
// music, the battle stage's scenes and its empty case, and the default battle script's order.
#include "flow/GameEventStages.h"
#include "battle/NewGameModel.h"
#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameView.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "engine/ui/FadeSheet.h"
#include "flow/ChoiceWnd.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/ScriptedManager.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/PictureWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "flow/ScenarioSelectWnd.h"
#include "flow/ScreenTextWnd.h"
#include "flow/ToolWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"
#include "world/Spot.h"
#include "worldui/TurnWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Renders a rectangle as "left,top,right,bottom", so a failed EXPECT_EQ prints all four edges at
// once rather than comparing the struct opaquely.
std::string stageRectText(const plat::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Builds the bytes of a PNG file of one colour, w by h pixels; the tests read back only the size
// the stage code takes from it.
std::string stagePng(int32_t w, int32_t h) {
    plat::Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, 0xFF336699u);
    const auto bytes = plat::encodePng(b);
    return std::string(bytes.begin(), bytes.end());
}

// The same as stagePng but as a 32-bit BMP file; the select stage's flag pictures are written in
// this format.
std::string stageBmp(int32_t w, int32_t h) {
    plat::Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, 0xFFCC3333u);
    const auto bytes = plat::encodeBmp32(b);
    return std::string(bytes.begin(), bytes.end());
}

// A manager with a headless view over a data root of two folders: "scen" (the chosen scenario)
// and "a_default"; the scripts are parsed into its game data before the start-up's title menu.
class StagesTestRig {
  public:
    // The globals dataRoot and scenarioFolderHost and the session are saved first so the
    // destructor can put them back. The directory cache is then dropped so later lookups list the
    // fresh temporary folder instead of stale entries.
    StagesTestRig() {
        saved_ = {dataRoot, scenarioFolderHost};
        savedSession_ = plat::session();
        dataRoot = dir_.path();
        scenarioFolderHost = dir_.path() + "/scen";
        plat::forgetDirectoryCache();
    }
    // The global windows outlive the rig, so each is detached from this manager before its stage
    // objects are deleted and the manager is destroyed. Images are released only after the manager
    // is gone, and the saved globals and session are restored last.
    ~StagesTestRig() {
        dialogWnd.queue.clear();
        for (FrameWnd* w : std::initializer_list<FrameWnd*>{
                 &helpWnd, &menuWnd, &toolWnd, &choiceWnd, &dialogWnd, &messageWnd, &nameLabelWnd,
                 &pictureWnd[0], &detailWnd, &screenTextWnd, &powerSelectWnd, &personSelectWnd,
                 &scenarioSelectWnd, &turnWnd})
            w->attach(nullptr, nullptr);
        manager_->task.deleteStageObjects();
        manager_->endStage();
        manager_->task.resetForStage();
        manager_.reset();
        releaseImages();
        dataRoot = saved_[0];
        scenarioFolderHost = saved_[1];
        plat::setSession(savedSession_);
        plat::forgetDirectoryCache();
    }
    StagesTestRig(const StagesTestRig&) = delete;
    StagesTestRig& operator=(const StagesTestRig&) = delete;

    // A file of the chosen scenario folder; "a_default/..." and "a_system/..." go beside it.
    void put(const std::string& relative, const std::string& content) {
        // rfind with a start of 0 tests only for the prefix. For example
        // "a_default/image/pre1.jpg" is written at the data root, while "image/pre1.jpg" becomes
        // "scen/image/pre1.jpg".
        const bool beside = relative.rfind("a_default/", 0) == 0 || relative.rfind("a_system/", 0) == 0;
        dir_.write(beside ? relative : "scen/" + relative, content);
        plat::forgetDirectoryCache();
    }
    void start(const std::string& script) {
        // The script's file name lives in a function-level static, so the same object is reused by
        // every rig and every call.
        static const ScriptFile file{"stages.dat", "stages.dat"};
        flowtest::startManagerOnScript(*manager_, script, file, &images_);
    }
    GameManager& manager() { return *manager_; }
    GameEvent& event() { return manager_->gameEvent; }
    GameView& view() { return *manager_->gameWindow.view(); }
    // The sheets started so far, as "in" or "to N".
    std::string sheets() const {
        std::string out;
        // Only FadeSheet actors among the pending tasks are listed, in pending order. A darkening
        // sheet reads "to" followed by its target stage and any other reads "in", so one fade-in
        // followed by a fade to stage 1 would give "in to 1".
        for (const Actionable* actor : manager_->task.pendingList())
            if (const auto* fade = dynamic_cast<const FadeSheet*>(actor))
                out += (out.empty() ? "" : " ") +
                       (fade->darken ? "to " + std::to_string(fade->targetStage) : std::string("in"));
        return out;
    }
    // The result is true only when the sprite appears exactly once across the back and front
    // overlay lists; a sprite placed twice counts as not shown.
    bool onScreen(const Chara* sprite) {
        const auto& back = view().backOverlays();
        const auto& front = view().frontOverlays();
        return std::count(back.begin(), back.end(), sprite) +
                   std::count(front.begin(), front.end(), sprite) ==
               1;
    }

  private:
    e2e::TempDir dir_;
    std::unique_ptr<GameManager> manager_ = std::make_unique<GameManager>();
    gdtest::RecordingImages images_;
    std::vector<std::string> saved_;
    plat::SessionOptions savedSession_;
};

// In these cases '*' stands for any run of characters, including none, while '?' is matched
// literally, so "pre?.jpg" matches only itself. Letter case is ignored on both sides, and the
// pattern must cover the whole name, which is why "subtitle.png" and "pre01.jpeg" fail.
TEST(StagePictureSearch, NamesMatchOnlyByStarAndIgnoreLetterCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"title.png", "title.*", true},
        {"TITLE.PNG", "title.*", true},
        {"title.", "title.*", true},
        {"title", "title.*", false},
        {"subtitle.png", "title.*", false},
        {"pre.jpg", "pre*.jpg", true},
        {"pre01.JPG", "pre*.jpg", true},
        {"pre01.jpeg", "pre*.jpg", false},
        {"pre1.jpg", "pre?.jpg", false},
        {"pre?.jpg", "pre?.jpg", true},
        {"a.b.c", "*.c", true},
        {"", "*", true},
        // A trail byte that equals a letter is no letter of its own.
        {"ニ.jpg", "*j.jpg", false},
        {"ニ.jpg", "*.JPG", true},
        {"pre絵.jpg", "pre*.jpg", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesNamePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// Only regular files directly under the folder's "image" subfolder are returned. The symlink
// pre9.jpg, the directory world.dir and the extensionless "world" are all left out. Names are
// sorted as plain byte strings, so "Pre1.JPG" comes before "pre10.jpg" and "pre10.jpg" before
// "pre2.jpg".
TEST(StagePictureSearch, FindsFilesInsideTheFolderInNameOrder) {
    e2e::TempDir dir;
    for (const char* name :
         {"pre2.jpg", "pre10.jpg", "Pre1.JPG", "prelude.png", "title.bmp", "Title.PNG", "world"})
        dir.write(std::string("scen/image/") + name, "x");
    dir.write("scen/image/world.dir/inner.png", "x");
    const std::string outside = dir.write("elsewhere.jpg", "x");
    std::filesystem::create_symlink(outside, dir.path() + "/scen/image/pre9.jpg");
    dir.write("bare/readme.txt", "x");
    plat::forgetDirectoryCache();
    const struct {
        const char* folder;
        const char* pattern;
        const char* names;
    } cases[] = {
        {"scen", "pre*.jpg", "Pre1.JPG pre10.jpg pre2.jpg"},
        {"scen", "title.*", "Title.PNG title.bmp"},
        {"scen", "world.*", ""},
        {"bare", "title.*", ""},
        {"", "title.*", ""},
    };
    for (const auto& c : cases) {
        // An empty folder name stands for no folder at all and is passed as an empty path, which
        // must yield no pictures.
        const std::string folder = *c.folder ? dir.path() + "/" + c.folder : std::string();
        std::string names;
        for (const StagePicture& found : findStagePictures(folder, c.pattern)) {
            names += (names.empty() ? "" : " ") + found.name;
            // Each found picture carries its full host path, made of the searched folder,
            // "/image/" and the listed name.
            EXPECT_EQ(found.hostPath, dir.path() + "/" + c.folder + "/image/" + found.name);
        }
        EXPECT_EQ(names, c.names) << c.folder << " " << c.pattern;
    }
    // The cache is dropped again so no later test sees listings from this temporary folder after
    // it is deleted.
    plat::forgetDirectoryCache();
}

// Recorded calls, "wait" included; the battle element ends a runner pass.
TEST(DefaultBattleScript, PresentationThenFightThenBattleThenTheFramesBelow) {
    // Two events are defined: "fight" is reached through the default battle script, while "rest"
    // is the one started directly below.
    auto world = gdtest::load("event fight {\n mark(fight)\n}\nevent rest {\n mark(rest)\n}\n");
    GameEvent& event = world->event;
    event.gameData = world->data.get();
    std::vector<std::string> calls;
    // The handler records the name of every script call, "wait" included, and returns false for
    // each.
    event.commandHandler = [&calls](GameEvent&, const ScriptFunc& call) {
        calls.push_back(call.name);
        return false;
    };
    event.startEvent("rest", 2, true, 1);
    event.pushDefaultBattleScript();
    event.runScript(true);
    // The first pass runs the presentation calls pb1 to pb3 with their waits, then fight's mark.
    // It stops at the battle element, leaving rest's own frame unrun beneath it.
    EXPECT_EQ(gdtest::joined(calls), "pb1, wait, pb2, pb3, wait, mark");
    ASSERT_TRUE(event.isBusy()) << "the battle holds the frames below";
    calls.clear();
    // The second pass runs the frame below the battle, which is rest's mark, and after it nothing
    // is left busy.
    event.runScript(true);
    EXPECT_EQ(gdtest::joined(calls), "mark");
    EXPECT_FALSE(event.isBusy());
}

// The cases are a title picture smaller than the 800 by 600 screen, one larger than it, and one in
// the system folder. Pictures are written for easy, normal and tool only, and the shown table
// expects buttons 0, 1 and 4 to appear while 2 and 3, having no picture, stay off screen.
TEST(TitleStage, PictureSizeAndTheButtonsThatHavePictures) {
    const struct {
        const char* file;
        int32_t w, h;
        int32_t shownW, shownH;
    } cases[] = {
        {"image/title.png", 100, 80, 800, 600},    // stretched to the screen
        {"image/Title.jpg", 1000, 700, 1000, 700}, // a larger one keeps its size
        {"a_system/title.png", 50, 40, 50, 40},    // the system picture keeps its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        StagesTestRig rig;
        rig.put(c.file, stagePng(c.w, c.h));
        for (const char* name : {"easy.png", "normal.png", "tool.png"})
            rig.put(std::string("image/") + name, stagePng(162, 40));
        rig.start("context {\n mode_easy_text = やさしい\n}\n");
        GameEvent& e = rig.event();
        // The mode and both flags are set to non-default values first, so the checks below prove
        // that startTitleStage resets them.
        e.gameMode = 1;
        e.inBattle = e.messageWait = true;
        e.startTitleStage();
        EXPECT_EQ(e.gameMode, 0);
        EXPECT_FALSE(e.inBattle || e.messageWait);
        EXPECT_EQ(stageRectText(e.viewBounds), stageRectText(plat::Rect{0, 0, 800, 600}));
        EXPECT_EQ(rig.view().backgroundMode(), GameView::kPicture);
        EXPECT_EQ(rig.view().pictureTiles().width, c.shownW);
        EXPECT_EQ(rig.view().pictureTiles().height, c.shownH);
        const bool shown[5] = {true, true, false, false, true};
        for (int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const MenuText& button = e.titleButtons[i];
            EXPECT_EQ(rig.onScreen(&button), shown[i]);
            if (!shown[i])
                continue;
            // Buttons are centred on the 800-pixel screen and stacked 50 pixels apart from 360. A
            // 162-pixel button starts at x = 319, and button 4 sits at y = 360 + 200 = 560.
            EXPECT_EQ(button.left, (800 - 162) / 2);
            EXPECT_EQ(button.top, 360 + 50 * i);
            EXPECT_FALSE(button.hovered);
        }
        // The first button's hint comes from the context's mode_easy_text, and the last button has
        // no text behind it, so its hint is empty.
        EXPECT_EQ(e.titleButtons[0].hint, "やさしい");
        EXPECT_EQ(e.titleButtons[4].hint, "");
        EXPECT_EQ(rig.sheets(), "in");
    }
}

// The expected picture is found by replaying the generator: seed it, draw once and discard the
// result, then scale the next draw into 0 to 2. A draw of 16384, for example, gives 16384 / 32768
// * 3 = 1.5, which becomes index 1 and a picture 820 pixels wide. pre.png never wins because only
// the three jpg files are counted.
TEST(ProloguePicture, OneDrawDroppedThenTheScaledDraw) {
    for (uint32_t seed : {1u, 2u, 3u, 7u, 11u, 12345u}) {
        SCOPED_TRACE(seed);
        StagesTestRig rig;
        for (int32_t i = 0; i < 3; ++i)
            rig.put("image/pre" + std::to_string(i + 1) + ".jpg", stagePng(810 + 10 * i, 600));
        rig.put("image/pre.png", stagePng(900, 600));
        plat::SessionOptions options = plat::session();
        options.seed = seed;
        plat::setSession(options);
        rig.start("");
        plat::srand15(seed);
        plat::rand15();
        const auto index = static_cast<int32_t>(plat::rand15() / 32768.0 * 3);
        rig.event().startPrologueStage();
        EXPECT_EQ(rig.event().gameMode, 4);
        EXPECT_EQ(rig.view().pictureTiles().width, 810 + 10 * index);
        EXPECT_EQ(stageRectText(rig.event().viewBounds), stageRectText(plat::Rect{0, 0, 800, 600}));
    }
}

// A prologue picture in the a_default folder is used when the scenario has none. A png or a
// ".jpg.txt" file in the scenario leaves the view with no background.
TEST(ProloguePicture, TheStandardFolderStandsInAndNoneShowsNothing) {
    const struct {
        const char* file;
        int32_t mode;
        int32_t width;
    } cases[] = {
        {"a_default/image/pre1.jpg", GameView::kPicture, 850},
        {"image/pre1.png", GameView::kNoBackground, 0},
        {"image/pre1.jpg.txt", GameView::kNoBackground, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        StagesTestRig rig;
        rig.put(c.file, stagePng(850, 600));
        rig.start("");
        rig.event().startPrologueStage();
        EXPECT_EQ(rig.view().backgroundMode(), c.mode);
        // The picture width is checked only for the case that expects a picture to be shown.
        if (c.width) {
            EXPECT_EQ(rig.view().pictureTiles().width, c.width);
        }
    }
}

// Three spots and two powers are defined, each power with a flag and one member spot. The scenario
// block adds and shows every spot, then, depending on the variable pick, adds either p_a together
// with s3 under p_a, or p_b alone.
const char* const kSelectStageScript = R"(
power p_a {
 name = A
 flag = fa
 member = s1
}
power p_b {
 name = B
 flag = fb
 member = s2
}
spot s1 {
 name = One
 x = 100
 y = 100
}
spot s2 {
 name = Two
 x = 300
 y = 100
}
spot s3 {
 name = Three
 x = 500
 y = 100
}
scenario sc {
 map = sel.png
 addSpot(s1)
 addSpot(s2)
 addSpot(s3)
 showSpot(s1)
 showSpot(s2)
 showSpot(s3)
 if (pick == 1) {
  addPower(p_a)
  addSpot(s3, p_a)
 } else {
  addPower(p_b)
 }
}
)";

// With pick set to 1, p_a owns s1 as a member and s3 through addSpot, so both show its flag; with
// pick set to 0, only p_b's member s2 does. The view bounds take the 900-pixel width of the map,
// while its 500-pixel height is raised to the screen's 600.
TEST(SelectStage, TheScenarioBlockShowsSpotsWithTheirOwnersFlags) {
    const struct {
        int32_t pick;
        const char* flags;
    } cases[] = {
        {1, "s1 s3"},
        {0, "s2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        StagesTestRig rig;
        rig.put("image/sel.png", stagePng(900, 500));
        rig.put("flag/fa.bmp", stageBmp(64, 32));
        rig.put("flag/fb.bmp", stageBmp(64, 32));
        rig.start(kSelectStageScript);
        GameData& data = rig.manager().gameData;
        data.startScenario("sc");
        // The variable is set after startScenario and before startSelectStage, because the
        // scenario block is evaluated when the stage builds the map.
        data.setVariableInt("pick", c.pick, true);
        rig.event().startSelectStage();
        EXPECT_EQ(rig.event().gameMode, 5);
        EXPECT_EQ(stageRectText(rig.event().viewBounds), stageRectText(plat::Rect{0, 0, 900, 600}));
        EXPECT_EQ(rig.view().pictureTiles().width, 900);
        std::string shown, flags;
        for (const char* name : {"s1", "s2", "s3"}) {
            const Spot* spot = rig.event().findSpotObject(name);
            ASSERT_NE(spot, nullptr) << name;
            if (spot->isShown())
                shown += (shown.empty() ? "" : " ") + std::string(name);
            if (spot->flag.isOnScreen())
                flags += (flags.empty() ? "" : " ") + std::string(name);
        }
        EXPECT_EQ(shown, "s1 s2 s3");
        EXPECT_EQ(flags, c.flags);
        ASSERT_FALSE(dialogWnd.queue.empty());
        // The selection stage queues this prompt as the first dialog before fading in.
        EXPECT_EQ(dialogWnd.queue.front().text, "プレイヤーの勢力を選択してください");
        EXPECT_EQ(rig.sheets(), "in");
    }
}

// The first visit reads world0.jpg, whose 1200 by 900 size becomes the bounds. world_bgm names the
// tracks, and each gets ".mid" appended; the playlist is sorted so the check does not depend on
// its order.
TEST(WorldStage, BackgroundFromTheVariableOrTheSettingAndKeptTilesReadNothing) {
    StagesTestRig rig;
    rig.put("image/world0.jpg", stagePng(1200, 900));
    rig.put("image/other.png", stagePng(700, 1000));
    rig.start("context {\n world_bgm = w1, w2\n}\n");
    GameEvent& e = rig.event();
    e.startWorldStage();
    EXPECT_EQ(e.gameMode, 1);
    EXPECT_EQ(stageRectText(e.viewBounds), stageRectText(plat::Rect{0, 0, 1200, 900}));
    EXPECT_EQ(rig.view().backgroundMode(), GameView::kWorldMap);
    std::vector<std::string> playlist = rig.manager().music.playlist();
    std::sort(playlist.begin(), playlist.end());
    EXPECT_EQ(gdtest::joined(playlist), "w1.mid, w2.mid");

    // The tiles stay from the first visit: a new background is not read.
    rig.manager().gameData.setVariableText("background", "other.png", true);
    rig.manager().endStage();
    e.startWorldStage();
    EXPECT_EQ(stageRectText(e.viewBounds), stageRectText(plat::Rect{0, 0, 1200, 900}));

    // Once the tiles are released, other.png is read: its 700-pixel width is raised to the
    // screen's 800 and its 1000-pixel height is kept.
    rig.view().releaseWorldTiles();
    rig.manager().endStage();
    e.startWorldStage();
    EXPECT_EQ(stageRectText(e.viewBounds), stageRectText(plat::Rect{0, 0, 800, 1000}));
    EXPECT_EQ(rig.view().worldTiles().width, 800);
}

// With no map, floor or background set, the stage keeps the screen's bounds, shows nothing and
// queues only a fade to stage 1, which is the world map stage's mode.
TEST(BattleStage, AnEmptyStageFadesToTheWorldMapAtOnce) {
    StagesTestRig rig;
    rig.start("");
    GameEvent& e = rig.event();
    e.startBattleStage();
    EXPECT_EQ(e.gameMode, 2);
    EXPECT_EQ(stageRectText(e.viewBounds), stageRectText(plat::Rect{0, 0, 800, 600}));
    EXPECT_EQ(rig.view().backgroundMode(), GameView::kNoBackground);
    EXPECT_EQ(rig.sheets(), "to 1");
}

// A picture smaller than the screen is raised to 800 by 600, and a larger one sets the bounds
// itself. The event's w and h override the picture: 1500 by 650 is kept as given, while 100000 is
// capped at 8192 and a height of 20 is raised to 600.
TEST(BattleStage, ASceneIsAtLeastTheScreenAndAtMostTheLargestPicture) {
    const struct {
        const char* items;
        int32_t pictureW, pictureH; // 0: no picture file
        plat::Rect bounds;
    } cases[] = {
        {"", 500, 400, {0, 0, 800, 600}},
        {"", 1000, 700, {0, 0, 1000, 700}},
        {" w = 1500\n h = 650\n", 1000, 700, {0, 0, 1500, 650}},
        {" w = 100000\n h = 20\n", 0, 0, {0, 0, 8192, 600}},
        {" w = 900\n h = 99999\n", 0, 0, {0, 0, 900, 8192}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        StagesTestRig rig;
        if (c.pictureW)
            rig.put("image/cave.png", stagePng(c.pictureW, c.pictureH));
        rig.start(std::string("event cave {\n bcg = cave.png\n") + c.items + "}\n");
        GameEvent& e = rig.event();
        e.battleBackground = "cave.png";
        e.battleBackgroundEvent = "cave";
        e.startBattleStage();
        EXPECT_EQ(stageRectText(e.viewBounds), stageRectText(c.bounds));
        EXPECT_EQ(stageRectText(e.battleBounds), stageRectText(c.bounds));
        EXPECT_FALSE(e.isBusy()) << "no battle script on a scene";
        EXPECT_EQ(rig.view().backgroundMode(), c.pictureW ? GameView::kPicture : GameView::kNoBackground);
        if (c.pictureW) {
            // The picture tiles follow the scene width but never exceed 4096 pixels. A 1500-pixel
            // scene shows 1500-pixel tiles, and an 8192-pixel one would show 4096.
            EXPECT_EQ(rig.view().pictureTiles().width, std::min(c.bounds.right, 4096));
        }
        EXPECT_EQ(rig.sheets(), "in");
    }
}

// Side records, side indexes and opponents as "power/side/opponent" for the Player, enemy1 and
// enemy2; "-" for none. A map battle brings the default script with it.
TEST(BattleStage, SidesFollowWhoCommandsAndWhatIsFought) {
    // In a map battle, the attacker's commander takes the attacking power at side 0 and the
    // defender's takes the defending power at side 1, each facing the other. A person not in the
    // fight gets no power, side 0 and no opponent. A dungeon floor swaps the two indexes, and a
    // scene changes nobody.
    enum Who { kNobody, kThePlayer, kEnemy1, kEnemy2 };
    const struct {
        const char* label;
        bool map, floor;
        Who attacker, defender;
        const char* sides;
    } cases[] = {
        {"the player attacks", true, false, kThePlayer, kEnemy1, "A/0/e1 D/1/P -/0/-"},
        {"the player defends", true, false, kEnemy1, kThePlayer, "D/1/e1 A/0/P -/0/-"},
        {"two computer sides", true, false, kEnemy1, kEnemy2, "-/0/- A/0/e2 D/1/e1"},
        {"a dungeon floor", false, true, kThePlayer, kEnemy1, "A/1/e1 D/0/P -/0/-"},
        {"a scene", false, false, kThePlayer, kEnemy1, "x/7/- x/7/- x/7/-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StagesTestRig rig;
        rig.put("image/scene.png", stagePng(10, 10));
        rig.start("");
        GameEvent& e = rig.event();
        PowerData attacking, defending, untouched;
        attacking.id = "A";
        defending.id = "D";
        untouched.id = "x";
        Person* people[4] = {nullptr, e.player, e.enemy1, e.enemy2};
        for (Person* p : {people[1], people[2], people[3]})
            p->setSide(&untouched, 7, nullptr);
        const DungeonFloorMap floor;
        e.battleMapName = c.map ? "field.map" : "";
        e.dungeonMap = c.floor ? &floor : nullptr;
        e.battleBackground = c.map || c.floor ? "" : "scene.png";
        e.attackerCommander = people[c.attacker];
        e.defenderCommander = people[c.defender];
        e.attackingPower = &attacking;
        e.defendingPower = &defending;
        e.startBattleStage();
        const auto nameOf = [&](const Person* p) -> std::string {
            // A null opponent is written as "-", and the other three persons are written by their
            // slot names.
            return !p ? "-" : p == e.player ? "P" : p == e.enemy1 ? "e1" : "e2";
        };
        std::string sides;
        for (const Person* p : {people[1], people[2], people[3]})
            sides += (sides.empty() ? "" : " ") + (p->sidePower ? p->sidePower->id : std::string("-")) + "/" +
                     std::to_string(p->sideIndex) + "/" + nameOf(p->opponent);
        EXPECT_EQ(sides, c.sides);
        EXPECT_EQ(e.isBusy(), c.map || c.floor) << "the default battle script";
        // floor is destroyed before the rig at the end of each pass, so the pointer is cleared
        // first; otherwise the rig's teardown would still hold the address of the destroyed map.
        e.dungeonMap = nullptr;
    }
}

} // namespace

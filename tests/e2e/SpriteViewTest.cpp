// Sprites, the battle floor and screen pictures drawn by the game's view, headless in this process,
// and scripted input reaching the game's mouse through the window's queue.
#include "battle/FieldData.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "e2e/RunGame.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/A_Chara.h"
#include "engine/ui/FrontView.h"
#include "engine/ui/S_Chara.h"
#include "gamedata/ContextSettings.h"
#include "platform/Gfx.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The test's screen size, used for the screen globals, the window, the view and the mouse alike,
// so before any scroll or zoom a scene pixel lands on the same screen pixel.
constexpr int32_t kSpriteViewW = 320;
constexpr int32_t kSpriteViewH = 240;
// Opaque black: what a pixel reads as where nothing was drawn, since each game is reset with no
// background.
constexpr uint32_t kBlack = 0xFF000000;

// A picture of the bundled atlases drawn in a chosen pass.
class AtlasSprite : public S_Chara {
  public:
    // Width and height come from the picture's rectangle in the atlas, so a rectangle of {64, 0,
    // 96, 32} gives a 32 by 32 sprite; `pass` picks the drawing pass and `key` orders sprites
    // within one.
    AtlasSprite(const std::string& name, int32_t x, int32_t y, int32_t pass = 0, int32_t key = 0)
        : S_Chara(nullptr, x, y, getImageRect(name).right - getImageRect(name).left,
                  getImageRect(name).bottom - getImageRect(name).top),
          picture_(getImageUV(name)), pass_(pass) {
        // Within pass 0 a lower key is drawn first, as stone (key 10) lies under snow (key 20) in
        // the draw-order test.
        depth = key;
    }
    // Hands out a pointer to its own picture_, so every test removes its sprites from the game
    // before they go out of scope.
    CharaImage getImage() const override { return {&picture_, nullptr}; }
    int32_t drawPass() const override { return pass_; }

  private:
    ImageUV picture_;
    int32_t pass_;
};

// Paints every pixel of a memory DC with one ARGB colour and turns the whole DC into a texture of
// the same size.
std::unique_ptr<TextureHolder> flatTexture(int32_t w, int32_t h, uint32_t argb) {
    MemoryDC dc;
    createMemoryDC(dc, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            dc.bitmap.setPixel(x, y, argb);
    return createTextureFromDC(Rect{0, 0, w, h}, dc, kNoneValue, true, true);
}

// An overlay sprite drawn from its own flat texture; in these tests a key of -1 puts it below
// every pass and the floor, a key of 0 above pass 3.
class OverlaySprite : public A_Chara {
  public:
    OverlaySprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, uint32_t argb)
        : A_Chara(x, y, nullptr, w, h, flatTexture(w, h, argb)) {
        depth = key;
    }
    // Texture only, no atlas picture: the view draws it from the overlay list, not from the atlas
    // passes.
    CharaImage getImage() const override { return {nullptr, texture()}; }
};

// An overlay sprite without a texture that draws a flat quad of its own.
class SelfDrawnSprite : public A_Chara {
  public:
    SelfDrawnSprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, uint32_t argb)
        : A_Chara(x, y, nullptr, w, h, nullptr), argb_(argb) {
        depth = key;
    }
    // Fills four vertices from firstFree onward in the shared buffer, in strip order top-left,
    // top-right, bottom-left, bottom-right, each moved half a pixel up and left, and draws them at
    // once without a texture.
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override {
        QuadVertex* v = buffer.data() + firstFree;
        const float l = left - 0.5f, t = top - 0.5f, r = right - 0.5f, b = bottom - 0.5f;
        v[0] = {l, t, 0, argb_, 0, 0};
        v[1] = {r, t, 0, argb_, 0, 0};
        v[2] = {l, b, 0, argb_, 0, 0};
        v[3] = {r, b, 0, argb_, 0, 0};
        plat::gfx::draw(plat::Primitive::TriangleStrip, v, 4, nullptr, plat::Filter::Point);
    }

  private:
    uint32_t argb_;
};

// A screen picture: a flat texture the size of its rectangle, not moved by scroll, zoom or shake;
// a higher layer is drawn over a lower one.
class SpriteViewPicture : public FrontView {
  public:
    SpriteViewPicture(const Rect& r, int32_t layer, uint32_t argb) {
        texture = flatTexture(r.right - r.left, r.bottom - r.top, argb);
        rect = r;
        this->layer = layer;
    }
};

class SpriteViewTest : public ::testing::Test {
  protected:
    // Saves every global the test changes so TearDown can put it back, then points the data root
    // at the bundled data and loads the main atlas ("") and the bloom atlas ("2"), both needed by
    // the sprites below.
    void SetUp() override {
        savedSession_ = plat::session();
        saved_ = {screenWidth, screenHeight};
        savedPaths_ = {dataRoot, scenarioFolderHost};
        screenWidth = kSpriteViewW;
        screenHeight = kSpriteViewH;
        dataRoot = MARCHLANDS_DATA_DIR;
        scenarioFolderHost = dataRoot + "/a_default";
        // The data root has just changed, so directory entries cached for the previous root are
        // dropped before any file is looked up.
        plat::forgetDirectoryCache();
        openWindow(savedSession_);
        loadImageAtlas("", {});
        loadImageAtlas("2", {});
        ASSERT_TRUE(mainAtlas && mainAtlas->texture);
        ASSERT_TRUE(bloomAtlas && bloomAtlas->texture);
    }
    void TearDown() override {
        // The game goes first because its mouse holds a pointer into the window's input; the
        // globals are then restored in the order they were saved.
        game_.reset();
        window_.reset();
        plat::stopVideo();
        releaseImageAtlases();
        plat::setSession(savedSession_);
        screenWidth = saved_[0];
        screenHeight = saved_[1];
        dataRoot = savedPaths_[0];
        scenarioFolderHost = savedPaths_[1];
        plat::forgetDirectoryCache();
        // The input test sets this flag while draining events; clearing it keeps it from reaching
        // the next test.
        windowActive = false;
        // World, view and projection are left at identity for the next test, whatever camera a
        // test set up.
        for (auto t :
             {plat::TransformKind::World, plat::TransformKind::View, plat::TransformKind::Projection})
            plat::gfx::setTransform(t, plat::identityMatrix());
    }
    // A headless window of the test's size with a game window set up on it.
    void openWindow(const plat::SessionOptions& base, const std::string& inputFile = "") {
        // Called again by the input test with a script file, so any game and window already open
        // are torn down first; an ASSERT here returns only from this helper, and the test then
        // goes on.
        game_.reset();
        window_.reset();
        plat::stopVideo();
        plat::SessionOptions s = base;
        s.headless = true;
        s.inputFile = inputFile;
        plat::setSession(s);
        std::string error;
        ASSERT_TRUE(plat::startVideo(error)) << error;
        window_ = plat::Window::create(kSpriteViewW, kSpriteViewH, false);
        ASSERT_TRUE(window_);
        // The view and the mouse get the test's size, and the mouse reads the window's input
        // queue.
        game_ = std::make_unique<GameWindow>();
        game_->setUp(&task_, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(kSpriteViewW, kSpriteViewH),
                     std::make_unique<NewGameMouse>(kSpriteViewW, kSpriteViewH, &window_->input()));
        // No background, so uncovered pixels read as kBlack.
        game_->resetForStage(GameView::kNoBackground);
    }
    // Draws one frame and reads back the screen as drawn; a failed read is reported but the test
    // goes on with an empty bitmap.
    plat::Bitmap frame() {
        game_->draw();
        plat::Bitmap b;
        EXPECT_TRUE(plat::gfx::readScreen(b));
        return b;
    }
    // The atlas texel of a picture as drawn, opaque or not.
    static uint32_t texel(const std::string& name, int32_t x, int32_t y, bool bloom = false) {
        const Rect r = getImageRect(name);
        return (bloom ? bloomAtlas : mainAtlas)->texture->shownTexel(r.left + x, r.top + y);
    }
    static std::set<uint32_t> texels(const std::string& name) {
        const Rect r = getImageRect(name);
        std::set<uint32_t> all;
        for (int32_t y = 0; y < r.bottom - r.top; ++y)
            for (int32_t x = 0; x < r.right - r.left; ++x)
                all.insert(texel(name, x, y));
        return all;
    }
    // Every opaque texel of the picture at screen (sx, sy), every clear one showing `under`.
    static void expectPicture(const plat::Bitmap& screen, const std::string& name, int32_t sx, int32_t sy,
                              uint32_t under) {
        const Rect r = getImageRect(name);
        int opaque = 0;
        for (int32_t y = 0; y < r.bottom - r.top; ++y)
            for (int32_t x = 0; x < r.right - r.left; ++x) {
                const uint32_t t = texel(name, x, y);
                if (t >> 24 == 0xFF) {
                    ++opaque;
                    ASSERT_EQ(screen.pixel(sx + x, sy + y), t) << name << " texel " << x << "," << y;
                } else if (t >> 24 == 0) {
                    ASSERT_EQ(screen.pixel(sx + x, sy + y), under) << name << " texel " << x << "," << y;
                }
            }
        EXPECT_GT(opaque, 0) << name;
    }

    GameTask task_;
    std::unique_ptr<plat::Window> window_;
    std::unique_ptr<GameWindow> game_;

  private:
    plat::SessionOptions savedSession_;
    // Holds screenWidth then screenHeight, in the order TearDown reads them back.
    std::vector<int32_t> saved_;
    // Holds dataRoot then scenarioFolderHost.
    std::vector<std::string> savedPaths_;
};

TEST_F(SpriteViewTest, SpritesAndScreenPicturesLandWhereTheyBelongInTheScreenshot) {
    AtlasSprite castle("castle", 140, 70);
    AtlasSprite soldier("soldier", 240, 120, 3);
    game_->addChara(&castle);
    game_->addChara(&soldier);
    // Sprites move with the scroll: the castle at 140, 70 ends up at 100, 50 on screen and the
    // soldier at 200, 100, while the screen pictures stay where their rectangles put them.
    game_->scrollTo(40, 20);
    SpriteViewPicture plain(Rect{10, 200, 30, 210}, 0, 0xFF3366CC);
    SpriteViewPicture tinted(Rect{250, 200, 270, 220}, 0, 0xFFFFFFFF);
    tinted.colour = 0xFF0000;
    // A white picture tinted red at half alpha over black reads as red near 128 with green and
    // blue at zero.
    tinted.alpha = 128;
    game_->addFrontView(&plain);
    game_->addFrontView(&tinted);

    e2e::TempDir dir;
    const std::string shot = dir.path() + "/frame.png";
    plat::SessionOptions withShot = plat::session();
    // The screenshot is keyed to the current frame number, so the endFrame just below writes this
    // frame to `shot`.
    withShot.screenshots.emplace(window_->frameNumber(), shot);
    plat::setSession(withShot);
    game_->draw();
    window_->endFrame();
    plat::Bitmap s;
    std::string error;
    ASSERT_TRUE(e2e::decodeFile(shot, s, error)) << error;
    ASSERT_EQ(s.width(), kSpriteViewW);

    expectPicture(s, "castle", 100, 50, kBlack);
    expectPicture(s, "soldier", 200, 100, kBlack);
    for (int32_t y = 198; y < 212; ++y)
        for (int32_t x = 8; x < 32; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 200 && y < 210;
            ASSERT_EQ(s.pixel(x, y), inside ? 0xFF3366CCu : kBlack) << x << "," << y;
        }
    const uint32_t half = s.pixel(260, 210);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(half & 0xFFFF, 0u);
    // Rectangle right edges are exclusive: x 270 lies just outside the tinted picture.
    EXPECT_EQ(s.pixel(270, 210), kBlack);

    // The game keeps pointers to these sprites, so they are taken out before they are destroyed.
    game_->removeChara(&castle, false);
    game_->removeChara(&soldier, false);
}

TEST_F(SpriteViewTest, DrawOrderFollowsPassesDepthKeysOverlaysAndLayers) {
    // Each item starts 4 pixels right of and below the one before; the pixel just inside its
    // top-left corner shows whatever is drawn last there.
    OverlaySprite back(0, 0, 32, 32, -1, 0xFF112233);
    AtlasSprite dirt("dirt", 4, 4, -3);
    AtlasSprite sand("sand", 8, 8, -1);
    AtlasSprite stone("stone", 12, 12, 0, 10);
    AtlasSprite snow("snow", 16, 16, 0, 20);
    AtlasSprite water("water", 20, 20, 0, 20);
    AtlasSprite grass("grass", 24, 24, 3);
    OverlaySprite front(28, 28, 32, 32, 0, 0xFF445566);
    SpriteViewPicture low(Rect{32, 32, 64, 64}, 0, 0xFF778899);
    SpriteViewPicture highFirst(Rect{40, 40, 72, 72}, 1, 0xFFAABBCC);
    SpriteViewPicture highSecond(Rect{36, 36, 68, 68}, 1, 0xFFDDEEFF);
    // Added out of their drawing order: keys, passes and layers decide.
    for (Chara* c : std::initializer_list<Chara*>{&grass, &front, &snow, &water, &stone, &sand, &dirt, &back})
        game_->addChara(c);
    game_->addFrontView(&highFirst);
    game_->addFrontView(&low);
    game_->addFrontView(&highSecond);
    // Raising highFirst puts it over highSecond in layer 1, though it was added first: 41, 41 lies
    // in both and shows highFirst.
    game_->raiseFrontView(&highFirst);

    // The expected order traced below: back overlay, pass -3, pass -1, pass 0 by key, pass 3,
    // front overlay, layer 0 picture, then layer 1 with the raised picture last.
    const plat::Bitmap s = frame();
    const struct {
        int32_t x, y;
        uint32_t colour;
    } shown[] = {
        {1, 1, 0xFF112233},
        {5, 5, texel("dirt", 1, 1)},
        {9, 9, texel("sand", 1, 1)},
        {13, 13, texel("stone", 1, 1)},
        {17, 17, texel("snow", 1, 1)},
        {21, 21, texel("water", 1, 1)},
        {25, 25, texel("grass", 1, 1)},
        {29, 29, 0xFF445566},
        {33, 33, 0xFF778899},
        {37, 37, 0xFFDDEEFF},
        {41, 41, 0xFFAABBCC},
    };
    for (const auto& p : shown)
        EXPECT_EQ(s.pixel(p.x, p.y), p.colour) << p.x;

    for (Chara* c : std::initializer_list<Chara*>{&grass, &front, &snow, &water, &stone, &sand, &dirt, &back})
        game_->removeChara(c, false);
}

TEST_F(SpriteViewTest, BloomPassesLieBetweenPassZeroAndPassThree) {
    AtlasSprite ground("stone", 100, 100, 0);
    AtlasSprite glow("ice", 100, 100, 1);
    AtlasSprite top("grass", 120, 100, 3);
    game_->addChara(&top);
    game_->addChara(&glow);
    game_->addChara(&ground);
    const plat::Bitmap s = frame();
    // The glow's core, linearly filtered from the bloom atlas.
    const uint32_t core = texel("ice", 14, 14, true);
    // The glow comes from the bloom atlas with linear filtering, so each channel is only required
    // to be within 24 of the texel, not equal to it.
    const uint32_t centre = s.pixel(114, 114);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((centre >> shift) & 0xFF), static_cast<int>((core >> shift) & 0xFF), 24)
            << shift;
    EXPECT_EQ(s.pixel(101, 101), texel("stone", 1, 1));
    // Grass in pass 3 covers the glow's right part: pass 1 lies under pass 3.
    EXPECT_EQ(s.pixel(121, 114), texel("grass", 1, 14));
    for (Chara* c : std::initializer_list<Chara*>{&ground, &glow, &top})
        game_->removeChara(c, false);
}

TEST_F(SpriteViewTest, SelfDrawnOverlaySpritesLieUnderTexturedOnesOfTheirList) {
    // Key 100 against the textured sprite's 0, yet 25, 25, where both overlap, shows the textured
    // one: self-drawn sprites come first within their overlay list whatever their keys.
    SelfDrawnSprite self(10, 10, 20, 20, 100, 0xFF00FF00);
    OverlaySprite textured(20, 20, 20, 20, 0, 0xFF0000FF);
    game_->addChara(&self);
    game_->addChara(&textured);
    const plat::Bitmap s = frame();
    EXPECT_EQ(s.pixel(12, 12), 0xFF00FF00u);
    EXPECT_EQ(s.pixel(25, 25), 0xFF0000FFu);
    game_->removeChara(&self, false);
    game_->removeChara(&textured, false);
}

class Floor {
  public:
    // Columns x rows of grass with water at one cell and a depth-sorted stone cell at another,
    // loaded flat from map bytes.
    Floor(int32_t columns, int32_t rows, Point water, Point stone) {
        // Map bytes start with the column and row counts as one byte each, then each cell reads 0,
        // the field name's characters and 0xFF.
        std::vector<uint8_t> bytes{static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const std::string name = c == water.x && r == water.y   ? "water"
                                         : c == stone.x && r == stone.y ? "stone"
                                                                        : "grass";
                // Each field used gets a definition whose image is the atlas picture of the same
                // name.
                stage.fieldDefs[name].image = name;
                bytes.push_back(0);
                bytes.insert(bytes.end(), name.begin(), name.end());
                bytes.push_back(0xFF);
            }
        // The global view setting is switched off only for the load, so the map is laid out flat,
        // then restored for everything else.
        const bool quarter = quotaView;
        quotaView = false;
        stage.loadMap(nullptr, nullptr, bytes, "floor");
        quotaView = quarter;
        // Only the stone cell is drawn late, sorted by depth among the pass-0 sprites instead of
        // with the rest of the floor.
        stage.cell(stone.x, stone.y).drawLate = true;
    }
    NewGameStage stage;
};

TEST_F(SpriteViewTest, TheBattleFloorLiesOverTheBackOverlaysAndUnderThePasses) {
    // With 32-pixel cells the water cell (2, 1) spans 64..96 by 32..64 and the stone cell (4, 3)
    // spans 128..160 by 96..128.
    Floor floor(10, 8, {2, 1}, {4, 3});
    game_->resetForStage(GameView::kBattleFloor, &floor.stage);
    OverlaySprite hidden(0, 0, 20, 20, -1, 0xFFFF0000);
    AtlasSprite below("snow", 132, 100, 0, 96); // the stone cell's key is 97
    AtlasSprite above("dirt", 150, 110, 0, 200);
    AtlasSprite onFloor("sand", 200, 150, -3);
    for (Chara* c : std::initializer_list<Chara*>{&hidden, &below, &above, &onFloor})
        game_->addChara(c);

    const std::set<uint32_t> grass = texels("grass"), water = texels("water");
    auto expectCell = [&](const plat::Bitmap& s, int32_t left, int32_t top,
                          const std::set<uint32_t>& inside) {
        for (int32_t y = top; y < top + 32; ++y)
            for (int32_t x = left; x < left + 32; ++x)
                ASSERT_TRUE(inside.count(s.pixel(x, y))) << x << "," << y;
        ASSERT_TRUE(grass.count(s.pixel(left - 1, top + 5)));
        ASSERT_TRUE(grass.count(s.pixel(left + 32, top + 5)));
    };
    plat::Bitmap s = frame();
    expectCell(s, 64, 32, water);
    // The red overlay with key -1 at 0, 0 is fully covered by the floor.
    EXPECT_TRUE(grass.count(s.pixel(5, 5)));               // the back overlay is under the floor
    // Snow at 132 with key 96 runs past the stone cell's right edge at 160, so 161 still shows
    // snow while 145 shows stone.
    EXPECT_EQ(s.pixel(161, 101), texel("snow", 29, 1));    // outside the stone cell
    EXPECT_TRUE(texels("stone").count(s.pixel(145, 105))); // the stone cell over the lower key
    EXPECT_EQ(s.pixel(151, 111), texel("dirt", 1, 1));
    EXPECT_EQ(s.pixel(201, 151), texel("sand", 1, 1));

    // The floor is built again for a new camera position.
    game_->scrollTo(16, 8);
    // Scrolling by 16, 8 moves the water cell from 64, 32 to 48, 24.
    s = frame();
    expectCell(s, 48, 24, water);
    game_->scrollTo(-50, -50);
    // At -50, -50 the floor starts at screen 50, 50: left of and above it nothing is drawn.
    s = frame();
    EXPECT_EQ(s.pixel(10, 10), kBlack);
    EXPECT_TRUE(grass.count(s.pixel(60, 60)));

    for (Chara* c : std::initializer_list<Chara*>{&hidden, &below, &above, &onFloor})
        game_->removeChara(c, false);
}

// The left edge of the first non-black run on the row, or -1.
int32_t leftEdge(const plat::Bitmap& s, int32_t row) {
    for (int32_t x = 0; x < s.width(); ++x)
        if (s.pixel(x, row) != kBlack)
            return x;
    return -1;
}

// Returns one past the last non-black pixel, so rightEdge minus leftEdge is the width of the drawn
// run.
int32_t rightEdge(const plat::Bitmap& s, int32_t row) {
    for (int32_t x = s.width() - 1; x >= 0; --x)
        if (s.pixel(x, row) != kBlack)
            return x + 1;
    return -1;
}

TEST_F(SpriteViewTest, ZoomingOutShowsMoreGroundAroundTheSameCentre) {
    AtlasSprite snow("snow", 144, 104);
    game_->addChara(&snow);
    // The 32-pixel snow sprite at 144 sits centred on the 320-wide view, at 160.
    EXPECT_EQ(leftEdge(frame(), 120), 144);
    game_->view()->setCameraDistance(-4.0f);
    const plat::Bitmap s = frame();
    const int32_t width = rightEdge(s, 120) - leftEdge(s, 120);
    // Width scales by cameraBaseDistance over the new distance, and the centre of the run stays at
    // 160.
    EXPECT_NEAR(width, 32 * cameraBaseDistance / -4.0f, 1.5);
    EXPECT_NEAR((rightEdge(s, 120) + leftEdge(s, 120)) / 2.0, 160, 1.0);
    game_->removeChara(&snow, false);
}

TEST_F(SpriteViewTest, ShakeSwaysTheSceneButNotTheScreenPictures) {
    AtlasSprite snow("snow", 144, 104);
    SpriteViewPicture fixed(Rect{0, 0, 10, 10}, 0, 0xFFFFFFFF);
    game_->addChara(&snow);
    game_->addFrontView(&fixed);
    game_->view()->shake(12, 8);
    std::vector<int> sides;
    for (int i = 0; i < 13; ++i) {
        const plat::Bitmap s = frame();
        // The screen picture at 0, 0 stays white on every frame while the scene sways under it.
        EXPECT_EQ(s.pixel(0, 0), 0xFFFFFFFFu);
        const int32_t offset = leftEdge(s, 120) - 144;
        sides.push_back(offset < 0 ? -1 : offset > 0 ? 1 : 0);
        if (offset != 0) {
            EXPECT_GE(std::abs(offset), 5); // 8 x sin(45 degrees), rounded toward zero
        }
    }
    // The sway flips where the count reaches 10, 5 and 0, and stops after 12 frames.
    EXPECT_EQ(sides, (std::vector<int>{-1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, 1, 0}));

    // Shaking again while a shake runs keeps its direction.
    game_->view()->shake(12, 8);
    // These five frames plus the one drawn for `before` make six since the shake; 6 % 5 = 1, so a
    // new shake leaves 12 + 1 = 13 frames.
    for (int i = 0; i < 5; ++i)
        frame();
    const int32_t before = leftEdge(frame(), 120) - 144;
    game_->view()->shake(12, 8);
    EXPECT_EQ(game_->view()->shakeFramesLeft(), 12 + 6 % 5);
    const int32_t after = leftEdge(frame(), 120) - 144;
    EXPECT_EQ(before > 0, after > 0);
    game_->removeChara(&snow, false);
}

TEST_F(SpriteViewTest, ScriptedInputReachesTheMouseThroughTheWindowQueue) {
    e2e::TempDir dir;
    // Twenty moves in frame 1 exceed sixteen events, so the queue must keep them all for the later
    // click to land at 100, 50.
    std::string script = "# more than sixteen events in one frame\n";
    for (int i = 0; i < 20; ++i)
        script += "1 move " + std::to_string(i) + " " + std::to_string(i) + "\n";
    script += "1 click left 100 50\n1 wheel 2\n1 keydown Z\n1 keydown Space\n"
              "2 keyup Z\n2 keyup Space\n3 dblclick 30 40\n4 keydown Escape\n";
    const std::string file = dir.write("input.txt", script);
    openWindow(plat::session(), file);
    window_->setInputBuffered(true);
    NewGameMouse& mouse = static_cast<NewGameMouse&>(*game_->mouse());

    // Drains the window's events, marking the window active on Activate as the game's own loop
    // would, then lets the mouse read its input.
    auto nextFrame = [&] {
        plat::Event e;
        while (window_->pollEvent(e))
            if (e.type == plat::EventType::Activate)
                windowActive = true;
        game_->mouse()->poll();
    };
    nextFrame();
    EXPECT_TRUE(windowActive);
    EXPECT_FALSE(mouse.isLeftDown());
    // Events written for script frame n are read only after n endFrame calls: the first poll sees
    // none.
    window_->endFrame();

    nextFrame();
    EXPECT_EQ(mouse.getPosition(), std::make_pair(100, 50));
    EXPECT_TRUE(mouse.isLeftDown());
    // Two wheel notches read back as 240, 120 each.
    EXPECT_EQ(mouse.takeWheel(), 240);
    EXPECT_TRUE(mouse.consumeZ());
    EXPECT_TRUE(mouse.isSpaceDown());
    window_->endFrame();

    nextFrame();
    EXPECT_FALSE(mouse.isLeftDown());
    EXPECT_FALSE(mouse.consumeZ());
    EXPECT_FALSE(mouse.isSpaceDown());
    window_->endFrame();

    nextFrame();
    EXPECT_EQ(mouse.getPosition(), std::make_pair(30, 40));
    EXPECT_TRUE(mouse.isLeftDoubleClick());
    EXPECT_FALSE(mouse.isEscapeDown());
    window_->endFrame();

    nextFrame();
    EXPECT_TRUE(mouse.isEscapeDown());
    // The double click shows only for the frame that brought it.
    EXPECT_FALSE(mouse.isLeftDoubleClick());
}

} // namespace

// Window layout per frame style, skin settings, opening and closing with the player's and the
// view's lists, the mouse result codes, and scrolling.
#include "engine/ui/FrameWndFixture.h"

#include "flow/GameManager.h"
#include "engine/ImageManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "platform/Raster.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

namespace {

using wndtest::box;
using wndtest::TestWnd;
using wndtest::WndFixture;

// One window's layout request; each field goes into the layout call below in its own slot, and
// closeBox decides whether the frame reserves room for a close box.
struct Shape {
    int32_t style, clientWidth, header, visible, contentHeight;
    bool closeBox;
};

// Lays windows out against the fixture's game and player, so every window built here lands in the
// same open lists and views that the later checks read.
class FrameWndTest : public WndFixture {
  protected:
    // Laid out, attached and moved to (left, top).
    void build(TestWnd<FrameWnd>& w, const Shape& s, int32_t left = 0, int32_t top = 0,
               bool movable = false) {
        w.name = "frame_test";
        w.frameStyle = s.style;
        w.hasCloseBox = s.closeBox;
        w.movable = movable;
        // The client width is passed twice, and the content height comes before the visible
        // height; the resize calls below take their sizes in a different order.
        w.layout(s.clientWidth, s.clientWidth, s.contentHeight, s.visible, s.header, true);
        // Attaching puts the window's rect at the origin, so the move to (left, top) has to come
        // after it.
        w.attach(&game, &player);
        // Only the position changes: the width and height stay those of windowRect. For example,
        // (50, 40) with a 254 x 160 window gives (50, 40)-(304, 200).
        w.rect = Rect{left, top, left + w.windowRect.right, top + w.windowRect.bottom};
    }
};

// Style 1 puts a 16 pixel margin round the client area, with 24 on the right and bottom: 16 + 200
// + 24 = 240 wide and 16 + (20 + 100) + 24 = 160 high. Its skin ends 8 short of each far edge.
// Style 2 has a 16 margin all round and a skin as big as the window. Style 3 has a 40 margin, and
// style 0 has none.
TEST_F(FrameWndTest, LayoutGivesEachStyleItsRectangles) {
    const struct {
        Shape shape;
        Rect window, client, contentView, skin, closeBox;
        bool scroll;
    } cases[] = {
        // Style 1 without a scroll bar: 240 x 160 with the client area at (16, 16).
        {{1, 200, 20, 100, 100, false},
         {0, 0, 240, 160},
         {16, 16, 216, 136},
         {16, 36, 216, 136},
         {0, 0, 232, 152},
         {},
         false},
        // The same with a content height of 300: a scroll bar makes it 14 wider.
        {{1, 200, 20, 100, 300, true},
         {0, 0, 254, 160},
         {16, 16, 216, 136},
         {16, 36, 216, 136},
         {0, 0, 246, 152},
         {216, 16, 230, 30},
         true},
        {{0, 100, 0, 50, 50, true},
         {0, 0, 100, 50},
         {0, 0, 100, 50},
         {0, 0, 100, 50},
         {0, 0, 100, 50},
         {86, 0, 100, 14},
         false},
        {{0, 100, 0, 50, 200, false},
         {0, 0, 114, 50},
         {0, 0, 100, 50},
         {0, 0, 100, 50},
         {0, 0, 114, 50},
         {},
         true},
        {{2, 100, 10, 60, 60, true},
         {0, 0, 132, 102},
         {16, 16, 116, 86},
         {16, 26, 116, 86},
         {0, 0, 132, 102},
         {110, 8, 124, 22},
         false},
        {{2, 100, 10, 60, 120, true},
         {0, 0, 146, 102},
         {16, 16, 116, 86},
         {16, 26, 116, 86},
         {0, 0, 146, 102},
         {116, 16, 130, 30},
         true},
        {{3, 100, 0, 100, 100, true},
         {0, 0, 180, 180},
         {40, 40, 140, 140},
         {40, 40, 140, 140},
         {0, 0, 180, 180},
         {126, 40, 140, 54},
         false},
    };
    // Each case builds a fresh window, so nothing carries over from one style to the next.
    for (const auto& c : cases) {
        TestWnd<FrameWnd> w;
        build(w, c.shape);
        SCOPED_TRACE(testing::Message() << "style " << c.shape.style << " content " << c.shape.contentHeight);
        EXPECT_EQ(box(w.windowRect), box(c.window));
        EXPECT_EQ(box(w.clientRect), box(c.client));
        EXPECT_EQ(box(w.contentViewRect), box(c.contentView));
        EXPECT_EQ(box(w.skinRect), box(c.skin));
        EXPECT_EQ(box(w.closeBoxRect), box(c.closeBox));
        EXPECT_EQ(w.hasScrollBar, c.scroll);
        EXPECT_EQ(box(w.rect), box(c.window));
        EXPECT_EQ(w.windowPicture().width(), c.window.right);
        EXPECT_EQ(w.windowPicture().height(), c.window.bottom);
        // The content picture is never shorter than the visible area. With content 50 and visible
        // 50 it is 50; with content 300 and visible 100 it is 300.
        EXPECT_EQ(w.contentDC.height(), std::max(c.shape.contentHeight, c.shape.visible));
        ASSERT_TRUE(w.texture && w.texture->texture);
        // The texture may be wider than the window, and uScale is the part of its width in use. A
        // 240 wide window on a wider texture gives 240 divided by that width.
        EXPECT_FLOAT_EQ(w.texture->uScale, float(c.window.right) / float(w.texture->textureWidth));
    }
}

// The scroll bar is a 14 wide column right of the client area, with the up arrow on top, then the
// track, then the down arrow at the bottom. The thumb's height is the track's height scaled by
// visible over content, and it starts at the top of the track.
TEST_F(FrameWndTest, ScrollBarRectanglesFollowTheMarginAndTheCloseBox) {
    const struct {
        Shape shape;
        Rect up, down, track, thumb;
    } cases[] = {
        // Thumb: track height x visible / content = 72 x 100 / 300.
        {{1, 200, 20, 100, 300, true},
         {216, 36, 230, 50},
         {216, 122, 230, 136},
         {216, 50, 230, 122},
         {216, 50, 230, 74}},
        // Without a close box the up arrow starts 14 down.
        {{0, 100, 0, 50, 200, false},
         {100, 14, 114, 28},
         {100, 36, 114, 50},
         {100, 28, 114, 36},
         {100, 28, 114, 30}},
        {{2, 100, 10, 60, 120, true},
         {116, 30, 130, 44},
         {116, 72, 130, 86},
         {116, 44, 130, 72},
         {116, 44, 130, 58}},
    };
    // Style 0 without a close box: up arrow 14..28, down arrow 36..50, leaving a track of 8, so
    // the thumb is 8 x 50 / 200 = 2. Style 2: track 44..72 = 28, and the thumb is 28 x 60 / 120 =
    // 14.
    for (const auto& c : cases) {
        TestWnd<FrameWnd> w;
        build(w, c.shape);
        SCOPED_TRACE(testing::Message() << "style " << c.shape.style);
        EXPECT_EQ(box(w.upArrowRect), box(c.up));
        EXPECT_EQ(box(w.downArrowRect), box(c.down));
        EXPECT_EQ(box(w.trackRect), box(c.track));
        EXPECT_EQ(box(w.thumbRect), box(c.thumb));
    }
}

// The script's context block gives frame skin, button skin and alpha per window, and the test
// expects each entry to reach the window whose name matches it without the leading underscore. The
// assert expects a null return from the parse.
TEST_F(FrameWndTest, ContextListSetsTheSkinsAndTheAlpha) {
    static const ScriptFile file{"skins.dat", "skins.dat"};
    ASSERT_EQ(gameManager.gameData.scripts.parser().parseScriptText(
                  "context\n{\n\t_skin_a = 25, 3, 200\n\t_skin_b = 4, 30, 999\n\t_skin_c = 2\n}\n", file),
              nullptr);
    // Expected results: the 25 for frame and the 30 for button both come out as kNoneValue, alpha
    // 999 comes out as 255, and any value a line does not give is left as the window had it.
    const struct {
        const char* name;
        int32_t frame, button, alpha;
    } cases[] = {
        {"skin_a", kNoneValue, 3, 200},
        {"skin_b", 4, kNoneValue, 255},
        {"skin_c", 2, 7, 90}, // missing values keep the window's own
        {"skin_none", 5, 7, 90},
    };
    for (const auto& c : cases) {
        FrameWnd w;
        w.name = c.name;
        w.frameSkin = 5;
        w.buttonSkin = 7;
        w.skinAlpha = w.configuredSkinAlpha = 90;
        // The skin settings are read during layout, which is why no attach or open is needed
        // before the checks.
        w.layout(50, 50, 50, 50, 0, true);
        EXPECT_EQ(w.frameSkin, c.frame) << c.name;
        EXPECT_EQ(w.buttonSkin, c.button) << c.name;
        EXPECT_EQ(w.skinAlpha, c.alpha) << c.name;
        // Both alpha fields end up equal, because the configured value is rewritten along with the
        // one in use.
        EXPECT_EQ(w.configuredSkinAlpha, c.alpha) << c.name;
    }
}

// Style 1 with a 232 x 152 skin in a 240 x 160 window: (236, 156) lies in the 8 pixel shadow and
// is black, while (4, 156) is below the skin but left of the shadow, so it keeps the key.
TEST_F(FrameWndTest, StyleOneDrawsAShadowAndUploadsTheKeyAsSkin) {
    TestWnd<FrameWnd> w;
    build(w, {1, 200, 20, 100, 100, false});
    w.skinAlpha = 128;
    w.open(nullptr);
    EXPECT_EQ(w.windowPicture().bitmap.pixel(20, 20), kWindowKey);
    EXPECT_EQ(w.windowPicture().bitmap.pixel(236, 156), 0u);
    EXPECT_EQ(w.windowPicture().bitmap.pixel(4, 156), kWindowKey);
    // The texture turns what the picture holds into what is shown: black shadow becomes a fixed
    // translucent black, and key pixels show the black skin at skinAlpha, here 128 = 0x80.
    const plat::Texture& t = *w.texture->texture;
    // The shadow lies outside the skin: translucent black; the key shows the (black) skin at its alpha.
    EXPECT_EQ(t.shownTexel(236, 156), 0x60000000u);
    EXPECT_EQ(t.shownTexel(20, 20), 0x80000000u);
}

// The frame drawn at every layout and resize: the key, with the shadow offset by 8 pixels where
// the skin leaves it uncovered; the skin picture black, whatever was drawn on it before.
TEST_F(FrameWndTest, ShadowFrameAndSkinPictureAtEveryRelayout) {
    // Sizes repeat on purpose: a resize to the same size must still redraw over the stain. The 1 x
    // 1 case checks the smallest layout.
    const struct {
        int32_t clientWidth, visible;
    } sizes[] = {{200, 100}, {200, 100}, {1, 1}, {330, 60}, {330, 60}};
    TestWnd<FrameWnd> w;
    build(w, {1, 200, 20, 100, 100, false});
    // Both pictures are stained before each resize, so any pixel that the relayout does not redraw
    // is caught.
    for (const auto& size : sizes) {
        MemoryDC& picture = w.windowPicture();
        plat::fillRect(picture.bitmap, Rect{0, 0, picture.width(), picture.height()}, 0x123456);
        plat::fillRect(w.skinDC.bitmap, Rect{0, 0, w.skinDC.width(), w.skinDC.height()}, 0x654321);
        w.resize(size.clientWidth, size.clientWidth, size.visible, size.visible);
        const int32_t ww = w.windowRect.right, wh = w.windowRect.bottom;
        plat::Bitmap expected(ww, wh);
        plat::fillRect(expected, w.windowRect, kWindowKey);
        // The expected picture is built in three layers: key over the window, black from (8, 8) to
        // the far corner, and then key over the skin rect. The shadow is left only where the skin
        // does not cover it.
        plat::fillRect(expected, Rect{8, 8, ww, wh}, 0);
        plat::fillRect(expected, w.skinRect, kWindowKey);
        ASSERT_EQ(w.windowPicture().width(), ww);
        ASSERT_EQ(w.windowPicture().height(), wh);
        ASSERT_EQ(w.skinDC.width(), w.skinRect.right);
        ASSERT_EQ(w.skinDC.height(), w.skinRect.bottom);
        int32_t wrong = 0, stained = 0;
        for (int32_t y = 0; y < wh; ++y)
            for (int32_t x = 0; x < ww; ++x)
                wrong += w.windowPicture().bitmap.pixel(x, y) != expected.pixel(x, y);
        for (int32_t y = 0; y < w.skinDC.height(); ++y)
            for (int32_t x = 0; x < w.skinDC.width(); ++x)
                stained += w.skinDC.bitmap.pixel(x, y) != 0;
        EXPECT_EQ(wrong, 0) << size.clientWidth << " x " << size.visible;
        EXPECT_EQ(stained, 0) << size.clientWidth << " x " << size.visible;
    }
}

// The skin picture is drawn from the skin the window was laid out with, but only once something
// shows it (the window opening, or a button on the frame skin): windows never shown never fill it.
TEST_F(FrameWndTest, SkinPictureIsDrawnWhenFirstShownFromTheSkinOfTheLayout) {
    // Slot 18 gets a 4 x 4 picture of one colour and style 0, so the drawn skin can be checked by
    // counting pixels of that colour.
    MemoryDC& skin = windowSkins[18];
    createMemoryDC(skin, 4, 4);
    plat::fillRect(skin.bitmap, Rect{0, 0, 4, 4}, 0x336699);
    windowSkinStyles[18] = 0;
    const auto countSkinPixels = [](const FrameWnd& w, uint32_t value) {
        int32_t n = 0;
        for (int32_t y = 0; y < w.skinDC.height(); ++y)
            for (int32_t x = 0; x < w.skinDC.width(); ++x)
                n += w.skinDC.bitmap.pixel(x, y) == value;
        return n;
    };
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "button" : "open");
        TestWnd<FrameWnd> w;
        w.frameSkin = 18;
        build(w, {1, 200, 20, 100, 100, false});
        // Right after layout the skin picture is all black, even though frameSkin points at the
        // coloured slot: nothing has shown the window yet.
        const int32_t all = w.skinDC.width() * w.skinDC.height();
        EXPECT_EQ(countSkinPixels(w, 0), all);
        // Another skin chosen without a new layout does not change what the layout drew.
        w.frameSkin = 17;
        // Either way of showing the window must fill the skin picture from slot 18, the skin at
        // layout time, even though frameSkin now names 17.
        if (byButton) {
            w.drawButton(Rect{20, 20, 60, 40}, w.windowText, "");
            EXPECT_EQ(w.windowPicture().bitmap.pixel(30, 30), 0x336699u);
        } else {
            w.open(nullptr);
            EXPECT_EQ(w.texture->texture->shownTexel(30, 30), 0xFF336699u);
        }
        EXPECT_EQ(countSkinPixels(w, 0x336699), all);
    }
    // Frees the picture placed in the shared slot 18.
    releaseMemoryDC(skin);
}

// A closed window's frame waits, however often its content is presented, until the window opens
// or something draws on its window picture; what then shows is the frame under the content.
TEST_F(FrameWndTest, TheFrameWaitsUntilTheWindowPictureIsWanted) {
    // Each round builds its own window and closes it at the end.
    for (const bool byOpening : {true, false}) {
        SCOPED_TRACE(byOpening ? "open" : "drawn on");
        TestWnd<FrameWnd> w;
        build(w, {1, 200, 20, 100, 100, true});
        plat::fillRect(w.contentDC.bitmap, Rect{0, 0, 200, 100}, 0x00FF00);
        // Presenting a closed window, with either flag, leaves the frame undrawn.
        w.present(false);
        w.present(true);
        EXPECT_TRUE(w.frameWaiting());
        if (byOpening) {
            w.open(nullptr);
            EXPECT_FALSE(w.frameWaiting());
            // Opening presents the content over the frame, so the green reaches the texture inside
            // the content view.
            EXPECT_EQ(w.texture->texture->shownTexel(w.contentViewRect.left + 5, w.contentViewRect.top + 5),
                      0xFF00FF00u);
        } else {
            w.drawButton(Rect{20, 20, 60, 40}, w.windowText, "");
            EXPECT_FALSE(w.frameWaiting());
        }
        const plat::Bitmap& picture = w.windowPicture().bitmap;
        EXPECT_EQ(picture.pixel(4, 4), kWindowKey);
        // Just inside the window's bottom right corner lies in the shadow of the style 1 frame.
        EXPECT_EQ(picture.pixel(w.windowRect.right - 2, w.windowRect.bottom - 2), 0u); // the shadow
        // Only the opening round put the content into the picture; drawing a button draws just the
        // frame, so the content area shows the key.
        EXPECT_EQ(picture.pixel(w.contentViewRect.left + 5, w.contentViewRect.top + 5),
                  byOpening ? 0x00FF00u : kWindowKey);
        // A new layout draws its frame anew, again only when wanted.
        w.resize(150, 150, 80, 80);
        EXPECT_TRUE(w.frameWaiting());
        w.close(false);
    }
}

// Slot 19 is 2 x 2, so when it is stretched over the 80 x 20 button, its key pixel covers the
// bottom right quarter.
TEST_F(FrameWndTest, ButtonsShowTheButtonSkinOrTheFrameSkinUnderARaisedEdge) {
    // A 2 x 2 button skin: red, with one key pixel that lets the picture below show.
    MemoryDC& skin = windowSkins[19];
    createMemoryDC(skin, 2, 2);
    plat::fillRect(skin.bitmap, Rect{0, 0, 2, 2}, 0xFF0000);
    skin.bitmap.setPixel(1, 1, kWindowKey);
    const auto font = plat::Font::create(12, 400);
    const Rect button{10, 10, 90, 30};
    const struct {
        int32_t buttonSkin;
        uint32_t inside, keyQuarter;
    } cases[] = {
        {19, 0xFF0000, 0x123456},         // stretched; the key quarter keeps what was there
        {kNoneValue, 0x123456, 0x123456}, // no skins at all: the picture as it was
    };
    for (const auto& c : cases) {
        TestWnd<FrameWnd> w;
        build(w, {0, 100, 0, 40, 40, false});
        w.buttonSkin = c.buttonSkin;
        // The picture is filled with a marker colour, so any pixel the button leaves alone still
        // shows that colour.
        plat::fillRect(w.windowPicture().bitmap, w.windowRect, 0x123456);
        w.windowText.font = font.get();
        w.drawButton(button, w.windowText, "OK");
        EXPECT_EQ(w.windowPicture().bitmap.pixel(20, 14), c.inside);
        EXPECT_EQ(w.windowPicture().bitmap.pixel(80, 26), c.keyQuarter);
        // The button's own corner never shows the fill colour, whichever case runs.
        EXPECT_NE(w.windowPicture().bitmap.pixel(10, 10), c.inside); // the edge
        // A font that fails to load only skips the caption check; the skin checks above still run.
        if (!font)
            continue;
        int white = 0;
        for (int32_t x = 11; x < 89; ++x)
            for (int32_t y = 11; y < 29; ++y)
                white += w.windowPicture().bitmap.pixel(x, y) == 0xFFFFFF;
        EXPECT_GT(white, 10); // the caption, in the window picture's white
    }
    releaseMemoryDC(skin);
}

// The player's list holds the newest window first: opening a and then b gives {b, a}.
TEST_F(FrameWndTest, OpeningAndClosingKeepThePlayersAndTheViewsLists) {
    TestWnd<FrameWnd> a, b;
    build(a, {0, 50, 0, 50, 50, true});
    build(b, {0, 50, 0, 50, 50, true});
    a.open(nullptr);
    b.open(nullptr);
    EXPECT_TRUE(a.isOpen(true));
    EXPECT_EQ(player.openWindows, (std::vector<FrameWnd*>{&b, &a}));
    const int32_t order = a.order;
    // A second open of a window that is already open keeps its order and adds no second entry.
    a.open(nullptr); // already open: no second entry, no re-present
    EXPECT_EQ(a.order, order);
    EXPECT_EQ(listed(&a), 1);
    // Bringing a window to the front moves it to the head of the player's list and to the end of
    // the view's front views.
    a.bringToFront();
    EXPECT_EQ(player.openWindows, (std::vector<FrameWnd*>{&a, &b}));
    EXPECT_EQ(game.view()->frontViews().back(), &a);

    // Hiding takes the window out of the view but keeps it listed. A close while it is hidden
    // returns 0 and changes nothing, and restore puts it back in view.
    a.hide();
    EXPECT_TRUE(a.hidden);
    EXPECT_FALSE(a.isOpen(false));
    EXPECT_FALSE(inView(&a));
    EXPECT_EQ(listed(&a), 1); // a hidden window stays listed
    EXPECT_EQ(a.close(false), 0);
    EXPECT_EQ(listed(&a), 1);
    a.restore();
    EXPECT_TRUE(a.isOpen(false));
    EXPECT_TRUE(inView(&a));
    EXPECT_EQ(listed(&a), 1);

    // A real close returns 1 and removes the window from both lists. A later restore does nothing,
    // because the window is no longer hidden.
    EXPECT_EQ(a.close(false), 1);
    EXPECT_EQ(listed(&a), 0);
    EXPECT_FALSE(inView(&a));
    a.restore(); // not hidden: nothing
    EXPECT_FALSE(a.isOpen(false));
}

// Scroll, arrow hold and drag state are set on purpose before a second attach, to show that
// attaching clears all of them.
TEST_F(FrameWndTest, AttachPutsTheWindowAtTheOriginWithTheThumbAtTheTop) {
    TestWnd<FrameWnd> w;
    build(w, {1, 200, 20, 100, 300, true}, 30, 30);
    w.scrollBy(40);
    w.upArrowHeld = true;
    w.dragX = 3;
    w.attach(&game, &player);
    EXPECT_EQ(box(w.rect), box(w.windowRect));
    EXPECT_EQ(w.thumbRect.top, w.trackRect.top);
    EXPECT_FALSE(w.upArrowHeld);
    EXPECT_EQ(w.dragX, kNoneValue);
    EXPECT_TRUE(w.attached);
}

// Style 1, 200 x 100 showing 300 rows, close box, at (50, 40): thumb (216, 50)-(230, 74) on the
// track (216, 50)-(230, 122).
class FrameWndMouseTest : public FrameWndTest {
  protected:
    // Each mouse test starts from a movable window at (50, 40), already open; sx and sy turn
    // window points into screen points.
    void SetUp() override {
        FrameWndTest::SetUp();
        build(w, {1, 200, 20, 100, 300, true}, 50, 40, true);
        w.open(nullptr);
    }
    // Screen point of a window point.
    int32_t sx(int32_t wx) const { return w.rect.left + wx; }
    int32_t sy(int32_t wy) const { return w.rect.top + wy; }

    TestWnd<FrameWnd> w;
};

// answer is what the test class returns from its press handler over answerRect; a nonzero answer
// is passed back unchanged, and the frame's own handling is skipped.
TEST_F(FrameWndMouseTest, PressesAnswerWithTheirResultCodes) {
    enum Expect { Open, Closed };
    const struct {
        const char* what;
        bool left;
        int32_t wx, wy;
        int32_t answer; // of onPress over the whole window
        int32_t result;
        Expect state;
        int32_t thumbTop;
    } cases[] = {
        {"right click on the content", false, 100, 80, 0, kMouseClosed, Closed, 50},
        {"a right press on the thumb grabs it too", false, 220, 60, 0, kMouseCapture, Open, 50},
        {"left click on the content of a movable window", true, 100, 80, 0, kMouseCapture, Open, 50},
        {"close box", true, 220, 20, 0, kMouseCapture, Open, 50},
        {"track below the thumb pages down by 24", true, 220, 100, 0, kMousePaged, Open, 74},
        {"up arrow holds it", true, 220, 40, 0, kMouseCapture, Open, 50},
        {"the class answers first, even on the scroll bar", true, 220, 100, 1, 1, Open, 50},
        {"the class may close the window itself", false, 100, 80, 5, 5, Open, 50},
        {"a frame point of a movable window", true, 5, 5, 0, kMouseCapture, Open, 50},
    };
    // Each case builds its own window v, so a case that closes or scrolls has no effect on the
    // next one.
    for (const auto& c : cases) {
        TestWnd<FrameWnd> v;
        build(v, {1, 200, 20, 100, 300, true}, 50, 40, true);
        v.open(nullptr);
        v.answerRect = v.windowRect;
        v.answer = c.answer;
        EXPECT_EQ(v.mouseDown(c.left, 50 + c.wx, 40 + c.wy), c.result) << c.what;
        EXPECT_EQ(v.isOpen(false), c.state == Open) << c.what;
        // Only the track press moves the thumb: y 100 is below the thumb (50..74), so it pages
        // down by the thumb's height of 24, to 74.
        EXPECT_EQ(v.thumbRect.top, c.thumbTop) << c.what;
        // The class is asked exactly once for every press, even when the frame then handles it
        // itself.
        EXPECT_EQ(v.presses, 1) << c.what;
        v.close(false);
    }
    // This window has no close box, cannot move and has no scroll bar. Window point (100, 60) is
    // in its content, and there both buttons come back kMouseIgnored.
    TestWnd<FrameWnd> fixed;
    build(fixed, {1, 200, 20, 100, 100, false}, 50, 40, false);
    fixed.open(nullptr);
    EXPECT_EQ(fixed.mouseDown(true, 150, 100), kMouseIgnored);
    EXPECT_EQ(fixed.mouseDown(false, 150, 100), kMouseIgnored);
}

TEST_F(FrameWndMouseTest, CloseBoxClosesOnlyWhenReleasedOnIt) {
    // The pixel is kept so the test can see the close box redrawn while armed and restored when it
    // is released.
    const uint32_t before = w.windowPicture().bitmap.pixel(220, 20);
    ASSERT_EQ(w.mouseDown(true, sx(220), sy(20)), kMouseCapture);
    EXPECT_TRUE(w.closeBoxArmed);
    EXPECT_NE(w.windowPicture().bitmap.pixel(220, 20), before);
    // While the box is armed, further held presses anywhere are taken without reaching other
    // handling.
    EXPECT_EQ(w.mouseDown(true, sx(100), sy(100)), kMouseHandled); // armed: held presses are taken
    w.releaseAnswer = 7;
    // Released away from the box: the window stays open, and mouseUp returns whatever the class
    // answered for the release.
    EXPECT_EQ(w.mouseUp(sx(100), sy(100)), 7);
    EXPECT_TRUE(w.isOpen(false));
    EXPECT_FALSE(w.closeBoxArmed);
    EXPECT_EQ(w.windowPicture().bitmap.pixel(220, 20), before);
    EXPECT_EQ(w.releases, 1);

    ASSERT_EQ(w.mouseDown(true, sx(220), sy(20)), kMouseCapture);
    // Released inside the box, even at a point other than where it was pressed, the window closes
    // and leaves the player's list. The class is still told of the release.
    EXPECT_EQ(w.mouseUp(sx(225), sy(25)), kMouseClosed);
    EXPECT_FALSE(w.isOpen(false));
    EXPECT_EQ(listed(&w), 0);
    EXPECT_EQ(w.releases, 2);
}

TEST_F(FrameWndMouseTest, DraggingTheThumbStaysOnTheTrack) {
    // thumbGrabY is how far below the thumb's top the press hit, so later moves keep that point
    // under the pointer. A press at 55 on the thumb at 50 gives 5.
    ASSERT_EQ(w.mouseDown(true, sx(220), sy(55)), kMouseCapture); // 5 below the thumb's top
    EXPECT_EQ(w.thumbGrabY, 5);
    EXPECT_EQ(w.mouseDown(true, sx(220), sy(55)), kMouseCapture); // unchanged
    EXPECT_EQ(w.mouseDown(true, sx(220), sy(65)), kMouseHandled);
    // Pointer at 65 minus the grab offset of 5 puts the top at 60.
    EXPECT_EQ(w.thumbRect.top, 60);
    EXPECT_EQ(w.mouseDown(true, sx(220), sy(500)), kMouseHandled);
    EXPECT_EQ(w.thumbRect.bottom, w.trackRect.bottom);
    // At the bottom of the track the offset is content minus visible: 300 - 100 = 200.
    EXPECT_EQ(w.scrollOffset(), 200); // the content's last part
    EXPECT_EQ(w.mouseDown(true, sx(220), sy(-500)), kMouseHandled);
    EXPECT_EQ(w.thumbRect.top, w.trackRect.top);
    EXPECT_EQ(w.scrollOffset(), 0);
    w.mouseUp(sx(220), sy(0));
    EXPECT_EQ(w.thumbGrabY, kNoneValue);
    EXPECT_EQ(w.presses, 1); // only the first press asks the class
}

// The down arrow is (216, 122)-(230, 136). The first press only grabs it, and each held press
// after it moves the thumb 4: 3 x 4 = 12, from 50 to 62.
TEST_F(FrameWndMouseTest, HoldingAnArrowScrollsFourPixelsAFrameWhileOnIt) {
    ASSERT_EQ(w.mouseDown(true, sx(220), sy(128)), kMouseCapture); // down arrow
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.mouseDown(true, sx(220), sy(128)), kMouseCapture);
    EXPECT_EQ(w.thumbRect.top, 62);
    // Away from the arrow the hold stays captured but does not scroll, until the release clears
    // it.
    EXPECT_EQ(w.mouseDown(true, sx(100), sy(128)), kMouseCapture); // off the arrow: held, no scroll
    EXPECT_EQ(w.thumbRect.top, 62);
    w.mouseUp(sx(100), sy(128));
    EXPECT_FALSE(w.downArrowHeld);
    // The up arrow at y 40, one press and one held press: a single step of 4, from 62 to 58.
    EXPECT_EQ(w.mouseDown(true, sx(220), sy(40)), kMouseCapture); // up arrow
    EXPECT_EQ(w.mouseDown(true, sx(220), sy(40)), kMouseCapture);
    EXPECT_EQ(w.thumbRect.top, 58);
}

TEST_F(FrameWndMouseTest, DraggingAMovableWindowKeepsTheGrabPointUnderThePointer) {
    // The grab point is window (100, 10). Moving the pointer to (300, 200) puts the window at (300
    // - 100, 200 - 10) = (200, 190).
    ASSERT_EQ(w.mouseDown(true, sx(100), sy(10)), kMouseCapture);
    EXPECT_EQ(w.mouseDown(true, 300, 200), kMouseHandled);
    EXPECT_EQ(w.rect.left, 200);
    EXPECT_EQ(w.rect.top, 190);
    EXPECT_EQ(w.rect.right - w.rect.left, w.windowRect.right);
    // At least half of it stays on screen.
    EXPECT_EQ(w.mouseDown(true, -5000, -5000), kMouseHandled);
    EXPECT_EQ(w.rect.left, -w.windowRect.right / 2);
    EXPECT_EQ(w.rect.top, -w.windowRect.bottom / 2);
    w.mouseUp(0, 0);
    EXPECT_EQ(w.dragX, kNoneValue);
}

// One wheel notch of -120 pages down by the thumb's 24 and +120 pages back up. A zero delta is
// ignored.
TEST_F(FrameWndMouseTest, WheelHoverLeaveAndAnimationAnswers) {
    EXPECT_EQ(w.mouseWheel(-120), kMouseHandled);
    EXPECT_EQ(w.thumbRect.top, 74);
    EXPECT_EQ(w.mouseWheel(120), kMouseHandled);
    EXPECT_EQ(w.thumbRect.top, 50);
    EXPECT_EQ(w.mouseWheel(0), kMouseIgnored);
    // The hover and leave results are the test class's own answers, passed back through the frame
    // unchanged.
    EXPECT_EQ(w.mouseMove(sx(10), sy(10)), 1);
    EXPECT_EQ(w.hovers, 1);
    EXPECT_EQ(w.mouseLeave(), 3);

    // A window without a scroll bar ignores the wheel.
    TestWnd<FrameWnd> plain;
    build(plain, {0, 100, 0, 100, 100, false});
    EXPECT_EQ(plain.mouseWheel(-120), kMouseIgnored);

    // While openingStep is nonzero, every event returns kMouseHandled. Neither the thumb, the
    // class counters nor the open state change, even for a right click on content that would close
    // it.
    w.openingStep = 2; // an animation runs: everything is taken, nothing reaches the class
    EXPECT_EQ(w.mouseDown(false, sx(100), sy(80)), kMouseHandled);
    EXPECT_EQ(w.mouseMove(sx(100), sy(80)), kMouseHandled);
    EXPECT_EQ(w.mouseWheel(-120), kMouseHandled);
    EXPECT_EQ(w.thumbRect.top, 50);
    EXPECT_EQ(w.presses + w.hovers, 1);
    EXPECT_TRUE(w.isOpen(false));
}

// Offset = (thumbTop - 50) x 200 / 48, rounded to the nearest: 1 gives 4.17, so 4; 47 gives 195.8,
// so 196.
TEST_F(FrameWndMouseTest, ScrollOffsetsContentPointsAndScrollDirections) {
    // Room on the track: 72 - 24 = 48 pixels for 200 hidden rows.
    const struct {
        int32_t thumbTop, offset;
    } offsets[] = {{50, 0}, {51, 4}, {62, 50}, {74, 100}, {97, 196}, {98, 200}};
    for (const auto& c : offsets) {
        w.scrollBy(c.thumbTop - w.thumbRect.top);
        EXPECT_EQ(w.thumbRect.top, c.thumbTop);
        EXPECT_EQ(w.scrollOffset(), c.offset) << c.thumbTop;
    }
    w.scrollBy(-1000);
    EXPECT_EQ(w.thumbRect.top, 50);
    // From the top, 24 more pixels on the track is 24 x 200 / 48 = 100 rows.
    w.scrollBy(24); // offset 100
    // Content point = window point minus the content view's corner (16, 36), plus the offset of
    // 100 in y: (215, 135) becomes (199, 199). Points outside the content view give kOffContent.
    const struct {
        int32_t wx, wy;
        Point content;
    } points[] = {
        {16, 36, {0, 100}},
        {215, 135, {199, 199}},
        {100, 20, {kOffContent, kOffContent}}, // header
        {5, 80, {kOffContent, kOffContent}},   // frame
        {220, 80, {kOffContent, kOffContent}}, // scroll bar
    };
    for (const auto& p : points) {
        const Point c = w.screenToContent(sx(p.wx), sy(p.wy));
        EXPECT_EQ(c.x, p.content.x) << p.wx << "," << p.wy;
        EXPECT_EQ(c.y, p.content.y) << p.wx << "," << p.wy;
    }
    // Thumb (216, 74)-(230, 98).
    EXPECT_EQ(w.scrollDirectionAt(sx(220), sy(80)), -1);
    EXPECT_EQ(w.scrollDirectionAt(sx(220), sy(95)), 1);
    EXPECT_EQ(w.scrollDirectionAt(sx(220), sy(110)), 1);
    EXPECT_EQ(w.scrollDirectionAt(sx(100), sy(80)), 0);
    EXPECT_EQ(w.scrollDirectionAt(sx(220), sy(40)), 0); // the arrow is not the track
    // After the close, content points no longer map, and the thumb is back at the top.
    w.close(false);
    EXPECT_EQ(w.screenToContent(sx(16), sy(36)).x, kOffContent);
    EXPECT_EQ(w.thumbRect.top, 50); // closing returns the thumb to the top
}

// Each content row y gets a distinct colour, with green y % 256 and blue y / 256 + 10, so any
// shown pixel tells which row it came from.
TEST_F(FrameWndMouseTest, PresentShowsTheContentFromTheScrollOffset) {
    for (int32_t y = 0; y < 300; ++y)
        plat::fillRect(w.contentDC.bitmap, Rect{0, y, 200, y + 1}, plat::rgb(0, y % 256, y / 256 + 10));
    w.scrollBy(24); // offset 100
    const uint32_t shown = w.windowPicture().bitmap.pixel(16, 36);
    EXPECT_EQ(shown, plat::rgb(0, 100, 10));
    // The last row of the view, window y 135, shows content row 135 - 36 + 100 = 199, fully opaque
    // in the texture.
    EXPECT_EQ(w.texture->texture->shownTexel(21, 135), 0xFF000000u | plat::rgb(0, 199, 10));
}

// Rects not in content are taken from the window's corner: (10, 20) + (50, 40) = (60, 60). Rects
// in content are taken from the content view's corner, minus the scroll offset.
TEST_F(FrameWndMouseTest, FlashRectangleIsPlacedOnScreenAndClosingHidesIt) {
    w.scrollBy(24); // offset 100
    const struct {
        Rect r;
        bool inContent;
        Rect screen;
    } cases[] = {
        {{10, 20, 30, 40}, false, {60, 60, 80, 80}},
        // Content view at (16, 36), 100 rows up, cut at the window's right edge (50 + 254).
        {{0, 150, 300, 170}, true, {66, 126, 304, 146}},
    };
    // The third argument asks for the strong mark, and each call moves and shows the same shared
    // mark.
    for (const auto& c : cases) {
        w.flashRect(c.r, c.inContent, true);
        EXPECT_EQ(box(buttonFlashMark.rect), box(c.screen));
        EXPECT_TRUE(buttonFlashMark.strong);
        EXPECT_TRUE(inView(&buttonFlashMark));
    }
    // Closing the window that placed the mark takes it out of the view.
    w.close(false);
    EXPECT_FALSE(inView(&buttonFlashMark));

    // An animated window leaves the mark alone.
    TestWnd<FadeWnd> f;
    f.layout(50, 50, 50, 50, 0, true);
    f.attach(&game, &player);
    f.open(nullptr);
    f.flashRect(Rect{0, 0, 10, 10}, false, false);
    f.close(false);
    EXPECT_TRUE(inView(&buttonFlashMark));
    buttonFlashMark.hide(&game);
}

// The thumb was moved to 60 before the resize and still fits on the new track, so it stays there.
// The window keeps its position and its header of 20.
TEST_F(FrameWndMouseTest, RelayoutKeepsTheHeaderAndAThumbThatStillFits) {
    w.scrollBy(10);
    w.resize(220, 220, 400, 120);
    EXPECT_EQ(w.headerHeight(), 20);
    EXPECT_EQ(box(w.contentViewRect), box(Rect{16, 36, 236, 156}));
    EXPECT_EQ(w.thumbRect.top, 60);
    EXPECT_EQ(w.rect.left, 50);
    EXPECT_EQ(w.rect.right, 50 + w.windowRect.right);
    // 16 + 220 + 14 + 24 = 274: margin, client, scroll bar, right margin.
    EXPECT_EQ(w.windowRect.right, 274);
    EXPECT_EQ(w.contentDC.height(), 400);
    EXPECT_GE(w.texture->textureWidth, 274);
}

} // namespace

// The event picture window: its cache of two, its placement by slot, and the screen-text window's
// clicks.
#include "flow/PictureWnd.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "flow/FixedWidthFont.h"
#include "flow/HelpWnd.h"
#include "flow/PictureButton.h"
#include "flow/ScreenTextWnd.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// One load through the cache: the name, whether a picture comes back, the names held afterwards
// and the loader's read count so far.
struct PicCacheStep {
    const char* name;
    bool found;
    std::vector<std::string> cached; // most recently loaded first
    int reads;                       // reads so far
};

TEST(PictureCache, AThirdPictureReleasesTheOldestAndAFailedReadLeavesTheCache) {
    int reads = 0;
    // Loader that counts every call, fails for "broken" and otherwise makes a 4 × 4 picture, so
    // the read count shows which loads reached it.
    PictureCache cache([&reads](const std::string& name, MemoryDC& picture) {
        ++reads;
        if (name == "broken")
            return false;
        createMemoryDC(picture, 4, 4);
        return true;
    });
    // Traced step by step. a and b are read. a again is a hit, with no read and no reorder. So c
    // evicts a as the first loaded, not the least recently used. broken is read, fails and leaves
    // c and b. Then a is read back in and evicts b.
    const std::vector<PicCacheStep> steps = {
        {"a", true, {"a"}, 1},
        {"b", true, {"b", "a"}, 2},
        {"a", true, {"b", "a"}, 2}, // a hit neither reads nor reorders
        {"c", true, {"c", "b"}, 3}, // a was loaded first, so it goes
        {"broken", false, {"c", "b"}, 4},
        {"a", true, {"a", "c"}, 5},
    };
    for (const auto& s : steps) {
        const MemoryDC* picture = cache.load(s.name);
        EXPECT_EQ(picture != nullptr, s.found) << s.name;
        EXPECT_EQ(cache.names(), s.cached) << s.name;
        EXPECT_EQ(reads, s.reads) << s.name;
    }
    // Releasing empties the cache.
    cache.releaseAll();
    EXPECT_TRUE(cache.names().empty());
}

TEST(PictureCache, ANameThePathResolverRefusesIsAMissingPicture) {
    MemoryDC picture;
    // A parent step, an absolute path, a wildcard and an empty name are each refused and read as
    // missing.
    for (const char* name : {"../secret.png", "/etc/passwd", "a/*.png", ""})
        EXPECT_FALSE(readEventPicture(name, picture)) << name;
}

struct PicPlaceCase {
    int32_t slot, x, y;
    Point at;
};

TEST(PicturePlacement, SlotsPutACornerOrTheBottomCentreAtThePoint) {
    // Screen size is a global; the old one is put back after the table.
    const int32_t oldWidth = screenWidth, oldHeight = screenHeight;
    screenWidth = 1024;
    screenHeight = 768;
    // A 200 x 300 picture; the 800 x 600 frame's top-left corner is (112, 84).
    const std::vector<PicPlaceCase> cases = {
        {0, 10, 20, {122, 104}},   {1, 400, 500, {400, 200}},        {2, 400, 500, {300, 200}},
        {3, 400, 500, {200, 200}}, {2, 400, kNoneValue, {112, 452}}, {3, kNoneValue, 500, {112, 452}},
        {7, 400, 500, {112, 452}}, {-1, 400, 500, {112, 452}},
    };
    // Slot 0 offsets the picture's top-left from the frame's corner, so (10, 20) gives (122, 104).
    // Slots 1, 2 and 3 put the bottom-left corner, the bottom centre and the bottom-right corner
    // at the point. So (400, 500) gives x 400, 300 and 200, and y 500 − 300 = 200. A missing
    // coordinate, or a slot outside 0 to 3, falls back to (112, 452).
    for (const auto& c : cases) {
        const Point p = placePicture(c.slot, c.x, c.y, 200, 300);
        EXPECT_EQ(p.x, c.at.x) << c.slot;
        EXPECT_EQ(p.y, c.at.y) << c.slot;
    }
    screenWidth = oldWidth;
    screenHeight = oldHeight;
}

// A scenario folder of its own holding the pictures each test writes.
class PictureWndTest : public wndtest::WndFixture {
  protected:
    // Each test gets its own scenario folder under the temp directory, named by process id, with a
    // picture subfolder.
    void SetUp() override {
        WndFixture::SetUp();
        savedFolder_ = scenarioFolderHost;
        folder_ = std::filesystem::temp_directory_path() / ("picwnd_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "picture");
        scenarioFolderHost = folder_.string();
        // The directory cache and the event-picture cache are dropped so neither serves entries
        // from a folder used before.
        plat::forgetDirectoryCache();
        releaseEventPictures();
        w.setup();
        w.reset(&game, &player);
    }
    // Restores the old scenario folder and forgets the cached listing before removing the
    // temporary one.
    void TearDown() override {
        w.close(false);
        releaseEventPictures();
        scenarioFolderHost = savedFolder_;
        plat::forgetDirectoryCache();
        std::filesystem::remove_all(folder_);
        WndFixture::TearDown();
    }
    // A picture of that size: black on the left half, half-transparent red on the right.
    void writePicture(const std::string& name, int32_t width, int32_t height, bool bmp) {
        plat::Bitmap b(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                b.row(y)[x] = x < width / 2 ? 0xFF000000u : 0x80FF0000u;
        // The same bitmap, encoded either as 32-bit BMP or as PNG.
        const std::vector<uint8_t> bytes = bmp ? plat::encodeBmp32(b) : plat::encodePng(b);
        std::ofstream(folder_ / "picture" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Pixel at column x of row y in the window's content bitmap.
    uint32_t contentAt(int32_t x, int32_t y) const { return w.contentDC.bitmap.row(y)[x]; }

    PictureWnd w;
    std::filesystem::path folder_;
    std::string savedFolder_;
};

TEST_F(PictureWndTest, ABmpIsKeyedOnBlackAndALargePictureIsCut) {
    // Upper-case extension: the file must still be taken as a BMP, as the black keying below
    // shows.
    writePicture("big.BMP", 640, 520, true);
    w.showAt(2, "big.BMP", 400, 700);
    ASSERT_TRUE(w.isOpen(false));
    EXPECT_EQ(w.slotId, 2);
    EXPECT_EQ(w.pictureName, "big.BMP");
    // 640 × 520 is cut to 500 × 500. Placed by slot 2 at (400, 700): left 400 − 250 = 150, top 700
    // − 500 = 200.
    EXPECT_EQ(rectWidth(w.finalRect), 500);
    EXPECT_EQ(rectHeight(w.finalRect), 500);
    EXPECT_EQ(w.finalRect.left, 150);
    EXPECT_EQ(w.finalRect.top, 200);
    EXPECT_EQ(contentAt(10, 10), kWindowKey); // black stays out
    // The red half is not keyed out.
    EXPECT_NE(contentAt(400, 10), kWindowKey);
}

TEST_F(PictureWndTest, AnUnreadablePictureLeavesTheWindowClosedAndFree) {
    // Written as text, so the file exists but cannot be decoded; a missing file right after must
    // leave the same state.
    std::ofstream(folder_ / "picture" / "bad.png") << "not a picture";
    w.showAt(1, "bad.png", 10, 10);
    EXPECT_FALSE(w.isOpen(false));
    EXPECT_TRUE(w.isFree());
    w.showAt(1, "missing.png", 10, 10);
    EXPECT_FALSE(w.isOpen(false));
    EXPECT_TRUE(w.isFree());
}

TEST_F(PictureWndTest, ShowingAnotherPictureOverAnOpenOneKeepsTheWindowTaken) {
    writePicture("a.png", 40, 30, false);
    writePicture("b.png", 20, 10, false);
    // Frames the first picture fades in before the second comes: done, half way, not at all.
    for (const int frames : {20, 3, 0}) {
        // Each round starts from a freed window, since the end of the round before closes it.
        w.showAt(0, "a.png", 0, 0);
        for (int k = 0; k < frames && w.isAnimating(); ++k)
            w.act();
        // b is 20 × 10 at slot 3, with its bottom-right corner on (300, 300), so its rect is (280,
        // 290) to (300, 300) whatever a's fade had reached.
        w.showAt(3, "b.png", 300, 300);
        EXPECT_TRUE(w.isOpen(false)) << frames;
        EXPECT_EQ(w.slotId, 3) << frames;
        EXPECT_EQ(w.pictureName, "b.png") << frames;
        EXPECT_EQ(wndtest::box(w.finalRect), wndtest::box(Rect{280, 290, 300, 300})) << frames;
        // Up to 20 frames let the animation finish, so the live rect can be compared with the
        // target.
        for (int k = 0; k < 20 && w.isAnimating(); ++k)
            w.act();
        EXPECT_EQ(wndtest::box(w.rect), wndtest::box(Rect{280, 290, 300, 300})) << frames;
        // Closing frees it.
        w.close(false);
        EXPECT_TRUE(w.isFree()) << frames;
        EXPECT_TRUE(w.pictureName.empty()) << frames;
    }
}

class ScreenTextTest : public wndtest::WndFixture {
  protected:
    // Opens a short text and runs up to 100 frames until the opening animation ends, so each test
    // starts with the window fully open.
    void SetUp() override {
        WndFixture::SetUp();
        w.setup();
        w.reset(&game, &player);
        w.open(false, "Hi");
        for (int k = 0; k < 100 && w.isAnimating(); ++k)
            w.act();
    }
    void TearDown() override {
        // Off the frame loop's lists before the window goes.
        w.close(false);
        WndFixture::TearDown();
    }
    // The window counts as modal while "sctext" is in the task's modal set.
    bool modal() const { return task.modalSet().count("sctext") == 1; }

    ScreenTextWnd w;
};

TEST_F(ScreenTextTest, OnlyALeftClickInsideTheClientAreaClosesIt) {
    ASSERT_TRUE(w.isOpen(true));
    EXPECT_TRUE(modal());
    // Centre of the window, inside the client area.
    const int32_t cx = w.rect.left + static_cast<int32_t>(rectWidth(w.rect) / 2);
    const int32_t cy = w.rect.top + static_cast<int32_t>(rectHeight(w.rect) / 2);
    // The right button is swallowed and holds nothing.
    EXPECT_EQ(w.onPress(false, cx, cy), kMouseHandled);
    EXPECT_EQ(w.onRelease(cx, cy), kMouseIgnored);
    // A left click on the frame.
    EXPECT_EQ(w.onPress(true, w.rect.left + 2, w.rect.top + 2), kMouseCapture);
    EXPECT_EQ(w.onRelease(w.rect.left + 2, w.rect.top + 2), kMouseHandled);
    // The click on the frame is captured and released but does not close the window.
    EXPECT_TRUE(w.isOpen(true));
    EXPECT_EQ(w.onPress(true, cx, cy), kMouseCapture);
    EXPECT_EQ(w.onPress(true, cx, cy), kMouseHandled); // held: further presses are swallowed
    // Releasing inside the client area after a left press there closes it.
    EXPECT_EQ(w.onRelease(cx, cy), kMouseHandled);
    EXPECT_FALSE(w.isOpen(true));
}

TEST_F(ScreenTextTest, ATextShownWhileThePreviousOneFadesOutWaitsForItsOwnClick) {
    const int32_t cx = w.rect.left + static_cast<int32_t>(rectWidth(w.rect) / 2);
    const int32_t cy = w.rect.top + static_cast<int32_t>(rectHeight(w.rect) / 2);
    // The closing click; the fade-out starts at once.
    ASSERT_EQ(w.onPress(true, cx, cy), kMouseCapture);
    ASSERT_EQ(w.onRelease(cx, cy), kMouseHandled);
    ASSERT_TRUE(w.isAnimating());
    // A new text opened mid-fade keeps the modal entry. Once the animation settles the window is
    // open, not closed by the earlier click.
    w.open(false, "Next");
    EXPECT_TRUE(modal());
    for (int k = 0; k < 100 && w.isAnimating(); ++k)
        w.act();
    EXPECT_TRUE(w.isOpen(true));
}

TEST_F(ScreenTextTest, ALongTextIsCutAtTheGreatestHeight) {
    // A font of fixed metrics gives fixed heights. "$" splits lines, as the expected sizes show:
    // two lines give 2 × 32 + 4 + 100 = 168.
    const FixedWidthFont font(16, 12, 8);
    w.contentText.font = &font;
    w.open(false, "one$two");
    EXPECT_EQ(rectHeight(w.contentRect), 2 * 32 + 4 + 100);
    std::string text;
    for (int k = 0; k < 60; ++k)
        text += "line$";
    w.open(false, text);
    // Sixty lines pass the limit, so the content height stops at kMaxHeight and the window is 80
    // px taller than its content.
    EXPECT_EQ(rectHeight(w.contentRect), ScreenTextWnd::kMaxHeight);
    EXPECT_EQ(rectHeight(w.windowRect), rectHeight(w.contentRect) + 80);
}

class PictureButtonTest : public wndtest::WndFixture {
  protected:
    // The help window is made ready so a button's hint can open it.
    void SetUp() override {
        WndFixture::SetUp();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
    }
    // Hides the flash mark and removes the button from the game so no later test meets them.
    void TearDown() override {
        helpWnd.close(false);
        buttonFlashMark.hide(&game);
        game.removeChara(&button, false);
        WndFixture::TearDown();
    }
    bool flashShown() const { return inView(&buttonFlashMark); }

    MenuText button;
};

TEST_F(PictureButtonTest, HoverShowsTheHintAndTheFlashMarkOverTheButton) {
    // A 64 × 32 button at (100, 200).
    button.place(&game, 100, 200, 64, 32);
    button.hint = "Start";
    showPictureButton(button, &game);
    button.setHovered(true);
    EXPECT_TRUE(button.hovered);
    EXPECT_TRUE(helpWnd.isOpen(false));
    EXPECT_EQ(helpWnd.rect.left, 0);
    EXPECT_EQ(helpWnd.rect.top, 0);
    ASSERT_TRUE(flashShown());
    // The mark's rect is the button's rect shifted by the view's top-left, in view coordinates; a
    // hover shows it in its plain, not strong, form.
    const Rect& v = game.rect();
    EXPECT_EQ(wndtest::box(buttonFlashMark.rect),
              wndtest::box(Rect{button.left - v.left, button.top - v.top, button.right - v.left,
                                button.bottom - v.top}));
    EXPECT_FALSE(buttonFlashMark.strong);
    // Hovering off closes the help and hides the mark.
    button.setHovered(false);
    EXPECT_FALSE(helpWnd.isOpen(false));
    EXPECT_FALSE(flashShown());
    // Without a hint the help window stays shut, but the mark still shows.
    button.hint.clear();
    button.setHovered(true);
    EXPECT_FALSE(helpWnd.isOpen(false));
    EXPECT_TRUE(flashShown());
}

TEST_F(PictureButtonTest, AMissingOrRefusedPictureLeavesTheButtonAsItWas) {
    button.hint = "old";
    // A missing file, a parent step and an empty name each fail.
    for (const char* file : {"no_such_button.png", "../escape.png", ""})
        EXPECT_FALSE(makePictureButton(file, button, &game, 10, 20, "new")) << file;
    // A failed call leaves the hint and holder as they were.
    EXPECT_EQ(button.hint, "old");
    EXPECT_EQ(button.holder, nullptr);
}

} // namespace

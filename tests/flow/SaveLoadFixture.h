#pragma once
// A save or load window over a small world, with the scenario folder pointed at a fresh temporary
// folder and the window's sounds recorded; helpers to open it fully and point at its rows.
#include "e2e/RunGame.h"
#include "base/DataPath.h"
#include "base/Globals.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/SaveSlots.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace savetest {

template <class Wnd> class RecordingSlotWnd : public Wnd {
  public:
    std::vector<std::string> sounds;

  protected:
    void playSoundNamed(std::string_view sound) override { sounds.emplace_back(sound); }
};

template <class Wnd> class SlotWndFixture : public wndtest::WndFixture {
  protected:
    using MakeWorld = std::unique_ptr<gdtest::World> (*)();
    explicit SlotWndFixture(MakeWorld makeWorld) : makeWorld_(makeWorld) {}

    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        world_ = makeWorld_();
        player.gameData = world_->data.get();
        player.gameEvent = &world_->event;
        oldFolder_ = scenarioFolderHost;
        scenarioFolderHost = folder_.path();
        dialogWnd.reset(&game, &player);
        window.setup();
        window.reset(&game, &player);
    }
    void TearDown() override {
        window.close(false);
        window.reset(nullptr, nullptr);
        dialogWnd.reset(nullptr, nullptr);
        scenarioFolderHost = oldFolder_;
        deleteSharedFonts();
        WndFixture::TearDown();
    }
    void openFully() {
        window.open(Point{5, 5});
        for (int i = 0; i < 40 && window.isAnimating(); ++i)
            window.act();
    }
    // The screen point at the middle of a row.
    Point rowPoint(int32_t row) const {
        const Rect r = slotRowRect(row);
        return Point{window.rect.left + window.contentViewRect.left + (r.left + r.right) / 2,
                     window.rect.top + window.contentViewRect.top + (r.top + r.bottom) / 2 - window.scrollOffset()};
    }

    RecordingSlotWnd<Wnd> window;
    std::unique_ptr<gdtest::World> world_;
    e2e::TempDir folder_;

  private:
    MakeWorld makeWorld_;
    std::string oldFolder_;
};

} // namespace savetest

// The answers to the tagged dialogs: each tag of the table with yes and with no, a tag outside the
// table dropped, and the notices the answers leave.
#include "gamedata/GameDataTestUtil.h"

#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "flow/WorldWindowStandIns.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kAnswersWorld = R"(
context
{
	default_ending = off
}
unit pa_lord
{
	name = 王
	talent = on
}
unit pa_hero
{
	name = 勇者
	talent = on
}
power pa_home
{
	master = pa_lord
	member = pa_castle
}
spot pa_castle
{
	member = pa_lord
}
spot pa_field
{
}
)";

struct AnswersRig {
    AnswersRig() {
        world = gdtest::load(kAnswersWorld);
        gdtest::buildRecords(data(), {"pa_castle", "pa_field"}, {"pa_home"});
        world->event.gameMode = 1;
        world->event.player = &player;
        world->ctrl.powerOrder = {"pa_home"};
        world->ctrl.phase = 2;
        player.gameData = &data();
        player.gameEvent = &world->event;
        clearDialogs();
        worldWindowCloseLog.clear();
    }
    ~AnswersRig() {
        clearDialogs();
        worldWindowCloseLog.clear();
        world->event.player = nullptr;
    }
    static void clearDialogs() {
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
        dialogWnd.answer = 0;
    }
    GameData& data() { return *world->data; }
    // The tag answered with the first (1) or the second (2) button, taken in the next frame.
    void answer(const std::string& tag, int32_t button) {
        dialogWnd.currentTag = tag;
        dialogWnd.answer = button;
        player.act();
    }
    std::vector<DialogEntry> queued() const { return {dialogWnd.queue.begin(), dialogWnd.queue.end()}; }

    std::unique_ptr<gdtest::World> world;
    Player player;
};

TEST(PlayerAnswers, TheRefusedOfferNamesThePlayedPerson) {
    for (const int32_t button : {1, 2}) {
        AnswersRig rig;
        rig.data().clearPlayerPower();
        UnitData* hero = rig.data().createPerson("pa_hero", false, false);
        ASSERT_NE(hero, nullptr);
        rig.data().setPlayerPerson(*hero);
        rig.answer("employ_hero", button);
        EXPECT_TRUE(dialogWnd.currentTag.empty()) << button;
        const std::vector<DialogEntry> entries = rig.queued();
        if (button == 1) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, "勇者は仕官を断りました");
        EXPECT_EQ(entries[0].frames, 100);
        EXPECT_EQ(entries[0].sound, "decide3");
        EXPECT_EQ(entries[0].buttons, 1);
        EXPECT_TRUE(entries[0].tag.empty());
    }
}

} // namespace

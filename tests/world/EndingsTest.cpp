// The ends of a game: the game-over test, the peace test, the script's clear marker and every text
// of the built-in ending for a power, a person and a spectator.
#include "gamedata/GameDataTestUtil.h"

#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

// en_a holds en_s1 with its master en_king and the knight, en_b holds en_s2 with en_duke, en_s3
// belongs to nobody, and en_rover stands nowhere until a test places it.
const char* const kEndingsWorld = R"(
class en_soldier
{
	race = human
}
unit en_king
{
	class = en_soldier
	talent = on
	name = 王
}
unit en_knight
{
	class = en_soldier
	talent = on
	name = 騎士
}
unit en_duke
{
	class = en_soldier
	talent = on
	name = 公
}
unit en_rover
{
	class = en_soldier
	talent = on
	name = 旅人
}
power en_a
{
	name = 甲
	master = en_king
	member = en_s1
}
power en_b
{
	name = 乙
	master = en_duke
	member = en_s2
}
spot en_s1
{
	member = en_king, en_knight
}
spot en_s2
{
	member = en_duke
}
spot en_s3
{
}
)";

// The spots get shown map objects and no links; each test joins what it needs.
struct EndingsRig {
    EndingsRig() {
        world = gdtest::load(kEndingsWorld);
        gdtest::buildRecords(data(), {"en_s1", "en_s2", "en_s3"}, {"en_a", "en_b"});
        for (const char* name : {"en_s1", "en_s2", "en_s3"}) {
            auto object = std::make_unique<Spot>(nullptr, 5, 5, "", data().findSpot(name));
            object->shown = true;
            world->event.spotObjects[name] = std::move(object);
        }
        world->ctrl.powerOrder = {"en_a", "en_b"};
        dialogWnd.queue.clear();
    }
    ~EndingsRig() { dialogWnd.queue.clear(); }
    GameData& data() { return *world->data; }
    PowerData& power(const char* id) { return *data().findPower(id); }
    // Looked up by unit name rather than id; on a miss the test fails and the first person is
    // returned so the run can go on.
    UnitData& person(const char* id) {
        for (const auto& [key, p] : data().persons)
            if (p->unitName == id)
                return *p;
        ADD_FAILURE() << id;
        return *data().persons.begin()->second;
    }
    // Links are made in both directions, as a map shows them.
    void join(const char* a, const char* b) {
        Spot* from = world->event.findSpotObject(a);
        Spot* to = world->event.findSpotObject(b);
        from->neighbours.push_back(to);
        to->neighbours.push_back(from);
    }
    // "tag|text" of each queued notice.
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const DialogEntry& d : dialogWnd.queue)
            texts.push_back(d.tag + "|" + d.text);
        return texts;
    }
    std::unique_ptr<gdtest::World> world;
};

// Peace holds only where no spot of the power borders a rival or an ownerless spot, unless the
// rival is allied with no end; an alliance until turn 9 still counts as a rival.
TEST(Endings, Peace) {
    const struct {
        const char* note;
        bool joinRivals;
        bool joinOwnerless;
        int32_t league; // 0: none
        bool rivalFallen;
        bool peace;
    } cases[] = {
        {"no neighbours at all", false, false, 0, false, true},
        {"rivals side by side", true, false, 0, false, false},
        {"allied without end", true, false, -1, false, true},
        {"allied until a turn", true, false, 9, false, false},
        {"an ownerless neighbour", false, true, -1, false, false},
        {"the rival fell", true, false, 0, true, false},
    };
    for (const auto& c : cases) {
        EndingsRig rig;
        if (c.joinRivals)
            rig.join("en_s1", "en_s2");
        if (c.joinOwnerless)
            rig.join("en_s1", "en_s3");
        // The value is passed to setLeague as it stands: -1 for an alliance without end, 9 for one
        // until a turn.
        if (c.league)
            rig.data().setLeague(rig.power("en_a"), rig.power("en_b"), c.league);
        if (c.rivalFallen) {
            // The fallen rival becomes inactive and holds no spots, but its link stays, and the
            // expectation is still no peace.
            rig.power("en_b").active = false;
            rig.power("en_b").spots.clear();
        }
        EXPECT_EQ(rig.world->ctrl.isPeace(), c.peace) << c.note;
    }
}

// A game over is reported once: the second check still returns true, but only one notice is
// queued, and the stop clears gameClear.
TEST(Endings, GameOverIsQueuedOnce) {
    EndingsRig rig;
    GameCtrl& ctrl = rig.world->ctrl;
    GameData& data = rig.data();
    // A spectator never loses.
    EXPECT_FALSE(ctrl.checkGameOver());
    // Playing as the neutral power with gameClear set brings on the game over.
    data.playerPower = &data.neutralPower;
    ctrl.gameClear = true;
    EXPECT_TRUE(ctrl.checkGameOver());
    EXPECT_TRUE(ctrl.checkGameOver());
    EXPECT_TRUE(ctrl.stopped);
    EXPECT_FALSE(ctrl.gameClear);
    EXPECT_EQ(rig.notices(), (std::vector<std::string>{
                                 "gameover|プレイヤーの担当ユニットが死亡しました\nゲームオーバーです"}));
    // playerPower is put back to what it was when the rig was built.
    data.playerPower = nullptr;
}

// setGameClear stops the game and marks it cleared without queuing any text.
TEST(Endings, TheScriptsClearMarkerShowsNothing) {
    EndingsRig rig;
    rig.world->ctrl.setGameClear();
    EXPECT_TRUE(rig.world->ctrl.stopped && rig.world->ctrl.gameClear);
    EXPECT_TRUE(rig.notices().empty());
}

// Rank 2 or more makes a retainer's end a clear, while rank 1 and a rover end as game over; a
// power's first text depends on whether a rival is still active.
TEST(Endings, Texts) {
    enum Side { kSpectator, kPower, kRetainer, kRover };
    const struct {
        const char* note;
        Side side;
        int32_t rank;
        bool rivalStands;
        bool cleared;
        std::vector<std::string> notices;
    } cases[] = {
        {"spectator", kSpectator, 0, true, true, {"gameclear|大陸の戦乱が終わりました"}},
        {"power among allies",
         kPower,
         0,
         true,
         true,
         {"|甲は敵対勢力を全て倒しました！", "|王は大陸の覇者として歴史に名を残しました！！"}},
        {"power alone",
         kPower,
         0,
         false,
         true,
         {"|甲は大陸を制覇しました！", "|王は大陸の覇者として歴史に名を残しました！！"}},
        {"retainer of rank 1",
         kRetainer,
         1,
         true,
         false,
         {"|主家の甲が敵対勢力を全て倒しました",
          "gameover|"
          "しかし、騎士は\n甲の名も無き家臣のまま終り、\n世に聞こえる事なく歴史の中に姿を消しました"}},
        {"retainer of rank 2",
         kRetainer,
         2,
         false,
         true,
         {"|主家の甲が大陸を制覇しました", "|騎士は甲の忠臣として\n大陸の歴史に名を残しました！"}},
        {"rover",
         kRover,
         0,
         true,
         false,
         {"|大陸の戦乱が終わりました",
          "gameover|旅人は浪人の身分のまま終わり、\n世に聞こえる事なく歴史の中に姿を消しました"}},
    };
    for (const auto& c : cases) {
        EndingsRig rig;
        GameData& data = rig.data();
        // Making en_b inactive leaves en_a alone on the continent.
        if (!c.rivalStands)
            rig.power("en_b").active = false;
        if (c.side == kPower)
            data.setPlayerPower(rig.power("en_a"));
        if (c.side == kRetainer) {
            rig.person("en_knight").rank = c.rank;
            data.setPlayerPerson(rig.person("en_knight"));
        }
        if (c.side == kRover) {
            // The rover is created and placed as a roamer in the ownerless en_s3 before being
            // played.
            UnitData& rover = *data.createPerson("en_rover", false, false);
            data.addRoamer(rover, "en_s3");
            data.setPlayerPerson(rover);
        }
        rig.world->ctrl.doGameEnding();
        EXPECT_TRUE(rig.world->ctrl.stopped) << c.note;
        EXPECT_EQ(rig.world->ctrl.gameClear, c.cleared) << c.note;
        EXPECT_EQ(rig.notices(), c.notices) << c.note;
    }
}

// With @hero holding the knight's id and no player set, the ending plays the knight again, so its
// second text is the rank 2 retainer's.
TEST(Endings, AWatchedHeroIsPlayedAgainForTheEnding) {
    EndingsRig rig;
    GameData& data = rig.data();
    rig.person("en_knight").rank = 2;
    data.setVariableText("@hero", rig.person("en_knight").id, true);
    rig.world->ctrl.doGameEnding();
    EXPECT_EQ(data.playerPerson, &rig.person("en_knight"));
    ASSERT_EQ(rig.notices().size(), 2u);
    EXPECT_EQ(rig.notices()[1], "|騎士は甲の忠臣として\n大陸の歴史に名を残しました！");
}

} // namespace

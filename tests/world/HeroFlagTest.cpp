// The person flag: where it stands, how it bobs, the frames of a march step by step, the battle at
// the end of a march, and the ring on its person's spot.
#include "world/HeroFlagObj.h"
#include "world/SpotPath.h"
#include "world/SpotTestFixture.h"

#include "engine/ui/CharaGeometry.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/UnitData.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The world has one soldier class, one hero unit of it and power red, which owns three empty spots
// a, b and c; each test places the spot objects it needs.
const char* const kHeroFlagWorld = R"(
class soldier
{
	race = human
	hp = 100
}
unit hero
{
	class = soldier
}
power red
{
	member = a, b, c
}
spot a
{
}
spot b
{
}
spot c
{
}
)";

class HeroFlagScene : public spottest::SpotScene {
  protected:
    // The event is pointed at the loaded data before the hero is created and set at spot a, and
    // the flag is initialised last so that it is given an event already wired to that data.
    void SetUp() override {
        SpotScene::SetUp();
        world = gdtest::load(kHeroFlagWorld);
        gdtest::buildRecords(*world->data, {"a", "b", "c"}, {"red"});
        world->event.gameData = world->data.get();
        hero = world->data->createPerson("hero", false, false);
        ASSERT_NE(hero, nullptr);
        hero->locationSpot = "a";
        flag.init(&window, &world->event);
    }
    // The flag is hidden first, then every spot object still shown is taken off the map before
    // clear() destroys the objects.
    void TearDown() override {
        flag.hide();
        for (auto& [key, object] : world->event.spotObjects)
            if (object->isShown())
                object->removeFromMap();
        world->event.spotObjects.clear();
        SpotScene::TearDown();
    }
    // A shown spot object centred on (x, y): 32 x 32, so its foot is (x, y + 16).
    Spot& place(const char* name, int32_t x, int32_t y) {
        // Placing a name again replaces the map entry, and the unique_ptr destroys the earlier
        // object; the loops below take both spots off the map and clear the map before they place
        // them again.
        auto made = std::make_unique<Spot>(&window, x, y, "town", world->data->findSpot(name));
        Spot& spot = *made;
        world->event.spotObjects[name] = std::move(made);
        spot.showOnMap();
        return spot;
    }
    // Horizontal centre (left + width / 2) and bottom edge: for a 32-wide flag at a spot centred
    // on (200, 200) this gives (200, 216), the spot's own foot.
    std::pair<int32_t, int32_t> foot() const { return {flag.left + (flag.width() >> 1), flag.bottom}; }

    UnitData* hero = nullptr;
    HeroFlagObj flag;
};

TEST_F(HeroFlagScene, StandsOnItsPersonsSpotAndBobsOnceEvery48Frames) {
    place("a", 200, 200);
    // The flag shows only once setPerson gives it a person whose spot is placed.
    EXPECT_FALSE(flag.isShown());
    flag.setPerson(hero, nullptr);
    ASSERT_TRUE(flag.isShown());
    EXPECT_EQ(foot(), std::make_pair(200, 216));
    EXPECT_EQ(flag.width(), 32);
    EXPECT_EQ(onScreen(flag), 1);
    EXPECT_EQ(flag.drawPass(), 3);

    const struct {
        int frames;
        int32_t lift;
    } cases[] = {{1, 2}, {23, 46}, {24, 48}, {25, 46}, {47, 2}, {48, 0}, {49, 2}, {96, 0}};
    // The frame count carries over between cases, so each case counts frames from setPerson and
    // not from the previous case.
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.frames; ++done)
            flag.act();
        EXPECT_EQ(foot(), std::make_pair(200, 216 - c.lift)) << c.frames;
        EXPECT_EQ(flag.bobCounter % 2, 0);
    }
    // Bobbing alone never starts a march.
    EXPECT_FALSE(flag.isMoving());
    EXPECT_EQ(flag.routeIndex, kNoneValue);
}

TEST_F(HeroFlagScene, MarchStepsAreTenRightNineLeftNineDownTenUp) {
    const struct {
        const char* label;
        int32_t dx, dy;
        std::vector<std::pair<int32_t, int32_t>> moves;
    } cases[] = {
        {"right", 50, 0, {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}}},
        {"left", -50, 0, {{-9, 0}, {-9, 0}, {-9, 0}, {-9, 0}, {-9, 0}, {-5, 0}}},
        {"down", 0, 50, {{0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 5}}},
        {"up", 0, -50, {{0, -10}, {0, -10}, {0, -10}, {0, -10}, {0, -10}}},
        // A diagonal: 10 sin 45 + 0.5 = 7.57 across, 10 cos 45 - 0.5 = 6.57 down; then (6, 8) is
        // left, at sin 0.6 and cos 0.8.
        {"down right", 20, 20, {{7, 6}, {7, 6}, {6, 7}, {0, 1}}},
        {"short", 3, 0, {{3, 0}}},
    };
    for (const auto& c : cases) {
        Spot& from = place("a", 200, 200);
        Spot& to = place("b", 200 + c.dx, 200 + c.dy);
        // b is given as the battle destination; the route is set by hand and index 0 starts the
        // march without startMove.
        flag.setPerson(hero, world->data->findSpot("b"));
        flag.route = {from.name, to.name};
        flag.routeIndex = 0;
        const int before = world->event.battlePreparations;
        // The first point is the flag's own spot: reached at once.
        flag.act();
        EXPECT_EQ(flag.routeIndex, 1) << c.label;
        std::vector<std::pair<int32_t, int32_t>> moves;
        // Only frames that leave the flag heading to the second point are recorded, so the arrival
        // frame is not a move; the 100-frame cap ends a march that never arrives.
        for (int frame = 0; frame < 100 && flag.routeIndex == 1; ++frame) {
            const auto [x, y] = foot();
            flag.act();
            if (flag.routeIndex == 1)
                moves.emplace_back(foot().first - x, foot().second - y);
        }
        EXPECT_EQ(moves, c.moves) << c.label;
        // One frame after the last move the march ends in the battle and the flag goes.
        EXPECT_EQ(world->event.battlePreparations, before + 1) << c.label;
        EXPECT_FALSE(flag.isShown()) << c.label;
        EXPECT_EQ(onScreen(flag), 0) << c.label;
        EXPECT_EQ(flag.person(), nullptr) << c.label;
        // Both spots come off the map before the next case places them again.
        to.removeFromMap();
        from.removeFromMap();
        world->event.spotObjects.clear();
    }
}

TEST_F(HeroFlagScene, MarchFollowsTheRouteAndHoldsTheWorldTurnUntilTheBattle) {
    place("a", 200, 200);
    place("b", 300, 200);
    place("c", 300, 300);
    linkSpotObjects(world->event.spotObjects, &window, "a", "b", "town", 255, false);
    linkSpotObjects(world->event.spotObjects, &window, "c", "b", "town", 255, false);
    GameEvent& event = world->event;
    // The event's own flag is used, so event.isBusy() can report the march.
    event.heroFlag.init(&window, &event);
    event.heroFlag.setPerson(hero, world->data->findSpot("c"));
    // The route runs a, b, c along the two links, because a and c are not linked directly.
    ASSERT_TRUE(event.heroFlag.startMove(world->data->findSpot("c"), false));
    EXPECT_EQ(event.heroFlag.route.size(), 3u);
    EXPECT_TRUE(event.heroFlag.isMoving());
    EXPECT_TRUE(event.isBusy());
    int frames = 0;
    // The cap of 1000 frames turns a march that never ends into a failed count instead of a hang.
    while (event.heroFlag.isShown() && frames < 1000) {
        event.heroFlag.act();
        ++frames;
    }
    // Own spot 1, then 10 steps across and the arrival, then 12 steps down (11 of 9, one of 1) and
    // the arrival.
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(event.battlePreparations, 1);
    EXPECT_FALSE(event.isBusy());
    event.heroFlag.hide();
}

TEST_F(HeroFlagScene, APointWhoseSpotIsGoneIsPassedAndAGoneDestinationStartsNoBattle) {
    place("a", 200, 200);
    place("b", 220, 200);
    flag.setPerson(hero, world->data->findSpot("b"));
    flag.route = {"a", "gone", "b"};
    flag.routeIndex = 0;
    // The first frame reaches a (index 1); the second passes "gone", which has no spot, to index
    // 2.
    flag.act();
    flag.act();
    EXPECT_EQ(flag.routeIndex, 2);
    // b lies 20 to the right: two steps of 10 bring the foot to (220, 216).
    flag.act();
    flag.act();
    EXPECT_EQ(foot(), std::make_pair(220, 216));
    // The destination's record goes before the arrival: the flag leaves without a battle.
    flag.destinationId = "vanished";
    flag.act();
    EXPECT_FALSE(flag.isShown());
    EXPECT_EQ(world->event.battlePreparations, 0);
}

TEST_F(HeroFlagScene, MarchWaitsForDialogsAndTheViewAndBringsTheViewAlong) {
    Player viewer;
    viewer.gameWindow = &window;
    viewer.gameEvent = &world->event;
    // The local viewer is reset at the end, because it is destroyed when the test returns.
    world->event.player = &viewer;
    world->event.viewBounds = plat::Rect{0, 0, 8192, 8192};
    place("a", 200, 200);
    const Spot& far = place("b", 200 + 4 * screenWidth, 200);
    flag.setPerson(hero, nullptr);
    flag.route = {"a", "b"};
    flag.routeIndex = 0;

    // A queued dialog holds the march: the flag does not even reach its own spot.
    dialogWnd.queue.push_back(DialogEntry{});
    flag.act();
    EXPECT_EQ(flag.routeIndex, 0);
    dialogWnd.queue.clear();
    flag.act();
    EXPECT_EQ(flag.routeIndex, 1);
    EXPECT_FALSE(viewer.isViewMoving());

    // Far beyond the visible map: the view scrolls to the flag when it gets there.
    int frames = 0;
    // The march runs until it stops, capped at 10000 frames; with no battle destination given, the
    // flag stays shown at the last point.
    for (; flag.isMoving() && frames < 10000; ++frames)
        flag.act();
    EXPECT_EQ(foot().first, halfwayBetween(far.left, far.right));
    ASSERT_TRUE(viewer.isViewMoving());
    // The scroll target puts the flag's centre in the middle of the screen.
    EXPECT_EQ(viewer.scrollTargetX, halfwayBetween(flag.left, flag.right) - screenWidth / 2);
    EXPECT_EQ(flag.routeIndex, 2);
    EXPECT_TRUE(flag.isShown());

    // A moving view holds a march.
    flag.route = {"b", "a"};
    flag.routeIndex = 1;
    const auto before = foot();
    flag.act();
    EXPECT_EQ(foot(), before);
    world->event.player = nullptr;
}

TEST_F(HeroFlagScene, WithoutARouteNoMarchAndNoBattle) {
    place("a", 200, 200);
    place("c", 300, 300);
    flag.setPerson(hero, world->data->findSpot("c"));
    ASSERT_TRUE(flag.startMove(world->data->findSpot("c"), false));
    EXPECT_TRUE(flag.route.empty());
    EXPECT_FALSE(flag.isMoving());
    flag.act();
    // No link joins a and c, so nothing moves: one frame of bobbing lifts the foot by 2, from 216
    // to 214.
    EXPECT_EQ(foot(), std::make_pair(200, 214));
    EXPECT_EQ(world->event.battlePreparations, 0);
    EXPECT_TRUE(flag.isShown());
}

TEST_F(HeroFlagScene, ShowingAnotherTimeStopsTheMarchAndAHiddenSpotHidesTheFlag) {
    Spot& a = place("a", 200, 200);
    Spot& b = place("b", 300, 200);
    flag.setPerson(hero, nullptr);
    flag.route = {a.name, b.name};
    flag.routeIndex = 0;
    EXPECT_TRUE(flag.isMoving());
    // A second setPerson during a march ends the march but keeps the flag shown.
    flag.setPerson(hero, nullptr);
    EXPECT_FALSE(flag.isMoving());
    EXPECT_EQ(onScreen(flag), 1);

    a.removeFromMap();
    // Once the person's spot is off the map, the flag hides and startMove refuses.
    flag.setPerson(hero, nullptr);
    EXPECT_FALSE(flag.isShown());
    EXPECT_EQ(onScreen(flag), 0);
    EXPECT_FALSE(flag.startMove(world->data->findSpot("b"), false));

    // No person given and the player plays none.
    a.showOnMap();
    flag.setPerson(hero, nullptr);
    ASSERT_TRUE(flag.isShown());
    flag.setPerson(nullptr, nullptr);
    EXPECT_FALSE(flag.isShown());
    world->data->playerPerson = hero;
    // With no person given, the flag falls back to the played person and drops the destination it
    // was given.
    flag.setPerson(nullptr, world->data->findSpot("b"));
    EXPECT_EQ(flag.person(), hero);
    EXPECT_EQ(flag.battleDestination(), nullptr);
    world->data->playerPerson = nullptr;
}

TEST_F(HeroFlagScene, RingIsOrangeAtALocationSpotAndPurpleAtAMembersSpot) {
    const struct {
        bool located;
        int32_t kind;
    } cases[] = {{true, 4}, {false, 3}};
    for (const auto& c : cases) {
        Spot& a = place("a", 200, 200);
        // An empty location leaves a as a spot where the hero is only a member.
        hero->locationSpot = c.located ? "a" : "";
        world->data->findSpot("a")->members.insert(hero->id);
        flag.setPerson(hero, nullptr);
        flag.markPersonSpot();
        EXPECT_TRUE(a.mark.isShown()) << c.kind;
        EXPECT_EQ(a.mark.kind(), c.kind);
        a.mark.hide();
        a.removeFromMap();
        world->event.spotObjects.clear();
    }
}

} // namespace

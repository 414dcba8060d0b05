// The route segments: their box and band, their place in the end spots' neighbour lists, the grid,
// and the key that finds a route from either end.
#include "world/SpotPath.h"
#include "world/SpotTestFixture.h"

#include <cmath>

namespace {

using spottest::SpotScene;

// Holds the two centres, whether the segment is an escape path, the expected bounding box and the
// expected corners of the band.
struct SpotPathVertexCase {
    const char* label;
    int32_t x1, y1, x2, y2;
    bool escape;
    Rect box;
    // Vertices 1, 2, 3 and 6: start + n, end + n, start - n, end - n.
    float corners[4][2];
};

// The box spans the two centres and is widened to at least 8 on each axis. The band's offset n is
// perpendicular to the line, 2 px for these segments. For "steep", (100, -3) / 100.045 * 2 gives
// (1.9991, -0.05997). A zero-length line takes n = (2, 0).
TEST_F(SpotScene, SegmentBoxAndBandFollowTheLineBetweenTheCentres) {
    const SpotPathVertexCase cases[] = {
        {"right",
         100,
         200,
         300,
         200,
         false,
         {100, 200, 300, 208},
         {{100, 198}, {300, 198}, {100, 202}, {300, 202}}},
        {"left",
         300,
         200,
         100,
         200,
         false,
         {100, 200, 300, 208},
         {{300, 202}, {100, 202}, {300, 198}, {100, 198}}},
        {"down",
         100,
         200,
         100,
         300,
         false,
         {100, 200, 108, 300},
         {{102, 200}, {102, 300}, {98, 200}, {98, 300}}},
        {"up",
         100,
         300,
         100,
         200,
         false,
         {100, 200, 108, 300},
         {{98, 300}, {98, 200}, {102, 300}, {102, 200}}},
        // 3 across and 100 down: the box is held to 8 wide.
        {"steep",
         100,
         200,
         103,
         300,
         false,
         {100, 200, 108, 300},
         {{101.99910f, 199.94003f},
          {104.99910f, 299.94003f},
          {98.00090f, 200.05997f},
          {101.00090f, 300.05997f}}},
        {"same point",
         100,
         200,
         100,
         200,
         false,
         {100, 200, 108, 208},
         {{102, 200}, {102, 200}, {98, 200}, {98, 200}}},
        {"escape",
         100,
         200,
         100,
         300,
         true,
         {100, 200, 108, 300},
         {{100.75f, 200}, {100.75f, 300}, {99.25f, 200}, {99.25f, 300}}},
    };
    for (const auto& c : cases) {
        Spot& a = make("home", c.x1, c.y1);
        Spot& b = make("wild", c.x2, c.y2);
        std::unique_ptr<SpotPath> path;
        if (c.escape)
            path = std::make_unique<SpotEscapePath>(&window, &a, &b, "k", "town", 128);
        else
            path = std::make_unique<SpotPath>(&window, &a, &b, "k", "town", 128, SpotPath::kHalfWidth);
        EXPECT_EQ(path->left, c.box.left) << c.label;
        EXPECT_EQ(path->top, c.box.top) << c.label;
        EXPECT_EQ(path->right, c.box.right) << c.label;
        EXPECT_EQ(path->bottom, c.box.bottom) << c.label;
        // A new segment lists its two ends as neighbours, start first.
        EXPECT_EQ(path->neighbours, (std::vector<SpotElm*>{&a, &b})) << c.label;
        EXPECT_EQ(isSpotEscapePath(path.get()), c.escape) << c.label;
        EXPECT_TRUE(isSpotPath(path.get())) << c.label;

        std::array<QuadVertex, 6> out{};
        // buildQuad fills six vertices for two triangles. Indices 0, 1, 2 and 5 are the band's
        // four distinct corners.
        ASSERT_EQ(path->buildQuad(out), 6) << c.label;
        const size_t at[4] = {0, 1, 2, 5};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[at[i]].x, c.corners[i][0], 1e-4) << c.label << " vertex " << at[i];
            EXPECT_NEAR(out[at[i]].y, c.corners[i][1], 1e-4) << c.label << " vertex " << at[i];
        }
        // The picture's left edge at the start, its right edge at the end.
        const float u[6] = {0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f};
        const float v[6] = {0.5f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0f};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(out[i].u, u[i]) << c.label << " vertex " << i;
            EXPECT_EQ(out[i].v, v[i]) << c.label << " vertex " << i;
            EXPECT_EQ(out[i].z, 0.0f) << c.label;
            // The 128 passed to the constructor matches the 0x80 top byte of a white vertex
            // colour.
            EXPECT_EQ(out[i].colour, 0x80FFFFFFu) << c.label;
        }
        // The second triangle repeats corners of the first: vertex 3 sits at vertex 1's x and
        // vertex 4 at vertex 2's y.
        EXPECT_EQ(out[3].x, out[1].x) << c.label;
        EXPECT_EQ(out[4].y, out[2].y) << c.label;
    }
}

// Showing a segment adds it once to each end's neighbour list, in the order the segments were
// shown, so showing first again adds nothing. Segments sort at draw pass -2.
TEST_F(SpotScene, SegmentStandsOnceInEachEndAndLeavesTheOthersInOrder) {
    Spot& hub = make("home", 200, 200);
    Spot& east = make("wild", 400, 200);
    Spot& south = make("big", 200, 400);
    SpotPath first(&window, &hub, &east, "wild+home", "town", 255, SpotPath::kHalfWidth);
    SpotPath second(&window, &south, &hub, "home+big", "town", 255, SpotPath::kHalfWidth);
    SpotEscapePath third(&window, &hub, &south, "x", "town", 255);
    first.showOnMap();
    second.showOnMap();
    first.showOnMap();
    third.showOnMap();
    EXPECT_EQ(hub.neighbours, (std::vector<SpotElm*>{&first, &second, &third}));
    EXPECT_EQ(east.neighbours, (std::vector<SpotElm*>{&first}));
    EXPECT_EQ(south.neighbours, (std::vector<SpotElm*>{&second, &third}));
    EXPECT_EQ(onScreen(first), 1);
    EXPECT_EQ(first.drawPass(), -2);

    first.removeFromMap();
    EXPECT_FALSE(first.isShown());
    EXPECT_EQ(onScreen(first), 0);
    // Removal drops the segment from its ends without reordering the others.
    EXPECT_EQ(hub.neighbours, (std::vector<SpotElm*>{&second, &third}));
    EXPECT_TRUE(east.neighbours.empty());
    // Its own ends stay, so it can be shown again.
    EXPECT_EQ(first.neighbours, (std::vector<SpotElm*>{&hub, &east}));
    first.showOnMap();
    // A segment shown again goes to the back of the hub's list.
    EXPECT_EQ(hub.neighbours, (std::vector<SpotElm*>{&second, &third, &first}));

    // A stage end empties the grid; a shown segment comes back once, a hidden one not.
    second.removeFromMap();
    endStage();
    first.restoreOnMap();
    second.restoreOnMap();
    first.restoreOnMap();
    EXPECT_EQ(onScreen(first), 1);
    EXPECT_EQ(onScreen(second), 0);

    // A removed spot takes every segment at it off the map.
    hub.showOnMap();
    hub.removeFromMap();
    EXPECT_TRUE(hub.neighbours.empty());
    EXPECT_FALSE(first.isShown());
    EXPECT_FALSE(third.isShown());
    EXPECT_TRUE(south.neighbours.empty());
    EXPECT_EQ(onScreen(first), 0);
}

// routeKey joins the two names with '+', the byte-greater name first. A longer name beats its own
// prefix, and 0x82 compares above ASCII letters, so bytes are compared unsigned. Equal names give
// "s+s".
TEST(SpotPathKey, GreaterNameComesFirstInByteOrder) {
    const struct {
        const char* a;
        const char* b;
        const char* key;
    } cases[] = {
        {"a", "b", "b+a"},
        {"b", "a", "b+a"},
        {"ab", "a", "ab+a"},
        {"a", "ab", "ab+a"},
        {"z", "\x82\xa0", "\x82\xa0+z"}, // a lead byte sorts above ASCII
        {"s", "s", "s+s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeKey(c.a, c.b), c.key) << c.a << " " << c.b;
}

TEST_F(SpotScene, LinkingEitherWayShowsOneSegmentUnderTheKey) {
    SpotObjectMap objects;
    objects["home"] = std::make_unique<Spot>(&window, 100, 100, "town", world->data->findSpot("home"));
    objects["wild"] = std::make_unique<Spot>(&window, 300, 100, "town", world->data->findSpot("wild"));
    // The key is "wild+home", but the first neighbour is the first end named, home.
    SpotPath* made = linkSpotObjects(objects, &window, "home", "wild", "town", 255, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "wild+home");
    EXPECT_EQ(made->neighbours.front(), objects["home"].get());
    made->removeFromMap();
    // Linking the same pair the other way round, with other arguments, returns the existing
    // segment and shows it again. It does not become an escape path, and no new object is added.
    EXPECT_EQ(linkSpotObjects(objects, &window, "wild", "home", "other", 10, true), made);
    EXPECT_TRUE(made->isShown());
    EXPECT_FALSE(made->isEscape());
    EXPECT_EQ(objects.size(), 3u);
    // A segment is a node too: a route may run over several.
    SpotPath* onward = linkSpotObjects(objects, &window, "wild+home", "home", "town", 255, false);
    ASSERT_NE(onward, nullptr);
    EXPECT_EQ(onward->neighbours.front(), made);
    // An unknown end gives nullptr and adds nothing, so the count stays at 4.
    EXPECT_EQ(linkSpotObjects(objects, &window, "home", "nowhere", "town", 255, false), nullptr);
    EXPECT_EQ(objects.size(), 4u);
    // Takes every shown object off the map before the map of objects goes out of scope.
    for (auto& [key, object] : objects)
        if (object->isShown())
            object->removeFromMap();
}

} // namespace

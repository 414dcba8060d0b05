// Fuzz target for battle map bytes: loaded with fixed definitions in either view, the placed
// objects entered into the spatial index, then area graph, route, free-point and view queries.
#include "battle/Block.h"
#include "battle/FieldData.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Unit.h"
#include "gamedata/ContextSettings.h"
#include "platform/Session.h"

#include <cstddef>
#include <cstdint>

namespace {

NewGameStage& fuzzStage() {
    // Built once for the whole run: a headless session, the block pool and a stage whose fixed
    // field and object definitions are the ones the map bytes can name.
    static NewGameStage* stage = [] {
        plat::SessionOptions options = plat::session();
        options.headless = true;
        plat::setSession(options);
        Block::createPool();
        auto* s = new NewGameStage;
        s->setScales();
        MapFieldDef& grass = s->fieldDefs["a"];
        grass.alt = -40;
        grass.altMax = 300;
        grass.edge = true;
        grass.members = {"t", "none"};
        grass.altImages = {"a", "b"};
        // Field b is joined to field a and, like it, marked as an edge.
        s->fieldDefs["b"].joint = "a";
        s->fieldDefs["b"].edge = true;
        s->fieldDefs["w"].type = kWallObject;
        s->objectDefs["t"].image = "t";
        MapObjectDef& wall = s->objectDefs["c"];
        wall.type = kCollObject;
        wall.blocks = true;
        wall.width = 160;
        wall.height = 96;
        s->objectDefs["k"].type = kBreak2Object;
        s->objectDefs["g"].type = kGoalObject;
        s->objectDefs["x"].type = kBoxObject;
        s->objectDefs["f"].type = kFloorObject;
        return s;
    }();
    return *stage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NewGameStage& stage = fuzzStage();
    // The model is also kept across inputs; only the block pool is reset before each load.
    static NewGameModel model(101);
    stage.setModel(&model);
    // Even-sized inputs load in the quota view and odd-sized ones in the other view.
    quotaView = size % 2 == 0;
    Block::resetPool();
    stage.loadMap(nullptr, nullptr, std::span<const uint8_t>(data, size), "fuzz.map");
    model.attachStage(false, &stage);
    // Each object the map placed is entered into the model's spatial index, so the route and
    // free-cell queries below see it.
    for (Chara* object : stage.placedObjects)
        model.insertUnit(object);

    const Rect& r = stage.displayRect;
    // The probes are two points 5 pixels inside opposite corners of the display rectangle, the
    // start point, and a point a third across and halfway down.
    const Point points[4] = {{r.left + 5, r.top + 5},
                             {r.right - 5, r.bottom - 5},
                             stage.startDisplayPoint,
                             {r.right / 3, r.bottom / 2}};
    Unit walker;
    walker.radius = 12;
    for (const Point& from : points)
        for (const Point& to : points) {
            // Every ordered pair, including a point with itself, is routed with both first
            // arguments, 0 and 1.
            model.findRoute(0, nullptr, from, to);
            model.findRoute(1, nullptr, from, to);
        }
    for (const Point& p : points) {
        model.nearestFreeCell(&walker, p.x, p.y, 3);
        stage.groundPointAt(p.x, p.y, true);
        stage.borderPoint(stage.displayCentre, p);
        stage.visibleCells(Rect{p.x - 400, p.y - 300, p.x + 400, p.y + 300});
        // cellAt is only asked when the stage has cells.
        if (stage.hasCells())
            stage.cellAt(p.x, p.y);
    }
    return 0;
}

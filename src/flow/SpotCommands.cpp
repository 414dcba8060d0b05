// The event commands that put spots on the world map and mark them.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/ExpresElement.h"
#include "world/Spot.h"
#include "world/SpotPath.h"

#include <memory>

namespace {

// The gameMode value of the world map, which is the only mode in which the mark commands act.
constexpr int32_t kSpotCommandsWorldMap = 1;
// Mark kind that showSpotMark uses when it gets no second argument.
constexpr int32_t kPersonMark = 3;

bool showSpot(CommandArgs& a) {
    GameEvent& event = a.event;
    const std::string& name = a.literal(0);
    // A name with no spot record does nothing.
    SpotData* record = event.gameData->findSpot(name);
    if (!record)
        return false;
    Spot* spot = event.findSpotObject(name);
    // An object is made only when none is found and none is stored under the name. Its position
    // comes from the scenario's "spot" struct, and its picture is the record's spotImage or else
    // the struct's "image".
    if (!spot && event.spotObjects.find(name) == event.spotObjects.end()) {
        GameData& data = *event.gameData;
        const int32_t x = data.getScenarioStructValue("spot", name, "x").number;
        const int32_t y = data.getScenarioStructValue("spot", name, "y").number;
        const std::string picture =
            record->spotImage.empty() ? data.getScenarioStructValue("spot", name, "image").text : record->spotImage;
        auto made = std::make_unique<Spot>(event.gameWindow, x, y, picture, record);
        spot = made.get();
        event.spotObjects.emplace(name, std::move(made));
    }
    if (spot)
        spot->showOnMap();
    return false;
}

bool hideSpot(CommandArgs& a) {
    const auto it = a.event.spotObjects.find(a.literal(0));
    if (it != a.event.spotObjects.end())
        it->second->removeFromMap();
    return false;
}

// A third argument that is a text names the picture, a number the alpha; a fourth is the alpha.
bool linkSpots(CommandArgs& a, bool escape) {
    GameEvent& event = a.event;
    const std::string& first = a.literal(0);
    const std::string& second = a.literal(1);
    std::string picture;
    int32_t alpha = 255;
    // Only a third argument that is a string expression is a picture name. Otherwise the picture
    // comes from the context setting, with a different key for escape routes.
    const bool named = a.count() > 2 && dynamic_cast<const ExpresString*>(&a.at(2)) != nullptr;
    if (named)
        picture = a.literal(2);
    else if (escape)
        picture = event.gameData->getContextString("spot_escape_route", "route_esc");
    else
        picture = event.gameData->getContextString("spot_route", "route");
    // The alpha is the fourth argument, else a numeric third, else 255. For example, "linkSpot a b
    // 128" gives the route picture with alpha 128.
    if (a.count() > 3)
        alpha = a.number(3);
    else if (a.count() > 2 && !named)
        alpha = a.number(2);
    linkSpotObjects(event.spotObjects, event.gameWindow, first, second, picture, alpha, escape);
    return false;
}

bool linkSpot(CommandArgs& a) {
    return linkSpots(a, false);
}

bool linkEscape(CommandArgs& a) {
    return linkSpots(a, true);
}

bool hideLink(CommandArgs& a) {
    // Only an entry that is a path is removed, so a spot object stored under the same key stays.
    const auto it = a.event.spotObjects.find(routeKey(a.literal(0), a.literal(1)));
    if (it != a.event.spotObjects.end() && isSpotPath(it->second.get()))
        it->second->removeFromMap();
    return false;
}

void markOne(Spot& spot, int32_t kind) {
    // Zero and positive kinds show a mark. On a shown spot, -1 shows the fire and any other
    // negative kind hides it.
    if (kind >= 0)
        spot.showMark(kind);
    else if (spot.isShown())
        spot.fire.show(kind == -1);
}

bool showSpotMark(CommandArgs& a) {
    GameEvent& event = a.event;
    const std::string name = a.text(0);
    // The name is read with a.text here, unlike the literal used by the other spot commands.
    const int32_t kind = a.count() > 1 ? a.number(1) : kPersonMark;
    if (event.gameMode != kSpotCommandsWorldMap)
        return false;
    GameData& data = *event.gameData;
    // A spot object's own name is tried first, then the spot where the named person stands, then
    // every shown spot of the named power.
    if (Spot* spot = event.findSpotObject(name)) {
        markOne(*spot, kind);
        return false;
    }
    // A person marks the spot where it stands; a roaming one, or one whose spot has no object,
    // leaves the name to the powers.
    if (const UnitData* person = data.findPerson(name)) {
        const SpotData* home = person->getSpot();
        if (Spot* spot = home ? event.findSpotObject(home->id) : nullptr) {
            markOne(*spot, kind);
            return false;
        }
    }
    if (PowerData* power = data.findPower(name)) {
        for (SpotData* owned : power->getSpots()) {
            Spot* spot = owned->getMapObject();
            if (spot->isShown())
                markOne(*spot, kind);
        }
    }
    return false;
}

bool hideSpotMark(CommandArgs& a) {
    // Clears the marks through hideSpotMarks, and only on the world map.
    if (a.event.gameMode == kSpotCommandsWorldMap)
        a.event.hideSpotMarks();
    return false;
}

} // namespace

// Maps each spot command name to its handler. The table is built once, on first use.
const std::vector<CommandEntry>& spotCommands() {
    static const std::vector<CommandEntry> table = {
        {"showSpot", showSpot},
        {"hideSpot", hideSpot},
        {"linkSpot", linkSpot},
        {"linkEscape", linkEscape},
        {"hideLink", hideLink},
        {"showSpotMark", showSpotMark},
        {"hideSpotMark", hideSpotMark},
    };
    return table;
}

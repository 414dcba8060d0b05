#pragma once
// A generated world of 500 spots and 20 powers for the world-turn benchmarks: spots in a ring, each
// linked by a route to the next and to the one ten further; each power owns a run of 25 spots with
// its lord and two leaders of three soldiers on each.
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"
#include "world/SpotPath.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace benchworld {

constexpr int32_t kSpots = 500;
constexpr int32_t kPowers = 20;

struct World {
    GameData data;
    GameCtrl ctrl;
    GameEvent event;
};

// The ring's powers and spots after the given units: power i owns spots i * perPower onward, its
// lord (a talent of level 30 with the lord's items) stands in its first spot, and every spot holds
// two "tleader".
inline std::string ringScript(int32_t spots, int32_t powers, const std::string& lordItems) {
    std::string text;
    const int32_t perPower = spots / powers;
    for (int32_t p = 0; p < powers; ++p) {
        const std::string id = "p" + std::to_string(p);
        text += "unit lord" + id + "\n{\n\tclass = tsol\n\ttalent = on\n\tlevel = 30\n" + lordItems + "}\n";
        text += "power " + id + "\n{\n\tmaster = lord" + id + "\n\tmember = ";
        for (int32_t s = 0; s < perPower; ++s)
            text += (s ? ", s" : "s") + std::to_string(p * perPower + s);
        text += "\n}\n";
    }
    for (int32_t s = 0; s < spots; ++s) {
        text += "spot s" + std::to_string(s) + "\n{\n\tgain = 40\n\tmember = ";
        if (s % perPower == 0)
            text += "lordp" + std::to_string(s / perPower) + ", ";
        text += "tleader, tleader\n}\n";
    }
    return text;
}

// The world of the script: its spots shown on the map, spot s at (s * xStep, s * yStep) modulo
// 1900, each linked to the next and to the one farStep further; its powers in the turn order.
inline void buildRing(World& w, const std::string& text, int32_t spots, int32_t powers, int32_t farStep,
                      int32_t xStep, int32_t yStep) {
    GameData& data = w.data;
    data.gameCtrl = &w.ctrl;
    data.gameEvent = &w.event;
    w.ctrl.gameData = &data;
    w.event.gameData = &data;
    static const ScriptFile file{"world.dat", "world.dat"};
    if (data.scripts.parser().parseScriptText(text, file))
        std::abort();
    data.addBuiltinSkills();
    data.readTuningValues();
    data.gainPer = 100;
    for (int32_t s = 0; s < spots; ++s)
        data.getOrLoadSpot("s" + std::to_string(s));
    for (int32_t p = 0; p < powers; ++p)
        w.ctrl.addPower(*data.registerPower(*data.getOrLoadPower("p" + std::to_string(p))));
    for (int32_t s = 0; s < spots; ++s) {
        const std::string name = "s" + std::to_string(s);
        auto object = std::make_unique<Spot>(nullptr, s * xStep % 1900, s * yStep % 1900, "", data.findSpot(name));
        object->shown = true;
        w.event.spotObjects[name] = std::move(object);
    }
    for (int32_t s = 0; s < spots; ++s)
        for (int32_t step : {1, farStep})
            linkSpotObjects(w.event.spotObjects, nullptr, "s" + std::to_string(s),
                            "s" + std::to_string((s + step) % spots), "", 255, false);
}

inline World& world() {
    static World* built = [] {
        auto* w = new World;
        const std::string text = "context\n{\n\tdefault_ending = off\n}\n"
                                 "class tsol\n{\n\trace = human\n\texp = 10\n\texp_mul = 110\n\tcost = 12\n}\n"
                                 "unit tleader\n{\n\tclass = tsol\n\tlevel = 5\n\tmember = tsol*3\n}\n" +
                                 ringScript(kSpots, kPowers, "");
        buildRing(*w, text, kSpots, kPowers, 10, 7, 13);
        GameData& data = w->data;
        for (int32_t p = 0; p + 1 < kPowers; ++p) {
            PowerData& a = *data.findPower("p" + std::to_string(p));
            PowerData& b = *data.findPower("p" + std::to_string(p + 1));
            data.setFriendship(a, b, 100);
            a.diplomacyTurns[b.id] = 0;
        }
        return w;
    }();
    return *built;
}

} // namespace benchworld

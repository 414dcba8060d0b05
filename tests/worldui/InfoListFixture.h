#pragma once
// The base of the powers and persons lists' tests: the world windows' fixture with the world's
// spots placed on the map, the list let go at the end, and helpers that open the list and point
// at its column heads and rows.
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "world/Spot.h"
#include "worldui/WorldWndFixture.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace infolisttest {

template <class Wnd> class InfoListFixture : public worldwndtest::WorldWndFixture<Wnd> {
  protected:
    void tearDownOthers() override { this->window.reset(nullptr, nullptr); }

    // The spots' map objects, shown, 100 pixels apart from x 100 on a line at y 200.
    void placeSpots(std::initializer_list<const char*> names) {
        int32_t x = 100;
        for (const char* name : names) {
            auto object = std::make_unique<Spot>(nullptr, x, 200, "", this->data().findSpot(name));
            object->shown = true;
            this->world->event.spotObjects[name] = std::move(object);
            x += 100;
        }
    }
    Spot& spot(const char* name) { return *this->world->event.findSpotObject(name); }

    void openList() {
        this->window.open();
        this->finishOpening();
    }
    // Screen points on a column head and on a drawn row's name, the list scrolled as it is.
    Point head(int32_t column) const {
        const Rect r = this->window.headRect(column);
        return Point{this->window.rect.left + r.left + 8, this->window.rect.top + r.top + 8};
    }
    Point onRow(int32_t row) const {
        const Rect r = Wnd::nameCell(row);
        return Point{this->window.rect.left + this->window.contentViewRect.left + r.left + 20,
                     this->window.rect.top + this->window.contentViewRect.top + r.top + 6 - this->window.scrollOffset()};
    }
    void pressHead(int32_t column, bool left) { this->clickAt(head(column), left); }
};

} // namespace infolisttest

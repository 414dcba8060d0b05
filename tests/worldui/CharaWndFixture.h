#pragma once
// A troop formation window on a small world: soldiers of one race that take each other in, two of
// another race, a leader that takes in women only, the played person leading its own troop
// first, and helpers that lay out
// troops and point at cells on screen.
#include "worldui/CharaWnd.h"

#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cwtest {

inline const char* const kWorld = R"(
race human
{
	name = 人
}
race orc
{
	name = 鬼
}
class soldier
{
	name = 兵士
	exp = 100
	exp_mul = 110
	race = human
	t_price = 100
}
class brute
{
	name = 鬼兵
	exp = 100
	exp_mul = 110
	race = orc
	t_price = 100
}
class picky
{
	name = 姫騎士
	exp = 100
	exp_mul = 110
	race = human
	friend = female
	same_friend = off
	t_price = 100
}
class smitten
{
	name = 恋騎士
	exp = 100
	exp_mul = 110
	race = human
	friend = female, fa
	same_friend = off
	t_price = 100
}
class capped
{
	name = 古兵
	exp = 100
	exp_mul = 110
	race = human
	t_price = 100
	level_max = 3
}
unit cw_p
{
	class = soldier
	name = 主
}
)";

// Records what the window asks of the world around it.
class RecordingCharaWnd : public CharaWnd {
  public:
    std::vector<std::string> sounds, helps, statusShown, tempShown;
    int32_t statusCloses = 0;
    UnitData* statusUnit = nullptr;

  protected:
    void playSoundNamed(std::string_view name) override { sounds.emplace_back(name); }
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
    void showStatus(UnitData& unit) override {
        statusUnit = &unit;
        statusShown.push_back(unit.id);
    }
    void closeStatus() override {
        statusUnit = nullptr;
        ++statusCloses;
    }
    UnitData* statusPerson() override { return statusUnit; }
    void showTempStatus(const UnitData& unit) override { tempShown.push_back(unit.id); }
};

class Fixture : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        window.setup();
        newWorld();
    }
    // A new world and the window reset on it, as at a stage start.
    void newWorld() {
        window.close(false);
        dialogWnd.queue.clear();
        world = gdtest::load(kWorld);
        world->ctrl.phase = 2;
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        dialogWnd.reset(&game, &player);
        window.reset(&game, &player);
        window.sounds.clear();
        window.helps.clear();
        window.statusShown.clear();
        window.tempShown.clear();
        window.statusUnit = nullptr;
        data().setVariableInt("capacity", 3, true);
        data().setVariableInt("money", 10000, true);
        data().setVariableInt("training", 100, true);
        UnitData& p = make("cw_p", "soldier");
        p.isPlayerPerson = true;
        p.isLeader = true;
        p.sortPriority = 0;
        p.level = 10;
        data().playerPerson = &p;
    }
    void TearDown() override {
        window.close(false);
        window.reset(nullptr, nullptr);
        dialogWnd.queue.clear();
        dialogWnd.reset(nullptr, nullptr);
        buttonFlashMark.hide(&game);
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    GameData& data() { return *world->data; }

    // A person of the class under the given id, in the player's hand.
    UnitData& make(const std::string& id, const std::string& cls) {
        UnitData* p = data().findPerson(id);
        if (!p) {
            p = data().createPerson(cls, false, false);
            data().renamePerson(*p, id);
        }
        p->isActor = true;
        return *p;
    }
    // A troop: the leader and its member ids (persons made as soldiers unless they exist).
    UnitData& troop(const std::string& leader, std::initializer_list<std::string> members, int32_t priority,
                    const std::string& cls = "soldier") {
        UnitData& l = make(leader, cls);
        l.isLeader = true;
        l.sortPriority = priority;
        l.troopMembers.clear();
        for (const std::string& m : members) {
            l.troopMembers.push_back(m);
            if (m.rfind("gone", 0) != 0)
                make(m, "soldier");
        }
        return l;
    }
    UnitData& person(const std::string& id) { return *data().findPerson(id); }

    void openWindow() {
        window.open(Point{100, 100});
        for (int i = 0; i < 12; ++i)
            window.act();
        window.sounds.clear();
        // The test screen is narrower than the window's place left of the centre.
        const int32_t w = window.rect.right - window.rect.left, h = window.rect.bottom - window.rect.top;
        window.rect = Rect{0, 0, w, h};
        window.finalRect = window.rect;
    }
    // A screen point inside a content rectangle, the list scrolled as it is.
    Point at(const Rect& r) const {
        return Point{window.rect.left + window.contentViewRect.left + r.left + 8,
                     window.rect.top + window.contentViewRect.top + r.top + 8 - window.scrollOffset()};
    }
    Point cell(int32_t row, int32_t column) const { return at(CharaWnd::cellRect(row, column)); }
    Point label(int32_t row, int32_t column) const { return at(CharaWnd::levelRect(row, column)); }

    // A right drag from one cell to another over the frame loop's handlers.
    void drag(const Point& from, const Point& to) {
        window.onPress(false, from.x, from.y);
        window.onPress(false, to.x, to.y);
        window.onRelease(to.x, to.y);
    }
    void drag(int32_t row, int32_t column, int32_t toRow, int32_t toColumn) {
        drag(cell(row, column), cell(toRow, toColumn));
    }

    // "leader: m1 m2" per shown troop in priority order.
    std::vector<std::string> troops() {
        std::vector<UnitData*> leaders = data().getActorLeaders();
        std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareSortPriority);
        std::vector<std::string> out;
        for (const UnitData* l : leaders) {
            std::string line = l->id + ":";
            for (const std::string& m : l->troopMembers)
                line += " " + m;
            out.push_back(line);
        }
        return out;
    }
    std::string lastNotice() const { return dialogWnd.queue.empty() ? std::string() : dialogWnd.queue.back().text; }

    std::unique_ptr<gdtest::World> world;
    RecordingCharaWnd window;
};

} // namespace cwtest

/*
 * Runs the battle clock window. setup styles it once, reset attaches it before each battle, and
 * startBattle sets the limit and both sides. startBattle also builds the four shared bonus lines
 * from game variables and power texts, then draws and opens the window. draw fills seven rows from
 * the fixed kTimeLines table, with labels on the left and numbers on the right. Kill counts and
 * side names come from the controller's battle state, and tick moves the clock once per call.
 */
#include "battle/TimeWnd.h"

#include "battle/BattleHost.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/GameData.h"
#include "platform/Font.h"

#include <climits>
#include <string>

namespace {

// One row of the window: its rectangle, font height and text colour.
struct TimeLine {
    Rect rect;
    int32_t fontHeight;
    uint32_t colour;
};

// The clock, the attacking and the defending power, then the four ranks of kills.
constexpr TimeLine kTimeLines[7] = {
    {{4, 4, 196, 24}, 16, 0xFFFF00},    {{4, 28, 196, 48}, 16, 0xC8C8FF},  {{4, 48, 196, 68}, 16, 0xFFC8C8},
    {{4, 72, 196, 88}, 14, 0xFFFFFF},   {{4, 88, 196, 104}, 14, 0xFFFFFF}, {{4, 104, 196, 120}, 14, 0xFFFFFF},
    {{4, 120, 196, 136}, 14, 0xFFFFFF},
};

// Pairs the game variable holding a rank's bonus per kill with the power item whose text names the
// rank.
struct BonusName {
    const char* variable;
    const char* powerItem;
};

constexpr BonusName kBonusNames[4] = {{"bonus_general", "general"},
                                      {"bonus_guard", "guard"},
                                      {"bonus_cap", "captain"},
                                      {"bonus_sld", "soldier"}};

} // namespace

// Shared by every TimeWnd and overwritten at each startBattle.
std::string TimeWnd::bonusLines[4];

const BattleState& TimeWnd::event() const {
    return battleHost().windowState(controller);
}

void TimeWnd::setup() {
    name = "corps";
    wearSkin(1, 128);
    // The clock's skin keeps its own alpha whatever "wnd_alpha" says.
    skinAlpha = configuredSkinAlpha = 128;
    hasCloseBox = false;
    movable = false;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

void TimeWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // The clock reads none until startBattle sets it.
    timeLimit = clock = kNoneValue;
}

void TimeWnd::startBattle(int32_t limit, Person* attacker, Person* defender) {
    timeLimit = limit;
    // A none limit starts the clock at 0 to count up; any other limit starts it at the limit.
    clock = limit == kNoneValue ? 0 : limit;
    attackerSide = attacker;
    defenderSide = defender;
    GameData& gameData = data();
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t bonus = gameData.getVariable(kBonusNames[k].variable).value;
        // Each line is the power text, two spaces and "$" with the bonus: a bonus of 300 ends in "
        // $300".
        bonusLines[k] =
            gameData.getBattlePowerText(kBonusNames[k].powerItem, false) + "  $" + std::to_string(bonus);
    }
    // The contents are drawn unpresented first. An open window is only presented; a closed one is
    // opened with a rectangle of the window's size at the origin.
    draw(false);
    if (isOpen(false)) {
        present(true);
        return;
    }
    rect =
        Rect{0, 0, static_cast<int32_t>(rectWidth(windowRect)), static_cast<int32_t>(rectHeight(windowRect))};
    open(nullptr);
}

int32_t TimeWnd::livingUnits(const Person* commander) {
    if (!commander)
        return 0;
    int32_t count = 0;
    // Null entries and dead units are skipped.
    for (const Unit* unit : commander->units)
        if (unit && !unit->dead)
            ++count;
    return count;
}

void TimeWnd::draw(bool presentIt) {
    // A present request on a closed window returns without drawing.
    if (presentIt && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    // Filling with the key colour clears the previous texts before the rows are redrawn.
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    GameData& gameData = data();
    const int32_t* kills = event().killCounts;
    const std::string labels[7] = {
        "残り時間",
        event().sideName(gameData, true),
        event().sideName(gameData, false),
        bonusLines[0],
        bonusLines[1],
        bonusLines[2],
        bonusLines[3],
    };
    // Each power's line counts the other side's units.
    const int32_t numbers[7] = {
        clock, livingUnits(defenderSide), livingUnits(attackerSide), kills[0], kills[1], kills[2], kills[3]};
    // Each row draws its label and its number in the same font and colour, aligned to opposite
    // ends of the row's rectangle.
    for (int32_t i = 0; i < 7; ++i) {
        const TimeLine& line = kTimeLines[i];
        const plat::Font* font = sharedFont(line.fontHeight, false);
        drawLine(dst, font, labels[i], line.rect, line.colour, LineAlign::Left);
        drawLine(dst, font, std::to_string(numbers[i]), line.rect, line.colour, LineAlign::Right);
    }
    if (presentIt)
        present(false);
}

void TimeWnd::tick() {
    if (timeLimit == kNoneValue) {
        // A clock that counts up would wrap after years of ticks; it stops short of that.
        if (clock < INT32_MAX)
            ++clock;
        return;
    }
    // A counting-down clock stops at 0 and is redrawn only when it changes.
    if (clock <= 0)
        return;
    --clock;
    draw(true);
}

int32_t TimeWnd::timeLeft() const {
    return timeLimit == kNoneValue ? INT32_MAX : clock;
}

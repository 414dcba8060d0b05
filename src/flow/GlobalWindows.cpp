#include "flow/GlobalWindows.h"

#include "battle/BattleStatusWnd.h"
#include "battle/BattleWnd.h"
#include "battle/CorpsWnd.h"
#include "battle/GroupWnd.h"
#include "battle/LifeLevelWnd.h"
#include "battle/LifeWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/PauseWnd.h"
#include "battle/TimeWnd.h"
#include "battle/TroopWnd.h"
#include "flow/BattleWindowLinks.h"
#include "flow/ChoiceWnd.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/HelpWnd.h"
#include "flow/LoadWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/PictureWnd.h"
#include "flow/PowerSelectWnd.h"
#include "flow/SaveWnd.h"
#include "flow/ScenarioSelectWnd.h"
#include "flow/ScreenTextWnd.h"
#include "flow/ToolWnd.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMemberWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/TurnWnd.h"

namespace {

// Never freed: windows are destroyed at exit, and their records must outlive them.
std::vector<WindowRecord>& records() {
    static auto* log = new std::vector<WindowRecord>();
    return *log;
}

// Constant-initialised, so it is there before the first window is built.
WindowRecordListener recordListener = nullptr;

void record(WindowEvent event, const char* name, const void* window) {
    const WindowRecord entry{event, name, window};
    records().push_back(entry);
    if (recordListener)
        recordListener(entry);
}

// Defined right after its window: built just after it and destroyed just before it, so its
// records follow the window's own life.
class Registered {
  public:
    Registered(const char* name, const void* window) : name_(name), window_(window) {
        record(WindowEvent::Built, name_, window_);
    }
    ~Registered() { record(WindowEvent::Destroyed, name_, window_); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

  private:
    const char* name_;
    const void* window_;
};

template <class Window>
void layOut(const char* name, Window& window) {
    window.setup();
    record(WindowEvent::LaidOut, name, &window);
}

} // namespace

// The windows in their fixed order, all in this one file so that the language's order of
// construction (and its reverse at exit) holds.
MiniMapWnd miniMapWnd;
const Registered miniMapWndRow("miniMapWnd", &miniMapWnd);
CorpsWnd corpsWnd;
const Registered corpsWndRow("corpsWnd", &corpsWnd);
TroopWnd troopWnd;
const Registered troopWndRow("troopWnd", &troopWnd);
BattleStatusWnd battleStatusWnd;
const Registered battleStatusWndRow("battleStatusWnd", &battleStatusWnd);
AllLifeWnd allLifeWnd;
const Registered allLifeWndRow("allLifeWnd", &allLifeWnd);
PauseWnd pauseWnd;
const Registered pauseWndRow("pauseWnd", &pauseWnd);
LifeLevelWnd lifeLevelWnd;
const Registered lifeLevelWndRow("lifeLevelWnd", &lifeLevelWnd);
GroupWnd groupWnd;
const Registered groupWndRow("groupWnd", &groupWnd);
HelpWnd helpWnd;
const Registered helpWndRow("helpWnd", &helpWnd);
TimeWnd timeWnd;
const Registered timeWndRow("timeWnd", &timeWnd);
CharaWnd charaWnd;
const Registered charaWndRow("charaWnd", &charaWnd);
HeroMemberWnd heroMemberWnd;
const Registered heroMemberWndRow("heroMemberWnd", &heroMemberWnd);
MenuWnd menuWnd;
const Registered menuWndRow("menuWnd", &menuWnd);
HeroMenuWnd heroMenuWnd;
const Registered heroMenuWndRow("heroMenuWnd", &heroMenuWnd);
MenuWnd menuWnd2;
const Registered menuWnd2Row("menuWnd2", &menuWnd2);
// 16: warWnd.
MercenaryWnd mercenaryWnd;
const Registered mercenaryWndRow("mercenaryWnd", &mercenaryWnd);
MercenaryWnd spotMercenaryWnd;
const Registered spotMercenaryWndRow("spotMercenaryWnd", &spotMercenaryWnd);
BrigadeWnd brigadeWnd;
const Registered brigadeWndRow("brigadeWnd", &brigadeWnd);
StatusWnd statusWnd;
const Registered statusWndRow("statusWnd", &statusWnd);
TempStatusWnd tempStatusWnd;
const Registered tempStatusWndRow("tempStatusWnd", &tempStatusWnd);
ClassChgWnd classChgWnd;
const Registered classChgWndRow("classChgWnd", &classChgWnd);
SaveWnd saveWnd;
const Registered saveWndRow("saveWnd", &saveWnd);
LoadWnd loadWnd;
const Registered loadWndRow("loadWnd", &loadWnd);
// Each keeps only the other's address, to close it when it opens.
const bool slotWindowsPaired = (pairSlotWindows(saveWnd, loadWnd), true);
BattleWnd battleWnd;
const Registered battleWndRow("battleWnd", &battleWnd);
PowersInfoWnd powersInfoWnd;
const Registered powersInfoWndRow("powersInfoWnd", &powersInfoWnd);
PersonsInfoWnd personsInfoWnd;
const Registered personsInfoWndRow("personsInfoWnd", &personsInfoWnd);
ToolWnd toolWnd;
const Registered toolWndRow("toolWnd", &toolWnd);
TurnWnd turnWnd;
const Registered turnWndRow("turnWnd", &turnWnd);
// 30: diploWnd.
DungeonWnd dungeonWnd;
const Registered dungeonWndRow("dungeonWnd", &dungeonWnd);
ChoiceWnd choiceWnd;
const Registered choiceWndRow("choiceWnd", &choiceWnd);
PoliticsWnd politicsWnd;
const Registered politicsWndRow("politicsWnd", &politicsWnd);
PoliWnd poliWnd;
const Registered poliWndRow("poliWnd", &poliWnd);
DialogWnd dialogWnd;
const Registered dialogWndRow("dialogWnd", &dialogWnd);
MessageWnd messageWnd;
const Registered messageWndRow("messageWnd", &messageWnd);
NameLabelWnd nameLabelWnd;
const Registered nameLabelWndRow("nameLabelWnd", &nameLabelWnd);
PictureWnd pictureWnd[1];
const Registered pictureWndRow("pictureWnd", &pictureWnd[0]);
// Keeps only the panel's address, so the panel may be built after it.
ScenarioSelectWnd scenarioSelectWnd{scenarioTextWnd};
const Registered scenarioSelectWndRow("scenarioSelectWnd", &scenarioSelectWnd);
ScenarioTextWnd scenarioTextWnd;
const Registered scenarioTextWndRow("scenarioTextWnd", &scenarioTextWnd);
PowerSelectWnd powerSelectWnd;
const Registered powerSelectWndRow("powerSelectWnd", &powerSelectWnd);
PersonSelectWnd personSelectWnd;
const Registered personSelectWndRow("personSelectWnd", &personSelectWnd);
const bool selectionWindowsPaired = (pairSelectionWindows(powerSelectWnd, personSelectWnd), true);
DetailWnd detailWnd;
const Registered detailWndRow("detailWnd", &detailWnd);
ScreenTextWnd screenTextWnd;
const Registered screenTextWndRow("screenTextWnd", &screenTextWnd);

namespace {

// Built after every window, so destroyed before any: from then on no window may be touched.
bool windowsGone = false;
struct WindowsGoneMark {
    ~WindowsGoneMark() { windowsGone = true; }
} windowsGoneMark;

} // namespace

void initWindows() {
    linkBattleWindows();
    layOut("miniMapWnd", miniMapWnd);
    layOut("corpsWnd", corpsWnd);
    layOut("troopWnd", troopWnd);
    layOut("battleStatusWnd", battleStatusWnd);
    layOut("allLifeWnd", allLifeWnd);
    layOut("pauseWnd", pauseWnd);
    layOut("lifeLevelWnd", lifeLevelWnd);
    layOut("groupWnd", groupWnd);
    layOut("helpWnd", helpWnd);
    layOut("timeWnd", timeWnd);
    // menuWnd2 keeps its constructed state: nothing opens it.
    layOut("menuWnd", menuWnd);
    layOut("charaWnd", charaWnd);
    // spotMercenaryWnd is built but never laid out: nothing opens it.
    layOut("mercenaryWnd", mercenaryWnd);
    layOut("brigadeWnd", brigadeWnd);
    layOut("statusWnd", statusWnd);
    layOut("tempStatusWnd", tempStatusWnd);
    layOut("classChgWnd", classChgWnd);
    layOut("saveWnd", saveWnd);
    layOut("loadWnd", loadWnd);
    layOut("toolWnd", toolWnd);
    layOut("turnWnd", turnWnd);
    layOut("choiceWnd", choiceWnd);
    layOut("dialogWnd", dialogWnd);
    layOut("messageWnd", messageWnd);
    layOut("nameLabelWnd", nameLabelWnd);
    layOut("detailWnd", detailWnd);
    layOut("screenTextWnd", screenTextWnd);
    for (PictureWnd& window : pictureWnd)
        layOut("pictureWnd", window);
    // The selection windows and the scenario list are laid out too: they open.
    layOut("powerSelectWnd", powerSelectWnd);
    layOut("personSelectWnd", personSelectWnd);
    layOut("scenarioSelectWnd", scenarioSelectWnd);
    layOut("scenarioTextWnd", scenarioTextWnd);
    // The world-map windows whose own set-up asks for a layout join here when built.
    layOut("heroMemberWnd", heroMemberWnd);
    layOut("heroMenuWnd", heroMenuWnd);
    layOut("powersInfoWnd", powersInfoWnd);
    layOut("personsInfoWnd", personsInfoWnd);
    layOut("dungeonWnd", dungeonWnd);
    layOut("politicsWnd", politicsWnd);
    layOut("poliWnd", poliWnd);
}

void detachWindowsOf(const Player* player) {
    FrameWnd* const windows[] = {&miniMapWnd,      &corpsWnd,          &troopWnd,        &battleStatusWnd,
                                 &allLifeWnd,      &pauseWnd,          &lifeLevelWnd,    &groupWnd,
                                 &helpWnd,         &timeWnd,           &menuWnd,         &menuWnd2,
                                 &charaWnd,        &mercenaryWnd,      &spotMercenaryWnd, &brigadeWnd,
                                 &statusWnd,       &tempStatusWnd,     &classChgWnd,
                                 &battleWnd,       &toolWnd,           &turnWnd,         &dungeonWnd,
                                 &politicsWnd,     &poliWnd,
                                 &choiceWnd,       &dialogWnd,         &messageWnd,      &nameLabelWnd,
                                 &pictureWnd[0],   &scenarioSelectWnd, &scenarioTextWnd, &powerSelectWnd,
                                 &personSelectWnd, &detailWnd,         &screenTextWnd,
                                 &powersInfoWnd,   &personsInfoWnd,    &saveWnd,         &loadWnd,
                                 &heroMemberWnd,   &heroMenuWnd};
    // A player the program's exit destroys outlives the windows.
    if (windowsGone)
        return;
    for (FrameWnd* window : windows) {
        if (!player || window->controller != player)
            continue;
        // The game window goes with the player: nothing may be drawn or closed through it.
        window->opened = false;
        window->hidden = false;
        window->attached = false;
        window->gameWindow = nullptr;
        window->controller = nullptr;
    }
}

const std::vector<WindowRecord>& windowRecords() {
    return records();
}

void setWindowRecordListener(WindowRecordListener listener) {
    recordListener = listener;
}

#pragma once
// The global window instances of the game flow, as the start-up and the end of the run see them.
// One registry (GlobalWindows.cpp) builds them before the program entry in a fixed order and
// destroys them at exit in the reverse order; windows are never made or deleted in between, so the
// player's open-window list may keep their addresses.
#include <vector>

class ChoiceWnd;
class DetailWnd;
class DialogWnd;
class HelpWnd;
class MenuWnd;
class MessageWnd;
class NameLabelWnd;
class PersonSelectWnd;
class PictureWnd;
class Player;
class PowerSelectWnd;
class ScenarioSelectWnd;
class ScenarioTextWnd;
class ScreenTextWnd;
class ToolWnd;

extern HelpWnd helpWnd;
extern MenuWnd menuWnd;
// Never opened; closing operations close it all the same.
extern MenuWnd menuWnd2;
extern ToolWnd toolWnd;
extern ChoiceWnd choiceWnd;
extern DialogWnd dialogWnd;
extern MessageWnd messageWnd;
extern NameLabelWnd nameLabelWnd;
// An array, so that the picture operations work with any number of picture windows.
extern PictureWnd pictureWnd[1];
extern ScenarioSelectWnd scenarioSelectWnd;
extern ScenarioTextWnd scenarioTextWnd;
// Paired with each other by the registry.
extern PowerSelectWnd powerSelectWnd;
extern PersonSelectWnd personSelectWnd;
extern DetailWnd detailWnd;
extern ScreenTextWnd screenTextWnd;

// Start-up: runs the layout of every global window once.
void initWindows();
// End of the run: frees the cache of event pictures.
void releaseEventPictures();
// A player that goes (a test's, or the run's at exit) leaves no window pointing at it or at its
// game window.
void detachWindowsOf(const Player* player);

// What the registry did, in order, so that its orders can be seen: each window built, each layout
// initWindows ran, each window destroyed.
enum class WindowEvent { Built, LaidOut, Destroyed };
struct WindowRecord {
    WindowEvent event;
    const char* name; // the instance's name
    const void* window;
};
const std::vector<WindowRecord>& windowRecords();
// Also told of every record as it is made: the destruction happens after the program's end, where
// only a listener (in a process of its own) can see it.
using WindowRecordListener = void (*)(const WindowRecord& record);
void setWindowRecordListener(WindowRecordListener listener);

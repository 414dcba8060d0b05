/*
 * Starts a run: it takes the instance lock, splits the command line into four words and picks the
 * screen mode and size. It then opens the window and finds the scenario folders, offering a list
 * box when there are several. Then debug_paper.txt is read, the game runs, and everything is taken
 * down in reverse order. One window procedure tracks activation and passes events to the chooser
 * list while that list exists. Script files can also be scrambled in place when the debug paper
 * asks for it.
 */
#include "engine/ProgramEntry.h"

#include "base/DataPath.h"
#include "engine/GameMngBase.h"
#include "engine/GameRun.h"
#include "base/Globals.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/InstanceLock.h"
#include "platform/ListBox.h"
#include "platform/PathResolver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// This name is shown in the list in place of the folder "a_default".
const std::string kStandardName = "はじまりの大陸";

// The window is made and released inside programMain; mainWindow answers it in between.
std::unique_ptr<plat::Window> theWindow;

// The chooser's two controls; they live until the choice is confirmed.
struct Chooser {
    std::vector<ScenarioEntry> entries;
    std::unique_ptr<plat::Font> font;
    std::unique_ptr<plat::ListBox> list;
    plat::Rect label;
};
// The chooser is null except between listScenarioFolders finding several folders and the end of
// confirmScenarioChoice.
std::unique_ptr<Chooser> chooser;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The one window procedure: activation, and the list's double click.
void onScenarioListDoubleClick();
void mainWindowProc(const plat::Event& e) {
    if (e.type == plat::EventType::Activate) {
        windowActive = true;
    } else if (e.type == plat::EventType::Deactivate) {
        windowActive = false;
        // Losing focus flushes the game mouse of the running manager, when its window has one.
        if (GameMouse* mouse = runningManager().gameWindow.mouse())
            mouse->flush();
    }
    if (chooser && chooser->list && chooser->list->handle(e))
        onScenarioListDoubleClick();
}

void onScenarioListDoubleClick() {
    const int32_t index = chooser->list->selected();
    // No selection (-1) or a stale index chooses nothing.
    if (index < 0 || static_cast<size_t>(index) >= chooser->entries.size())
        return;
    chooseScenarioFolder(chooser->entries[static_cast<size_t>(index)]);
}

void drawChooser() {
    // Each redraw builds the whole screen: black background, the label band, the centred caption,
    // then the list.
    plat::Bitmap frame(screenWidth, screenHeight);
    plat::fillRect(frame, plat::Rect{0, 0, screenWidth, screenHeight}, 0x000000);
    plat::fillRect(frame, chooser->label, plat::kFaceColour);
    if (chooser->font) {
        const std::string text = "シナリオを選択してください（ﾀﾞﾌﾞﾙｸﾘｯｸで決定）";
        const int32_t w = chooser->font->measure(text);
        const int32_t x = chooser->label.left + (chooser->label.right - chooser->label.left - w) / 2;
        chooser->font->draw(frame, x, chooser->label.top, text, 0x000000, chooser->label);
    }
    chooser->list->draw(frame);
    theWindow->presentBitmap(frame);
}

// A list of several folders, or nothing when none or one (taken at once) was found.
bool listScenarioFolders() {
    // A single folder is taken without asking. false is answered then, so programMain looks at
    // scenarioFolder to tell success from finding none.
    auto entries = findScenarioFolders();
    if (entries.empty())
        return false;
    if (entries.size() == 1) {
        chooseScenarioFolder(entries.front());
        return false;
    }
    chooser = std::make_unique<Chooser>();
    chooser->entries = std::move(entries);
    chooser->font = plat::Font::create(16, 400);
    // The list is a 400 x 400 box centred on the screen; the label is 600 wide, 64 to 40 pixels
    // above it.
    const plat::Rect box{(screenWidth - 400) / 2, (screenHeight - 400) / 2, (screenWidth - 400) / 2 + 400,
                         (screenHeight - 400) / 2 + 400};
    chooser->list = std::make_unique<plat::ListBox>(box, chooser->font.get());
    for (const auto& e : chooser->entries)
        chooser->list->addItem(e.name == "a_default" ? kStandardName : e.name);
    chooser->label = plat::Rect{(screenWidth - 600) / 2, box.top - 64, (screenWidth - 600) / 2 + 600, box.top - 40};
    return true;
}

bool confirmScenarioChoice() {
    bool result = true;
    // If the folder is already set (one folder found, or the debug paper chose one), the chooser
    // is skipped and true is answered.
    while (scenarioFolder.empty()) {
        drawChooser();
        plat::Event e;
        bool quit = false;
        // The 500 ms wait redraws the chooser at least twice a second. The inner loop then drains
        // every queued event.
        if (theWindow->waitEvent(e, 500)) {
            do {
                if (e.type == plat::EventType::Quit) {
                    quit = true;
                    break;
                }
                mainWindowProc(e);
                if (scenarioFolder.empty())
                    continue;
                // scenarioFolder always ends in "/", so dropping the last byte gives the folder
                // name.
                const std::string name = scenarioFolder.substr(0, scenarioFolder.size() - 1);
                const std::string shown = name == "a_default" ? "はじまりの大陸（標準シナリオ）" : name;
                if (plat::askYesNo(shown + "でよろしいですか？", "選択シナリオの確認"))
                    break;
                // A "no" clears the choice, and the remaining events keep being handled.
                scenarioFolder.clear();
                scenarioFolderHost.clear();
            } while (theWindow->pollEvent(e));
        }
        if (quit) {
            result = false;
            break;
        }
    }
    // The controls are freed on both a confirmed choice and a quit.
    chooser.reset();
    return result;
}

} // namespace

void splitCommandLine(const std::string& text, CommandWords& words) {
    // The defaults are windowed mode at 800 x 600 with no fourth word. Words are split on spaces
    // only, and words past the fourth are ignored. So "f 1024" gives f, 1024, 600 and "".
    words[0] = "w";
    words[1] = "800";
    words[2] = "600";
    words[3].clear();
    size_t pos = 0;
    for (size_t n = 0; n < words.size(); ++n) {
        const size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        const size_t end = text.find(' ', start);
        words[n] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        pos = end;
    }
}

// Reads like atoi: blanks, then a sign, then digits, stopping at the first non-digit. "12ab" gives
// 12 and "abc" gives 0.
int32_t leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT32_MAX + 1 lets "-2147483648" give INT32_MIN, while larger magnitudes
        // clamp to the ends.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

ScreenChoice chooseScreen(const CommandWords& words, int32_t desktopWidth, int32_t desktopHeight) {
    ScreenChoice c;
    c.compatibility = words[3] == "old";
    c.windowed = words[0] != "f";
    const bool keepSize = words[0] == "s";
    int32_t w = leadingNumber(words[1]);
    int32_t h = leadingNumber(words[2]);
    // The numbers are clamped even when unused: "300" becomes 640.
    w = std::clamp(w, 640, 1600);
    h = std::clamp(h, 480, 1200);
    // Full screen takes the desktop size capped at 1280 x 1024. The "s" mode keeps the asked size.
    // Otherwise a 1280 x 960 desktop gets 1024 x 768, any desktop 1024 wide gets 960 x 720, and
    // smaller desktops get the asked size.
    if (!c.windowed) {
        c.width = std::min(desktopWidth, 1280);
        c.height = std::min(desktopHeight, 1024);
    } else if (keepSize) {
        c.width = w;
        c.height = h;
    } else if (desktopWidth >= 1280 && desktopHeight >= 960) {
        c.width = 1024;
        c.height = 768;
    } else if (desktopWidth >= 1024) {
        c.width = 960;
        c.height = 720;
    } else {
        c.width = w;
        c.height = h;
    }
    return c;
}

std::vector<ScenarioEntry> findScenarioFolders() {
    std::vector<ScenarioEntry> out;
    for (const plat::DirEntry& e : plat::listDirectory(dataRoot)) {
        // Links and the system folder are never offered; a folder qualifies only with a script or
        // script2 entry.
        if (!e.isDirectory || e.isLink || e.name == "a_system")
            continue;
        const std::string host = plat::joinPath(dataRoot, e.name);
        if (!plat::findGamePath(host, "script") && !plat::findGamePath(host, "script2"))
            continue;
        // Names on disk are UTF-8; one that is not is taken as CP932 bytes as it stands.
        out.push_back({plat::utf8ToCp932(e.name).value_or(e.name), e.name});
    }
    // Sorting is by the converted name's bytes.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

void chooseScenarioFolder(const ScenarioEntry& entry) {
    // The game path carries a trailing "/"; the host path is joined from the on-disk name.
    scenarioFolder = entry.name + "/";
    scenarioFolderHost = plat::joinPath(dataRoot, entry.hostName);
}

void readDebugPaper() {
    const auto found = plat::findGamePath(dataRoot, "debug_paper.txt");
    if (!found)
        return;
    // Only the first 1024 bytes are read, so later lines are never seen.
    const auto data = plat::readFilePrefix(*found, 1024);
    if (!data)
        return;
    const std::string text(data->begin(), data->end());
    bool encode = false;
    bool folderLineSeen = false;
    size_t pos = 0;
    while (true) {
        const size_t lf = text.find('\n', pos);
        if (lf == std::string::npos)
            break; // a last line without a line feed does not count
        std::string line = text.substr(pos, lf - pos + 1);
        pos = lf + 1;
        if (line.size() < 3)
            continue; // fewer than two characters before the line feed
        // Every line here ends in '\n', so this search always finds a position.
        line.resize(line.find_first_of("\r\n"));
        if (line.empty())
            continue;
        // When debug mode was on beforehand, even the first line counts as a switch.
        if (!folderLineSeen && !debugMode) {
            // The first line names the folder; every later one is a switch. Only a plain folder name
            // of the data folder may choose the scenario: any other first line chooses nothing.
            folderLineSeen = true;
            const bool plain = line.find_first_of("/\\") == std::string::npos && line != "." && line != "..";
            const auto folder = plain ? plat::findGamePath(dataRoot, line) : std::nullopt;
            if (folder && plat::isDirectory(*folder)) {
                scenarioFolder = line + "/";
                scenarioFolderHost = *folder;
                debugMode = true;
            } else {
                std::fprintf(stderr,
                             "marchlands: debug_paper.txt: no scenario folder %s; debug mode stays off\n",
                             plat::cp932ToUtf8(line).c_str());
            }
            continue;
        }
        if (line == "encode")
            encode = true;
        else if (line == "musicoff")
            musicOff = true;
        else
            debugSwitches.insert(line);
    }
    // Encoding runs after every line is read, on whatever scenarioFolderHost holds at that point.
    if (encode)
        encodeScriptFiles();
}

void encodeScriptFiles() {
    const auto script2 = plat::findGamePath(scenarioFolderHost, "script2");
    // script2 is preferred when it is a directory; otherwise script is used.
    const auto folder = (script2 && plat::isDirectory(*script2)) ? script2 : plat::findGamePath(scenarioFolderHost, "script");
    if (!folder || !plat::isDirectory(*folder))
        return;
    for (const plat::DirEntry& e : plat::listDirectory(*folder)) {
        if (e.isDirectory || e.isLink || e.name.size() < 4)
            continue;
        std::string ext = e.name.substr(e.name.size() - 4);
        // The extension match ignores case, so ".DAT" qualifies.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".dat")
            continue;
        const std::string path = plat::joinPath(*folder, e.name);
        auto data = plat::readWholeFile(path, 256u << 20);
        if (!data)
            continue;
        // Files starting with bytes 1, 2, 3, 4 are left as they are.
        if (data->size() >= 4 && (*data)[0] == 1 && (*data)[1] == 2 && (*data)[2] == 3 && (*data)[3] == 4)
            continue;
        const auto out = scrambled(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        plat::FileError error;
        // Each file is replaced whole. A failure shows the error message, or the path when the
        // message cannot be converted, and the loop goes on.
        if (!plat::writeFileAtomic(path, out.data(), out.size(), &error))
            plat::showMessage(plat::utf8ToCp932(error.message).value_or(path));
    }
}

namespace {

// Only one copy may run on the save folders: without a lock to tell, none starts.
bool takeInstanceLock() {
    std::string path;
    std::string reason;
    // Held lets the run start. Taken means another copy runs. Unusable falls through to the report
    // below.
    switch (plat::acquireInstanceLock(&path, &reason)) {
    case plat::InstanceLock::Held:
        return true;
    case plat::InstanceLock::Taken:
        plat::showMessage("既に起動しています");
        return false;
    case plat::InstanceLock::Unusable:
        break;
    }
    std::fprintf(stderr,
                 "marchlands: cannot use the lock file %s (%s); the game does not start, since two copies "
                 "on one save folder can lose a save (MARCHLANDS_LOCK names another lock file)\n",
                 path.c_str(), reason.c_str());
    plat::showMessage("二重起動を防ぐロックファイルを使えないため、起動できません\n"
                      "（二つ同時に動くとセーブが失われることがあります）\n\nファイル名：" +
                      plat::utf8ToCp932(path).value_or(path) + "\n理由：" + reason);
    return false;
}

} // namespace

int32_t programMain(const std::string& commandLine) {
    // The lock comes before any window, so a second copy exits without opening one.
    if (!takeInstanceLock())
        return kStartFailedExit;
    CommandWords words;
    splitCommandLine(commandLine, words);
    std::string videoError;
    bool noDisplay = false;
    // When video fails to start there is no desktop size; the no-display case is checked first
    // because no message box can appear then.
    const auto desktop = plat::startVideo(videoError, &noDisplay) ? plat::desktopSize() : std::nullopt;
    if (noDisplay) {
        // No box can be shown either: the terminal is told, and the run fails.
        std::fprintf(stderr, "marchlands: no display to show the window on (DISPLAY or WAYLAND_DISPLAY); "
                             "--headless runs without one\n");
        return 1;
    }
    if (!desktop) {
        if (!videoError.empty())
            std::fprintf(stderr, "marchlands: the video system does not start: %s\n", videoError.c_str());
        plat::showMessage("DirectX9の初期化に失敗しました");
        return kStartFailedExit;
    }
    // The desktop pair is width then height.
    const ScreenChoice screen = chooseScreen(words, desktop->first, desktop->second);
    compatibilityMode = screen.compatibility;
    windowedMode = screen.windowed ? 1 : 0;
    screenWidth = screen.width;
    screenHeight = screen.height;

    // The window is full screen unless windowed mode was chosen.
    theWindow = plat::Window::create(screenWidth, screenHeight, !screen.windowed);
    if (!theWindow) {
        plat::showMessage("ウィンドウの初期化に失敗しました");
        plat::stopVideo();
        return kStartFailedExit;
    }
    // Message boxes belong to the window until just before it is released.
    plat::setMessageBoxOwner(theWindow.get());
    if (auto cursor = plat::findGamePath(dataRoot, "a_system/mouse.cur"))
        theWindow->setCursorFile(*cursor);

    const bool listed = listScenarioFolders();
    // Failure happens only when no folder was listed and none was chosen.
    if (!listed && scenarioFolder.empty()) {
        plat::showMessage("シナリオフォルダが存在しません");
        theWindow.reset();
        plat::stopVideo();
        return kDataErrorExit;
    }
    // The paper is read after listing, so its first line can override a chosen folder or make the
    // chooser unnecessary.
    readDebugPaper();
    // The title stage names the window; until it runs, only the debug mark shows.
    theWindow->setTitle(debugMode ? "　デバッグモード" : "");
    int32_t result = 0;
    // Quitting the chooser skips the game, and the answer is 0.
    if (confirmScenarioChoice())
        result = runGame();
    plat::setMessageBoxOwner(nullptr);
    theWindow.reset();
    plat::stopVideo();
    return result;
}

void handleWindowEvent(const plat::Event& e) {
    mainWindowProc(e);
}

plat::Window* mainWindow() {
    return theWindow.get();
}

// The window registry: the windows are built in the table's order before the program entry, torn
// down in the reverse order at exit, laid out once in the start-up's order, and the windows that
// no start-up layout names keep what their constructor gave them.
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
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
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
#include "flow/Player.h"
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
#include "worldui/PoliticsWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/TurnWnd.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One expected entry: the name a window record must carry and the address of the global window it
// must point at.
struct RegistryRow {
    const char* name;
    const FrameWnd* window;
};

// The built windows in the order of the full table (the windows of later issues left out).
const std::vector<RegistryRow>& registryTableOrder() {
    // Built on the first call and reused after that. Its order is compared element by element with
    // the Built records, and in reverse with the names the child process writes at exit.
    // pictureWnd takes part only through its first element.
    static const std::vector<RegistryRow> rows{
        {"miniMapWnd", &miniMapWnd},
        {"corpsWnd", &corpsWnd},
        {"troopWnd", &troopWnd},
        {"battleStatusWnd", &battleStatusWnd},
        {"allLifeWnd", &allLifeWnd},
        {"pauseWnd", &pauseWnd},
        {"lifeLevelWnd", &lifeLevelWnd},
        {"groupWnd", &groupWnd},
        {"helpWnd", &helpWnd},
        {"timeWnd", &timeWnd},
        {"charaWnd", &charaWnd},
        {"heroMemberWnd", &heroMemberWnd},
        {"menuWnd", &menuWnd},
        {"heroMenuWnd", &heroMenuWnd},
        {"menuWnd2", &menuWnd2},
        {"mercenaryWnd", &mercenaryWnd},
        {"spotMercenaryWnd", &spotMercenaryWnd},
        {"brigadeWnd", &brigadeWnd},
        {"statusWnd", &statusWnd},
        {"tempStatusWnd", &tempStatusWnd},
        {"classChgWnd", &classChgWnd},
        {"saveWnd", &saveWnd},
        {"loadWnd", &loadWnd},
        {"battleWnd", &battleWnd},
        {"powersInfoWnd", &powersInfoWnd},
        {"personsInfoWnd", &personsInfoWnd},
        {"toolWnd", &toolWnd},
        {"turnWnd", &turnWnd},
        {"dungeonWnd", &dungeonWnd},
        {"choiceWnd", &choiceWnd},
        {"politicsWnd", &politicsWnd},
        {"poliWnd", &poliWnd},
        {"dialogWnd", &dialogWnd},
        {"messageWnd", &messageWnd},
        {"nameLabelWnd", &nameLabelWnd},
        {"pictureWnd", &pictureWnd[0]},
        {"scenarioSelectWnd", &scenarioSelectWnd},
        {"scenarioTextWnd", &scenarioTextWnd},
        {"powerSelectWnd", &powerSelectWnd},
        {"personSelectWnd", &personSelectWnd},
        {"detailWnd", &detailWnd},
        {"screenTextWnd", &screenTextWnd},
    };
    return rows;
}

// The start-up's layouts: the list of the flow's windows, then the selection windows, the
// scenario list and text, and the world-map windows that lay themselves out at start-up.
const std::vector<RegistryRow>& registryLayoutOrder() {
    // This order differs from the table's: menuWnd comes before charaWnd, the selection and
    // scenario windows follow the flow's list, and the world-map windows come last. menuWnd2,
    // spotMercenaryWnd and battleWnd are not in it.
    static const std::vector<RegistryRow> rows{
        {"miniMapWnd", &miniMapWnd},
        {"corpsWnd", &corpsWnd},
        {"troopWnd", &troopWnd},
        {"battleStatusWnd", &battleStatusWnd},
        {"allLifeWnd", &allLifeWnd},
        {"pauseWnd", &pauseWnd},
        {"lifeLevelWnd", &lifeLevelWnd},
        {"groupWnd", &groupWnd},
        {"helpWnd", &helpWnd},
        {"timeWnd", &timeWnd},
        {"menuWnd", &menuWnd},
        {"charaWnd", &charaWnd},
        {"mercenaryWnd", &mercenaryWnd},
        {"brigadeWnd", &brigadeWnd},
        {"statusWnd", &statusWnd},
        {"tempStatusWnd", &tempStatusWnd},
        {"classChgWnd", &classChgWnd},
        {"saveWnd", &saveWnd},
        {"loadWnd", &loadWnd},
        {"toolWnd", &toolWnd},
        {"turnWnd", &turnWnd},
        {"choiceWnd", &choiceWnd},
        {"dialogWnd", &dialogWnd},
        {"messageWnd", &messageWnd},
        {"nameLabelWnd", &nameLabelWnd},
        {"detailWnd", &detailWnd},
        {"screenTextWnd", &screenTextWnd},
        {"pictureWnd", &pictureWnd[0]},
        {"powerSelectWnd", &powerSelectWnd},
        {"personSelectWnd", &personSelectWnd},
        {"scenarioSelectWnd", &scenarioSelectWnd},
        {"scenarioTextWnd", &scenarioTextWnd},
        {"heroMemberWnd", &heroMemberWnd},
        {"heroMenuWnd", &heroMenuWnd},
        {"powersInfoWnd", &powersInfoWnd},
        {"personsInfoWnd", &personsInfoWnd},
        {"dungeonWnd", &dungeonWnd},
        {"politicsWnd", &politicsWnd},
        {"poliWnd", &poliWnd},
    };
    return rows;
}

// The tests compare names as string vectors, so a mismatch prints as two readable lists.
std::vector<std::string> registryNames(const std::vector<RegistryRow>& rows) {
    std::vector<std::string> names;
    for (const RegistryRow& row : rows)
        names.emplace_back(row.name);
    return names;
}

// Scans the global record log from index from and keeps the entries of one event kind in log
// order. Passing the log size taken before a call limits the result to what that call recorded.
std::vector<WindowRecord> registryRecordsOf(WindowEvent event, size_t from = 0) {
    std::vector<WindowRecord> found;
    const std::vector<WindowRecord>& all = windowRecords();
    for (size_t k = from; k < all.size(); ++k)
        if (all[k].event == event)
            found.push_back(all[k]);
    return found;
}

std::vector<std::string> registryNames(const std::vector<WindowRecord>& records) {
    std::vector<std::string> names;
    for (const WindowRecord& entry : records)
        names.emplace_back(entry.name);
    return names;
}

// This test needs no set-up: the Built records come from the constructors of the globals. They are
// already in the log when the test starts, and no Destroyed record can exist yet.
TEST(GlobalWindows, EveryWindowIsBuiltBeforeTheProgramInTheTablesOrder) {
    const std::vector<WindowRecord> built = registryRecordsOf(WindowEvent::Built);
    EXPECT_EQ(registryNames(built), registryNames(registryTableOrder()));
    // Both sizes bound the loop, so it stays in range even when the name comparison above has
    // already failed on a length mismatch.
    for (size_t k = 0; k < built.size() && k < registryTableOrder().size(); ++k)
        EXPECT_EQ(built[k].window, static_cast<const void*>(registryTableOrder()[k].window)) << built[k].name;
    EXPECT_TRUE(registryRecordsOf(WindowEvent::Destroyed).empty());
    // The selection windows know each other from the start.
    EXPECT_EQ(powerSelectWnd.personList, &personSelectWnd);
    EXPECT_EQ(personSelectWnd.powerWindow, &powerSelectWnd);
    EXPECT_EQ(scenarioSelectWnd.textPanel, &scenarioTextWnd);
    EXPECT_EQ(saveWnd.partner, &loadWnd);
    EXPECT_EQ(loadWnd.partner, &saveWnd);
}

// The write end of the pipe, set only in the child. It is a global because the listener receives
// nothing but the record.
int registryPipeEnd = -1;

// The child runs this listener for every recorded event. It forwards only the Destroyed records,
// one name per line, so the parent can read the teardown order from the pipe.
void registryWriteDestroyed(const WindowRecord& entry) {
    if (entry.event != WindowEvent::Destroyed)
        return;
    const std::string line = std::string(entry.name) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(registryPipeEnd, line.data(), line.size());
}

// Global destructors run only when the process ends. A forked child therefore exits normally and
// reports its teardown through the pipe, while the parent keeps its windows alive for the other
// tests.
TEST(GlobalWindows, AtExitTheWindowsAreDestroyedInTheReverseOrder) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The child's exit flushes what is buffered; it must not print the parent's output twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        registryPipeEnd = ends[1];
        setWindowRecordListener(registryWriteDestroyed);
        // A normal end of the program: the destructors of the globals run.
        std::exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[256];
    // The loop reads until read returns 0. That happens only after every write end is closed,
    // which is why the parent closes its own copy above before reading.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    // waitpid reaps the child; the exit status is not checked.
    int status = 0;
    ::waitpid(child, &status, 0);

    // The expected text is the table order reversed, each name followed by a newline, which is
    // exactly what registryWriteDestroyed writes.
    std::vector<std::string> expected = registryNames(registryTableOrder());
    std::reverse(expected.begin(), expected.end());
    std::string expectedText;
    for (const std::string& name : expected)
        expectedText += name + "\n";
    EXPECT_EQ(text, expectedText);
}

// The layout calls need the shared fonts. TearDown releases menuWnd's blueBar and redBar memory
// DCs before the fonts and the base fixture are torn down.
class GlobalWindowsLayout : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
    }
    void TearDown() override {
        releaseMemoryDC(menuWnd.blueBar);
        releaseMemoryDC(menuWnd.redBar);
        deleteSharedFonts();
        WndFixture::TearDown();
    }
};

TEST_F(GlobalWindowsLayout, StartUpLaysOutTheListInOrderAndLeavesTheOthersAsBuilt) {
    // The log size is taken before initWindows, so only this call's LaidOut records are compared,
    // whatever earlier tests recorded.
    const size_t before = windowRecords().size();
    initWindows();
    const std::vector<WindowRecord> laidOut = registryRecordsOf(WindowEvent::LaidOut, before);
    EXPECT_EQ(registryNames(laidOut), registryNames(registryLayoutOrder()));
    for (size_t k = 0; k < laidOut.size() && k < registryLayoutOrder().size(); ++k)
        EXPECT_EQ(laidOut[k].window, static_cast<const void*>(registryLayoutOrder()[k].window)) << laidOut[k].name;

    // A positive right and bottom edge shows that each listed window was given a real size.
    for (const RegistryRow& row : registryLayoutOrder()) {
        SCOPED_TRACE(row.name);
        EXPECT_GT(row.window->windowRect.right, 0);
        EXPECT_GT(row.window->windowRect.bottom, 0);
    }
    // Nothing opens the second menu nor the second hiring window, so nothing lays them out.
    EXPECT_EQ(wndtest::box(spotMercenaryWnd.windowRect), wndtest::box(MercenaryWnd().windowRect));
    const MenuWnd asBuilt;
    EXPECT_EQ(menuWnd2.name, asBuilt.name);
    EXPECT_EQ(wndtest::box(menuWnd2.windowRect), wndtest::box(asBuilt.windowRect));
    EXPECT_EQ(wndtest::box(menuWnd2.clientRect), wndtest::box(asBuilt.clientRect));
    EXPECT_EQ(wndtest::box(menuWnd2.contentRect), wndtest::box(asBuilt.contentRect));
    EXPECT_EQ(wndtest::box(menuWnd2.rect), wndtest::box(asBuilt.rect));
}

TEST(GlobalWindows, ThePlayerAndTheScreenTextKeepActingAndTakingInput) {
    // A Player built here and the global screen text window both keep acting while paused or under
    // a sheet, and the screen text window still accepts input while busy.
    const Player player;
    EXPECT_TRUE(player.actsWhilePaused());
    EXPECT_TRUE(player.actsDuringSheet());
    EXPECT_TRUE(screenTextWnd.actsDuringSheet());
    EXPECT_TRUE(screenTextWnd.acceptsInputWhileBusy());
}

} // namespace

// The bundled scenario's records as the windows show them, played from the title at 1024 x 768:
// the eastern march's persons stand with their pictures on the selection map and lead troops of
// their own in the formation window; the king's formation window holds his own captain's troop and
// not the forest realm's archer's, and 契約 answers; a person played alone gets an answer from
// 陪臣雇用, the hiring window or the refusal.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

class RecordsRunInput : public e2e::InputScript {
public:
    // EASY, the prologue, the scenario of the list's row, the selection notice, the powers list closed.
    void toSelection(int row) {
        title(0, row);
        click(280, 779, 198);
    }
};

// Pixels of a box brighter than a window's dark ground: a figure's skin, steel and cloth.
int recordsBright(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 360;
        }
    return n;
}

struct RecordsRun : e2e::BundledRun {
    e2e::TempDir work;
};

void recordsPlay(RecordsRun& run, const RecordsRunInput& input, int frames, const std::vector<int>& shots) {
    static_cast<e2e::BundledRun&>(run) = e2e::playBundled(run.work, input.text(), frames, {.shots = shots, .maps = false});
    ASSERT_FALSE(run.data.empty());
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    ASSERT_TRUE(run.shotErrors.empty()) << run.shotErrors;
}

// 東の辺境: the march's window lists its three persons with their pictures; played, its formation
// window holds the troops of ミレル and トビン before any brigade is contracted.
TEST(BundledRecordsRun, TheMarchShowsItsPersonsAndStartsWithTroopsOfItsOwn) {
    RecordsRunInput in;
    in.toSelection(1);
    in.click(325, 640, 300);
    in.click(350, 600, 541);
    in.at(400, "click left 462 451");
    in.throughOpening(440, 980);
    in.click(1105, 730, 719);
    RecordsRun run;
    recordsPlay(run, in, 1180, {345, 1170});
    const std::string& err = run.r.err;
    EXPECT_NE(err.find(e2e::utf8(u8"勢力：  東辺境伯領\\n")), std::string::npos) << err;
    // The persons list beside the power's window: a picture in each of the three boxes.
    const plat::Bitmap& list = run.shots[345];
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(recordsBright(list, 170, 222 + 40 * row, 203, 248 + 40 * row), 20) << "row " << row;
    EXPECT_NE(err.find(e2e::utf8(u8"chara: プレイヤーの部隊　　2/4\n")), std::string::npos) << err;
    EXPECT_EQ(err.find(e2e::utf8(u8"chara: プレイヤーの部隊　　0/4\n")), std::string::npos) << err;
}

// 辺境の七王国, the king played: 編成 lists his captain ヴァルド's troop alone (the archer レン serves the
// forest realm), and 契約, with no brigades in this world, says why.
TEST(BundledRecordsRun, TheKingCommandsHisOwnTroopsAndContractAnswers) {
    RecordsRunInput in;
    in.toSelection(0);
    in.click(325, 120, 340);
    in.click(350, 600, 541);
    in.at(400, "click left 462 451");
    in.kingsOpening();
    in.click(1160, 730, 719);
    in.click(1240, 850, 719);
    RecordsRun run;
    recordsPlay(run, in, 1300, {1230});
    const std::string& err = run.r.err;
    EXPECT_NE(err.find(e2e::utf8(u8"勢力：  アーデント王国\\n")), std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"chara: プレイヤーの部隊　　1/4\n")), std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"dialog: 一傭兵の身分なのでまだ出来ません [確認]\n")), std::string::npos) << err;
}

// 辺境の七王国, persons played alone: レン, 宿将 of the forest realm, opens his hiring window with
// 陪臣雇用; ヴァルド, of the lowest rank, is told why he may not hire.
TEST(BundledRecordsRun, RetainerHiringAnswersAPersonPlayedAlone) {
    struct Case {
        int spotX, spotY; // the power's spot on the selection map
        int row;          // the person's row in the list beside the power's window
        const char8_t* answer;
    };
    const Case cases[] = {
        {420, 180, 1, u8"merce: レンの雇用 3\n"},
        {260, 300, 1, u8"dialog: 陪臣雇用は「上士」以上の身分でのみ可能です [確認]\n"},
    };
    for (const Case& c : cases) {
        RecordsRunInput in;
        in.toSelection(0);
        in.click(325, c.spotX, c.spotY);
        in.click(355, 186, 233 + 40 * c.row);
        in.at(400, "click left 462 451");
        in.throughOpening(440, 1000);
        // The person's picture beside the hero menu fades away once the pointer reaches it; a click
        // while it fades would fall on the picture.
        in.at(1040, "move 971 700");
        in.click(1070, 971, 700);
        RecordsRun run;
        recordsPlay(run, in, 1120, {});
        EXPECT_NE(run.r.err.find(e2e::utf8(c.answer)), std::string::npos) << run.r.err;
    }
}

// 辺境の七王国, ヴァルド and レン (whose units say "actor = on") chosen at the title: played alone,
// neither is an actor in the game's automatic save.
TEST(BundledRecordsRun, APersonChosenAtTheTitleIsPlayedAloneAsNoActor) {
    const struct {
        int spotX, spotY;
        const char* id;
    } cases[] = {{260, 300, "u_vald"}, {420, 180, "u_wren"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RecordsRunInput in;
        in.toSelection(0);
        in.click(325, c.spotX, c.spotY);
        in.click(355, 186, 273);
        in.at(400, "click left 462 451");
        in.throughOpening(440, 1000);
        RecordsRun run;
        recordsPlay(run, in, 1040, {});
        const std::vector<std::string> person = e2e::dumpRecord(run.autoSave, c.id);
        ASSERT_FALSE(person.empty()) << run.autoSave.substr(0, 400);
        EXPECT_EQ(e2e::dumpRecordField(person, "isPlayerPerson"), "1");
        EXPECT_EQ(e2e::dumpRecordField(person, "isActor"), "0");
    }
}

} // namespace

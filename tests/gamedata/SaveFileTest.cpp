// The items of a save file, its header, and the save records of persons, spots, powers and the
// turn state, written and read byte for byte.
#include "gamedata/SaveFile.h"
#include "base/DataPath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Files.h"
#include "world/GameCtrl.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs a writer on a fresh SaveOutStream and returns the bytes it produced.
template <class Fn> std::vector<uint8_t> written(Fn fn) {
    SaveOutStream out;
    fn(out);
    return out.bytes;
}

// Each int is written as exactly four bytes, least significant first; 0x12345678 gives 0x78 at
// index 0 and 0x12 at index 3. INT32_MIN and INT32_MAX read back unchanged.
TEST(SaveItems, IntsAreLittleEndianAndKeepEveryBit) {
    for (const int32_t value : {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX}) {
        const auto bytes = written([&](SaveOutStream& out) { writeSaveInt(out, value); });
        ASSERT_EQ(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], static_cast<uint8_t>(value));
        EXPECT_EQ(bytes[3], static_cast<uint8_t>(static_cast<uint32_t>(value) >> 24));
        SaveInStream in(bytes.data(), bytes.size());
        EXPECT_EQ(readSaveInt(in), value);
    }
}

// A flag reads four bytes but looks only at the first one: 00 01 00 00 reads false and 02 00 00 00
// reads true. true is written as 01 00 00 00.
TEST(SaveItems, FlagsKeepTheLowByte) {
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    SaveInStream in(bytes.data(), bytes.size());
    EXPECT_FALSE(readSaveBool(in));
    EXPECT_TRUE(readSaveBool(in));
    EXPECT_EQ(written([](SaveOutStream& out) { writeSaveBool(out, true); }),
              (std::vector<uint8_t>{1, 0, 0, 0}));
}

// A text takes its own bytes plus one terminator, with no length prefix, so "abc" followed by an
// int is 8 bytes. Lengths of 255 and 5000 are kept whole.
TEST(SaveItems, TextsRoundTripWholeIncludingJapaneseAndLongOnes) {
    const std::vector<std::string> texts = {
        "",         "abc", "北の王国", std::string(254, 'x'), std::string(255, 'y'), std::string(5000, 'z'),
        "\xFF\xA1~"};
    for (const std::string& text : texts) {
        SaveOutStream out;
        writeSaveString(out, text);
        writeSaveInt(out, 7);
        // Text bytes plus one terminator plus the four-byte int.
        ASSERT_EQ(out.bytes.size(), text.size() + 5);
        SaveInStream in(out.bytes.data(), out.bytes.size());
        EXPECT_EQ(readSaveString(in), text);
        EXPECT_EQ(readSaveInt(in), 7);
        EXPECT_EQ(in.left(), 0u);
    }
}

// A text holding a tab is written as the terminator byte alone, so it reads back empty.
TEST(SaveItems, ATextWithAControlByteIsWrittenEmpty) {
    EXPECT_EQ(written([](SaveOutStream& out) { writeSaveString(out, "a\tb"); }), std::vector<uint8_t>{0});
}

// Reading fails on empty input, on text without a terminator, and on bytes below 0x20 such as 0x1F
// or 0x0A. Three bytes are too few for an int or a flag.
TEST(SaveItems, BadOrMissingBytesRaiseLoadException) {
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {'a', 'b'}, {'a', 0x1F, 'b', 0}, {0x0A, 0}, {1, 2, 3},
    };
    for (const auto& bytes : cases) {
        SaveInStream in(bytes.data(), bytes.size());
        EXPECT_THROW(readSaveString(in), LoadException);
    }
    const std::vector<uint8_t> three = {1, 2, 3};
    SaveInStream in(three.data(), three.size());
    EXPECT_THROW(readSaveInt(in), LoadException);
    SaveInStream again(three.data(), three.size());
    EXPECT_THROW(readSaveBool(again), LoadException);
}

SaveHeader sampleHeader() {
    SaveHeader header;
    header.gameMode = 2;
    header.powerText = "北の王国";
    header.number = 31;
    header.time.month = 12;
    header.time.day = 14;
    header.time.hour = 23;
    header.time.minute = 59;
    return header;
}

TEST(SaveHeaderItems, LayoutAndRoundTrip) {
    const auto bytes = written([](SaveOutStream& out) { writeSaveHeader(out, sampleHeader()); });
    // 34 bytes in all: the mode int, the power text with its terminator, the empty text, and five
    // ints for the number, month, day, hour and minute.
    ASSERT_EQ(bytes.size(), 4 + 8 + 1 + 1 + 4 * 5u);
    EXPECT_EQ(bytes[12], 0); // the always-empty text
    SaveInStream in(bytes.data(), bytes.size());
    SaveHeader read;
    // The year is preset and still 2001 after reading, so the header neither stores nor resets it.
    read.time.year = 2001;
    readSaveHeader(in, read);
    EXPECT_EQ(read.gameMode, 2);
    EXPECT_EQ(read.powerText, "北の王国");
    EXPECT_EQ(read.emptyString, "");
    EXPECT_EQ(read.number, 31);
    EXPECT_EQ(read.time.month, 12);
    EXPECT_EQ(read.time.day, 14);
    EXPECT_EQ(read.time.hour, 23);
    EXPECT_EQ(read.time.minute, 59);
    EXPECT_EQ(read.time.year, 2001);
    // Every cut header fails.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SaveInStream cut(bytes.data(), n);
        SaveHeader h;
        EXPECT_THROW(readSaveHeader(cut, h), LoadException) << n;
    }
}

TEST(SaveHeaderItems, ReadFromTheFirstBytesOfAScrambledOrPlainFile) {
    // A 5000-byte text after the header makes the file larger than the header, so only its first
    // bytes need to be read.
    auto content = written([](SaveOutStream& out) {
        writeSaveHeader(out, sampleHeader());
        writeSaveString(out, std::string(5000, 'q'));
    });
    const std::string content2(content.begin(), content.end());
    const std::string dir = ::testing::TempDir();
    const std::string scrambledPath = plat::joinPath(dir, "hdr_scrambled.sav");
    const std::string plainPath = plat::joinPath(dir, "hdr_plain.sav");
    const std::vector<uint8_t> image = scrambled(content2);
    ASSERT_TRUE(plat::writeFileAtomic(scrambledPath, image.data(), image.size()));
    ASSERT_TRUE(plat::writeFileAtomic(plainPath, content.data(), content.size()));
    for (const std::string& path : {scrambledPath, plainPath}) {
        const SaveHeader header = readSaveHeaderFromFile(path);
        EXPECT_EQ(header.gameMode, 2);
        EXPECT_EQ(header.powerText, "北の王国");
        EXPECT_EQ(header.time.minute, 59);
        std::remove(path.c_str());
    }
    EXPECT_THROW(readSaveHeaderFromFile(plat::joinPath(dir, "no_such.sav")), LoadException);
    // A header that does not fit in the first 1024 bytes is not read.
    SaveHeader huge = sampleHeader();
    huge.powerText = std::string(2000, 'p');
    const auto big = written([&](SaveOutStream& out) { writeSaveHeader(out, huge); });
    ASSERT_TRUE(plat::writeFileAtomic(plainPath, big.data(), big.size()));
    EXPECT_THROW(readSaveHeaderFromFile(plainPath), LoadException);
    std::remove(plainPath.c_str());
}

// Fills every saved field. exp 0x90000000 has its top bit set and nextExp is all ones, to check
// unsigned values, and desertionTurn is negative.
UnitData samplePerson() {
    UnitData p;
    p.id = "hero1";
    p.unitName = "勇者";
    p.sex = 1;
    p.raceName = "human";
    p.className = "knight";
    p.isPlayerPerson = true;
    p.isTalent = true;
    p.isLeader = true;
    p.rank = 3;
    p.locationSpot = "capital";
    p.actionTurn = 4;
    p.appearanceTurn = 2;
    p.money = 500;
    p.merits = 77;
    p.loyal = 88;
    p.trust = 66;
    p.desertionTurn = -100;
    p.troopMembers = {"m1", "m2"};
    p.sortPriority = 12;
    p.frontLine = false;
    p.skills = {"fire", "ice"};
    p.addedSkills = {"heal"};
    p.addedFrontSkills = {"charge"};
    p.constitution = {{"fire", 20}, {"ice", -5}};
    p.moveType = "walk";
    p.level = 9;
    p.exp = 0x90000000u;
    p.nextExp = 0xFFFFFFFFu;
    p.hp = 1;
    p.mp = 2;
    p.attack = 3;
    p.defense = 4;
    p.magic = 5;
    p.magdef = 6;
    p.speed = 7;
    p.dext = 8;
    p.hprec = 9;
    p.mprec = 10;
    p.move = 11;
    return p;
}

TEST(PersonSaveRecord, RoundTripsByteForByte) {
    const UnitData person = samplePerson();
    const auto first = written([&](SaveOutStream& out) { person.save(out); });
    UnitData read;
    // A stale skill list that is replaced and not appended to shows that load overwrites the list.
    read.skills = {"stale"};
    SaveInStream in(first.data(), first.size());
    read.load(in);
    EXPECT_EQ(in.left(), 0u);
    EXPECT_EQ(read.unitName, "勇者");
    EXPECT_EQ(read.exp, 0x90000000u);
    EXPECT_EQ(read.skills, person.skills);
    EXPECT_EQ(read.constitution, person.constitution);
    EXPECT_FALSE(read.frontLine);
    EXPECT_EQ(read.speed, 7);
    EXPECT_EQ(read.dext, 8);
    EXPECT_EQ(read.move, 11);
    EXPECT_EQ(written([&](SaveOutStream& out) { read.save(out); }), first);
    // The parameters close the record, speed before dext, move last.
    const size_t end = first.size();
    EXPECT_EQ(first[end - 4 * 5], 7);
    EXPECT_EQ(first[end - 4 * 4], 8);
    EXPECT_EQ(first[end - 4], 11);
    // Every prefix of the record, including the empty one, fails to load.
    for (size_t n = 0; n < first.size(); ++n) {
        SaveInStream cut(first.data(), n);
        UnitData scratch;
        EXPECT_THROW(scratch.load(cut), LoadException) << n;
    }
}

// Entries that cannot be read back are left out on save: from the troop list only "a" survives,
// and from the constitution only "ok" survives, dropping the "@@@@" and empty keys. The record
// still ends exactly where the data ends.
TEST(PersonSaveRecord, EmptyListsAndEntriesThatCannotBeReadBack) {
    UnitData person;
    person.troopMembers = {"a", "", "b\n"};
    person.constitution = {{"@@@@", 1}, {"", 2}, {"ok", 3}};
    const auto bytes = written([&](SaveOutStream& out) { person.save(out); });
    UnitData read;
    SaveInStream in(bytes.data(), bytes.size());
    read.load(in);
    EXPECT_EQ(read.troopMembers, (std::vector<std::string>{"a"}));
    EXPECT_EQ(read.constitution, (std::map<std::string, int32_t>{{"ok", 3}}));
    EXPECT_EQ(in.left(), 0u);
}

TEST(PersonSaveRecord, AConstitutionBlockIsPassedOver) {
    UnitData person = samplePerson();
    person.constitution.clear();
    auto bytes = written([&](SaveOutStream& out) { person.save(out); });
    // Replace the constitution's closing empty string (just before moveType) by a block.
    const std::string tail = std::string(1, '\0') + "walk";
    const std::string all(bytes.begin(), bytes.end());
    // The only zero byte directly before "walk" is the terminator that ends the empty constitution
    // list.
    const size_t at = all.find(tail);
    ASSERT_NE(at, std::string::npos);
    SaveOutStream block;
    writeSaveString(block, "fire");
    writeSaveInt(block, 20);
    writeSaveString(block, "@@@@");
    writeSaveString(block, "x");
    writeSaveString(block, "y");
    writeSaveString(block, "@@@@");
    // Keeps the bytes before that zero, adds the entry and the marked block, then adds the rest
    // after the zero. The block's closing "@@@@" also ends the list, and the skipped x and y do
    // not appear in the constitution.
    std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + static_cast<long>(at));
    patched.insert(patched.end(), block.bytes.begin(), block.bytes.end());
    patched.insert(patched.end(), bytes.begin() + static_cast<long>(at) + 1, bytes.end());
    UnitData read;
    SaveInStream in(patched.data(), patched.size());
    read.load(in);
    EXPECT_EQ(read.constitution, (std::map<std::string, int32_t>{{"fire", 20}}));
    EXPECT_EQ(read.moveType, "walk");
    EXPECT_EQ(in.left(), 0u);
}

// A spot record round-trips and replaces the preset members. A block between two "@@@@" markers
// inside the member list is skipped, and the record ends at the closing marker, as the next int
// read is 99.
TEST(SpotSaveRecord, RoundTripAndMemberBlock) {
    SpotData spot;
    spot.id = "capital";
    spot.mapName = "map_c";
    spot.spotImage = "城";
    spot.gain = 120;
    spot.castle = 40;
    spot.members = {"a", "b"};
    const auto bytes = written([&](SaveOutStream& out) { spot.save(out); });
    SpotData read;
    read.members = {"old"};
    SaveInStream in(bytes.data(), bytes.size());
    read.load(in);
    EXPECT_EQ(read.members, spot.members);
    EXPECT_EQ(read.spotImage, "城");
    EXPECT_EQ(written([&](SaveOutStream& out) { read.save(out); }), bytes);

    SaveOutStream withBlock;
    writeSaveString(withBlock, "s");
    writeSaveString(withBlock, "m");
    writeSaveString(withBlock, "i");
    writeSaveInt(withBlock, 1);
    writeSaveInt(withBlock, 2);
    for (const char* s : {"a", "@@@@", "x", "y", "@@@@"})
        writeSaveString(withBlock, s);
    writeSaveInt(withBlock, 99);
    SaveInStream blockIn(withBlock.bytes.data(), withBlock.bytes.size());
    read.load(blockIn);
    EXPECT_EQ(read.members, (std::set<std::string>{"a"}));
    EXPECT_EQ(readSaveInt(blockIn), 99);

    // A block never closed fails at the end of the data.
    SaveOutStream open;
    for (const char* s : {"s", "m", "i"})
        writeSaveString(open, s);
    writeSaveInt(open, 1);
    writeSaveInt(open, 2);
    writeSaveString(open, "@@@@");
    writeSaveString(open, "x");
    SaveInStream openIn(open.bytes.data(), open.bytes.size());
    EXPECT_THROW(read.load(openIn), LoadException);
}

// A power with no lists ends with three empty lists, then fix stored as an "@@@fix" entry with
// value 2, then the terminator. On load, fix is taken from it and not left in diplomacyTurns.
TEST(PowerSaveRecord, EmptyListsLayoutAndFix) {
    PowerData power;
    power.id = "crown";
    power.fix = 2;
    const auto bytes = written([&](SaveOutStream& out) { power.save(out); });
    SaveOutStream tail;
    for (int i = 0; i < 3; ++i)
        writeSaveString(tail, {});
    writeSaveString(tail, "@@@fix");
    writeSaveInt(tail, 2);
    writeSaveString(tail, {});
    ASSERT_GE(bytes.size(), tail.bytes.size());
    EXPECT_TRUE(
        std::equal(tail.bytes.begin(), tail.bytes.end(), bytes.end() - static_cast<long>(tail.bytes.size())));
    PowerData read;
    SaveInStream in(bytes.data(), bytes.size());
    read.load(in);
    EXPECT_EQ(read.fix, 2);
    EXPECT_TRUE(read.diplomacyTurns.empty());
}

// Duplicate merce entries are kept and kNoneValue survives. The "@@@fix" key put into
// diplomacyTurns does not come back as an entry, yet saving the loaded power gives the same bytes.
TEST(PowerSaveRecord, RoundTripsByteForByte) {
    PowerData power;
    power.id = "crown";
    power.active = true;
    power.playerControlled = true;
    power.money = -3;
    power.master = "queen";
    power.flagImage = "f_crown";
    power.attitude = 5;
    power.leaveTurn = kNoneValue;
    power.nameKey = "王冠国";
    power.spots = {"capital", "farm"};
    power.merce = {"soldier", "soldier", "archer"};
    power.staff = {"human"};
    power.diplomacyTurns = {{"east", 4}, {"west", 9}, {"@@@fix", 1}};
    power.fix = 1;
    const auto bytes = written([&](SaveOutStream& out) { power.save(out); });
    PowerData read;
    read.diplomacyTurns = {{"stale", 1}};
    SaveInStream in(bytes.data(), bytes.size());
    read.load(in);
    EXPECT_EQ(in.left(), 0u);
    EXPECT_EQ(read.merce, power.merce);
    EXPECT_EQ(read.diplomacyTurns, (std::map<std::string, int32_t>{{"east", 4}, {"west", 9}}));
    EXPECT_EQ(read.leaveTurn, power.leaveTurn);
    EXPECT_EQ(written([&](SaveOutStream& out) { read.save(out); }), bytes);
    for (size_t n = 0; n < bytes.size(); ++n) {
        SaveInStream cut(bytes.data(), n);
        PowerData scratch;
        EXPECT_THROW(scratch.load(cut), LoadException) << n;
    }
}

// The turn state is stopped and gameClear as ints, then turn and phase, then the power order as
// texts closed by an empty one. With peek set, load consumes every byte but leaves the object as
// it was. A cut state fails even with peek set.
TEST(TurnState, SaveAndLoadWithAndWithoutPeek) {
    GameCtrl ctrl;
    ctrl.stopped = true;
    ctrl.gameClear = false;
    ctrl.turn = 17;
    ctrl.phase = 3;
    ctrl.powerOrder = {"b", "a"};
    const auto bytes = written([&](SaveOutStream& out) { ctrl.saveState(out); });
    SaveOutStream expected;
    writeSaveInt(expected, 1);
    writeSaveInt(expected, 0);
    writeSaveInt(expected, 17);
    writeSaveInt(expected, 3);
    writeSaveString(expected, "b");
    writeSaveString(expected, "a");
    writeSaveString(expected, {});
    EXPECT_EQ(bytes, expected.bytes);

    GameCtrl other;
    SaveInStream peek(bytes.data(), bytes.size());
    other.loadState(peek, true);
    EXPECT_EQ(peek.left(), 0u);
    EXPECT_EQ(other.turn, 0);
    EXPECT_TRUE(other.powerOrder.empty());

    SaveInStream real(bytes.data(), bytes.size());
    other.loadState(real, false);
    EXPECT_TRUE(other.stopped);
    EXPECT_EQ(other.turn, 17);
    EXPECT_EQ(other.phase, 3);
    EXPECT_EQ(other.powerOrder, ctrl.powerOrder);
    for (size_t n = 0; n < bytes.size(); ++n) {
        SaveInStream cut(bytes.data(), n);
        EXPECT_THROW(other.loadState(cut, true), LoadException);
    }
}

// Accepts names like auto.sav and refuses empty and dot names, hidden names, either slash, a drive
// colon, a wildcard, non-ASCII letters and control bytes.
TEST(SaveNames, OnlyPlainFileNames) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"auto.sav", true}, {"save01.sav", true}, {"", false},     {".", false},           {"..", false},
        {".hidden", false}, {"a/b.sav", false},   {"a\\b", false}, {"/etc/passwd", false}, {"c:x", false},
        {"a*", false},      {"名前.sav", false},  {"a\nb", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(isPlainSaveName(name), ok) << name;
}

} // namespace

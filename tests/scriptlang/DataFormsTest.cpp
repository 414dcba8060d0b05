// The data statement forms, each chosen by the item name before any "@".
#include "scriptlang/ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// One case: the statements to place in struct "u", the item to look up, and its expected dump,
// either text#number or a bracketed list of those.
struct FormCase {
    const char* body; // statements of unit "u"
    const char* item;
    const char* stored;
};

void expectStored(const FormCase* begin, const FormCase* end, const char* kind = "unit") {
    for (const FormCase* c = begin; c != end; ++c) {
        const auto p = parse(std::string(kind) + " u {\n" + c->body + "\n}\n");
        EXPECT_EQ(p.error, "") << c->body;
        EXPECT_EQ(item(*p.db, kind, "u", c->item), c->stored) << c->body;
    }
}

// A plain value keeps its text and carries a number only when the whole text is an integer, so
// "1x" gives 0. A lone "@" stores an empty text, and the value may begin on a later line. A suffix
// after "@" stays part of the item name, even after a keyword such as if.
TEST(DataForms, PlainDataStatements) {
    const FormCase cases[] = {
        {"name = Aldric", "name", "Aldric#0"},
        {"level = 12", "level", "12#12"},
        {"level = -3", "level", "-3#-3"},
        {"level = 1x", "level", "1x#0"},
        {"face = @", "face", "#0"},
        {"face =\n\n  later", "face", "later#0"},
        {"name@hard = Brann", "name@hard", "Brann#0"},
        {"if@x = 1", "if@x", "1#1"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// In this form a lone number gets number 0, and "name * n" splits into the text and its count,
// with or without spaces.
TEST(DataForms, CountedValue) {
    const FormCase cases[] = {
        {"str = 40", "str", "40#0"},
        {"str = sword * 3", "str", "sword#3"},
        {"str = sword*3", "str", "sword#3"},
        {"fkey = @ * 2", "fkey", "#2"},
        {"loyal@hard = high", "loyal@hard", "high#0"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// A text runs to the first ";". Runs of blanks inside a line become one space, line breaks join
// the lines with no space, and another statement may follow the ";" on the same line.
TEST(DataForms, TextStatement) {
    const FormCase cases[] = {
        {"text = one  two\tthree;", "text", "one two three#0"},
        {"text = one\n  two\nthree;", "text", "onetwothree#0"},
        {"text = a;b = 1", "text", "a#0"},
        {"text = a;b = 1", "b", "1#1"},
        {"text = ;", "text", "#0"},
        {"text=x;// after is fine", "text", "x#0"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// A lone "@" gives an empty list, but inside a longer list it stays as an element. Each entry
// follows the plain-value number rule, as 12#12 shows.
TEST(DataForms, NameList) {
    const FormCase cases[] = {
        {"skill = slash, 12, guard", "skill", "[slash#0, 12#12, guard#0]"},
        {"skill = @", "skill", "[]"},
        {"skill = @, fire", "skill", "[@#0, fire#0]"},
        {"skill = a,\n b", "skill", "[a#0, b#0]"},
        {"skill@hard = a", "skill@hard", "[a#0]"},
        {"weapon2 = bow", "weapon2", "[bow#0]"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// A counted entry keeps its count as its number, so "a*5" gives a#5, while an entry without a
// count, even the number 7, gets 0.
TEST(DataForms, CountedList) {
    const FormCase cases[] = {
        {"icon = a*5, b, 7", "icon", "[a#5, b#0, 7#0]"},
        {"merits = x * 2\nname = n", "merits", "[x#2]"},
        {"yorozu = @", "yorozu", "[]"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// Each "name*n" expands to n entries with number 0. A count of zero or below drops the name. An
// entry without a count follows the plain-value rule, so 30 gives 30#30.
TEST(DataForms, MemberList) {
    const FormCase cases[] = {
        {"member = a, b*2, c", "member", "[a#0, b#0, b#0, c#0]"},
        {"member = a*5", "member", "[a#0, a#0, a#0, a#0, a#0]"},
        {"member = a*0, b*-1, 30", "member", "[30#30]"},
        {"member = @", "member", "[]"},
        {"sound = x", "sound", "[x#0]"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// The expanded copies are one shared element: entries 1 and 2 are the same pointer, unlike the
// distinct entry a.
TEST(DataForms, MemberListRepeatsOneEntry) {
    const auto p = parse("unit u {\nmember = a, b*2, c\n}\n");
    const auto* block = dynamic_cast<ScriptBlock*>(p.db->findStruct("unit", "u")->find("member"));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->elements.size(), 4u);
    EXPECT_EQ(block->elements[1], block->elements[2]);
    EXPECT_NE(block->elements[0], block->elements[1]);
}

// The list may span lines and ends at ";". Nothing before the ";", or a lone "@", gives an empty
// list.
TEST(DataForms, SemicolonList) {
    const FormCase cases[] = {
        {"power = a, b,\n c,\n d;", "power", "[a#0, b#0, c#0, d#0]"},
        {"spot = ;", "spot", "[]"},
        {"roam = 5, x;spot = y;", "roam", "[5#5, x#0]"},
        {"roam = 5, x;spot = y;", "spot", "[y#0]"},
        {"power = @;", "power", "[]"},
        {"power = a; // fine", "power", "[a#0]"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// A set dumps its names sorted, with duplicates dropped. A lone "@" gives an empty set, but inside
// a longer set it is kept as a name.
TEST(DataForms, NameSet) {
    const FormCase cases[] = {
        {"friend = b, a, b", "friend", "{a, b}"},
        {"enemy = @", "enemy", "{}"},
        {"staff = @, x", "staff", "{@, x}"},
        {"voice_type = calm", "voice_type", "{calm}"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

// In these two kinds every item takes the member-list form, whatever its name, so even turns and
// text become lists. Their tag is the kind name itself.
TEST(DataForms, ContextAndWorkspaceItemsAreMemberLists) {
    for (const char* kind : {"context", "workspace"}) {
        const auto p = parse(std::string(kind) + "{\n turns = 30\n list = a*2, b\n text = t\n}\n");
        EXPECT_EQ(p.error, "") << kind;
        EXPECT_EQ(item(*p.db, kind, kind, "turns"), "[30#30]") << kind;
        EXPECT_EQ(item(*p.db, kind, kind, "list"), "[a#0, a#0, b#0]") << kind;
        EXPECT_EQ(item(*p.db, kind, kind, "text"), "[t#0]") << kind;
    }
}

// In a detail every item is a text up to ";", even one named skill, which keeps its comma.
TEST(DataForms, DetailItemsAreTexts) {
    const auto p = parse("detail {\n knight = A sworn\n  blade;\n skill = x, y;\n}\n");
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(item(*p.db, "detail", "detail", "knight"), "A swornblade#0");
    EXPECT_EQ(item(*p.db, "detail", "detail", "skill"), "x, y#0");
}

// A later statement under the same item name is ignored. name and name@x are different items.
TEST(DataForms, RepeatedItemKeepsItsFirstValue) {
    const FormCase cases[] = {
        {"name = a\nname = b", "name", "a#0"},     {"skill = a\nskill = b, c", "skill", "[a#0]"},
        {"text = a;\ntext = b;", "text", "a#0"},   {"name = a\nname@x = b", "name", "a#0"},
        {"name = a\nname@x = b", "name@x", "b#0"},
    };
    expectStored(std::begin(cases), std::end(cases));
}

} // namespace

/*
 * Checks the database that holds script structures by kind and tag. A fresh database lists twenty
 * kinds in name order, each with no structs. Lookups of a missing kind, tag or item return null. A
 * struct keeps the first element added under a name and lists its items sorted by name. A repeated
 * list entry is one element shared by pointer: destroying the database or a copied list must leave
 * it freed once and still readable through any owner left.
 */
#include "scriptlang/ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// The kinds come out in name order, which the sorted expected list relies on.
TEST(ScriptDatabase, StartsWithTheTwentyEmptyKinds) {
    const ScriptDatabase db;
    std::vector<std::string> kinds;
    for (const auto& [name, table] : db.kinds()) {
        kinds.push_back(name);
        EXPECT_TRUE(table->structs().empty()) << name;
    }
    const std::vector<std::string> expected = {"attribute", "class",    "context",  "detail",   "dungeon",
                                               "event",     "field",    "movetype", "object",   "power",
                                               "race",      "scenario", "skill",    "skillset", "sound",
                                               "spot",      "story",    "unit",     "voice",    "workspace"};
    EXPECT_EQ(kinds, expected);
}

TEST(ScriptDatabase, LookUpsSayWhatIsMissing) {
    const auto p = parse("unit a {\n name = x\n}\n");
    EXPECT_EQ(p.db->findKind("world"), nullptr);
    EXPECT_EQ(p.db->findStruct("unit", "b"), nullptr);
    EXPECT_EQ(p.db->findStruct("nothing", "a"), nullptr);
    EXPECT_EQ(p.db->findStruct("unit", "a")->find("hp"), nullptr);
    EXPECT_NE(p.db->findStruct("unit", "a")->find("name"), nullptr);
}

// Adding under a name that already exists leaves the first element in place. Items are listed in
// name order, not insertion order, and each name appears once.
TEST(ScriptDatabase, AnItemKeepsItsFirstElement) {
    ScriptStruct s;
    s.add("name", ScriptElementPtr(new ScriptData("first", 1)));
    s.add("b", ScriptElementPtr(new ScriptData("b", 0)));
    s.add("name", ScriptElementPtr(new ScriptData("second", 2)));
    EXPECT_EQ(dump(s.find("name")), "first#1");
    s.add("name", ScriptElementPtr(new ScriptData("third", 3)));
    s.add("a", ScriptElementPtr(new ScriptData("a", 0)));
    EXPECT_EQ(dump(s.find("name")), "first#1");
    std::string names;
    for (const auto& item : s.items())
        names += item.name + " ";
    EXPECT_EQ(names, "a b name ");
}

TEST(ScriptDatabase, RepeatedEntriesAreFreedOnce) {
    // The sanitizer build reports a double free if a repeated entry were freed twice.
    auto p =
        parse("unit a {\n member = x*3\n merce = a, b*20, c\n}\nevent e {\n"
              " if (x) {\n  a(1, b)\n } else {\n  while (y) {\n   battle {\n    c()\n   }\n  }\n }\n}\n");
    ASSERT_EQ(p.error, "");
    const auto* block = dynamic_cast<ScriptBlock*>(p.db->findStruct("unit", "a")->find("member"));
    ASSERT_EQ(block->elements.size(), 3u);
    // The three entries from x*3 are one pointer; resetting the database destroys all of it while
    // the test is still running.
    EXPECT_EQ(block->elements[0], block->elements[2]);
    p.db.reset();
}

// The copy holds the same entry pointers. Destroying it at the end of the inner block leaves the
// original's entries usable, as the dump afterward shows.
TEST(ScriptDatabase, ACopyOfAListSharesItsEntries) {
    const auto p = parse("unit a {\n member = x, y*2\n}\n");
    const auto* block = dynamic_cast<ScriptBlock*>(p.db->findStruct("unit", "a")->find("member"));
    {
        const auto copy = std::make_unique<ScriptBlock>(*block);
        EXPECT_EQ(copy->elements, block->elements);
    }
    EXPECT_EQ(item(*p.db, "unit", "a", "member"), "[x#0, y#0, y#0]");
}

} // namespace

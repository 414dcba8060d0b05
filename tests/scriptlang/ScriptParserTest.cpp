// Structures, comments, command calls and the if / else / while / battle blocks.
#include "scriptlang/ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

TEST(ScriptParser, StructureHeadsAndParents) {
    const auto p = parse("unit knight : soldier {\n name = Aldric\n}\n"
                         "class soldier\n{\n}\n"
                         "world w1 {\n}\nfight f1 {\n}\nevent e1 {\n}\n"
                         "// before\nunit /* a note */ squire {\n}\n");
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(item(*p.db, "unit", "knight", "super"), "soldier#0");
    EXPECT_EQ(item(*p.db, "unit", "knight", "name"), "Aldric#0");
    EXPECT_EQ(code(*p.db, "unit", "knight"), "");
    EXPECT_EQ(item(*p.db, "class", "soldier", "super"), "<none>");
    for (const char* tag : {"w1", "f1", "e1"})
        EXPECT_NE(p.db->findStruct("event", tag), nullptr) << tag;
    EXPECT_EQ(p.db->findKind("world"), nullptr);
    EXPECT_EQ(p.db->findKind("fight"), nullptr);
    EXPECT_NE(p.db->findStruct("unit", "squire"), nullptr);
}

TEST(ScriptParser, SameTagInTwoKindsIsNoDuplicate) {
    const auto p = parse("unit a {\n}\nclass a {\n}\n");
    EXPECT_EQ(p.error, "");
}

TEST(ScriptParser, DuplicateTagsAndTheOldWord) {
    GlobalsGuard guard;
    const std::string text = "unit a {\n name = first\n f()\n}\nunit a {\n name = second\n hp = 9\n g()\n}\n";
    compatibilityMode = false;
    auto strict = parse(text);
    EXPECT_EQ(strict.error, "構造体のタグ名が重複しています");
    EXPECT_EQ(strict.line, 5);

    compatibilityMode = true;
    auto lenient = parse(text);
    ASSERT_EQ(lenient.error, "");
    EXPECT_EQ(item(*lenient.db, "unit", "a", "name"), "first#0");
    EXPECT_EQ(item(*lenient.db, "unit", "a", "hp"), "9#9");
    EXPECT_EQ(code(*lenient.db, "unit", "a"), "f()");

    // "world" and "fight" are events for duplicate detection too.
    compatibilityMode = false;
    EXPECT_EQ(parse("world a {\n}\nfight a {\n}\n").error, "構造体のタグ名が重複しています");
    // A tag equal to its kind name is an ordinary tag.
    EXPECT_EQ(parse("unit unit {\n}\nunit unit {\n}\n").line, 3);
}

TEST(ScriptParser, TaglessStructures) {
    GlobalsGuard guard;
    compatibilityMode = false;
    const auto merged = parse("detail {\n a = x;\n}\ndetail {\n a = y;\n b = z;\n}\n");
    EXPECT_EQ(merged.error, "");
    EXPECT_EQ(item(*merged.db, "detail", "detail", "a"), "x#0");
    EXPECT_EQ(item(*merged.db, "detail", "detail", "b"), "z#0");
    EXPECT_EQ(item(*merged.db, "detail", "detail", "block"), "<none>");

    const auto twice = parse("context {\n}\ncontext {\n}\n");
    EXPECT_EQ(twice.error, "構造体のタグ名が重複しています");
    EXPECT_EQ(twice.line, 3);

    compatibilityMode = true;
    const auto lenient = parse("context {\n a = 1\n}\ncontext tag {\n a = 2\n b = 3\n}\n");
    EXPECT_EQ(lenient.error, "");
    EXPECT_EQ(item(*lenient.db, "context", "context", "a"), "[1#1]");
    EXPECT_EQ(item(*lenient.db, "context", "context", "b"), "[3#3]");
}

TEST(ScriptParser, AttributeBuiltInEntries) {
    const auto p = parse("attribute {\n poi = mine\n frost = 凍結\n}\n");
    ASSERT_EQ(p.error, "");
    const struct {
        const char* item;
        const char* text;
    } builtIn[] = {{"poi", "毒"},       {"para", "麻痺"},   {"ill", "幻覚"},   {"conf", "混乱"},
                   {"sil", "沈黙"},     {"stone", "石化"},  {"fear", "恐慌"},  {"suck", "吸血"},
                   {"magsuck", "魔吸"}, {"drain", "ﾄﾞﾚｲﾝ"}, {"death", "即死"}, {"wall", "城壁"}};
    for (const auto& b : builtIn)
        EXPECT_EQ(item(*p.db, "attribute", "attribute", b.item), std::string(b.text) + "#0") << b.item;
    EXPECT_EQ(item(*p.db, "attribute", "attribute", "frost"), "凍結#0");
    EXPECT_EQ(p.db->findStruct("attribute", "attribute")->items().size(), 13u);
}

TEST(ScriptParser, StatementForms) {
    const struct {
        const char* body; // statements of event "e"
        const char* code;
    } cases[] = {
        {"msg(Hello)", "msg('Hello')"},
        {"msg()", "msg()"},
        {"msg(a b, c)", "msg('ab', 'c')"},
        {"msg(1, -2,)", "msg(1, -2)"},
        {"msg(@, x + 1)", "msg('@', 'x+1')"},
        {"a() b()\nc()", "a() b() c()"},
        {"msg(two\nlines)", "msg('twolines')"},
        {"if (x) {\n a()\n}", "if 'x' {a()}"},
        {"if (x) {\n a()\n}\nelse {\n b()\n}", "if 'x' {a()} else {b()}"},
        {"if (x) {\n} else if (y) {\n b()\n} else if (z) {\n c()\n} else {\n d()\n}\ne()",
         "if 'x' {} else {if 'y' {b()} else {if 'z' {c()} else {d()}}} e()"},
        {"if (x) {\n} else if (y) {\n b()\n}\nc()", "if 'x' {} else {if 'y' {b()}} c()"},
        {"while (n < 3) {\n step()\n if (n == 2) {\n  stop()\n }\n}",
         "while ('n' < 3) {step() if ('n' == 2) {stop()}}"},
        {"battle {\n fight()\n}", "battle {fight()}"},
        {"if (a) { b() } c()", "if 'a' {b()} c()"},
        {"if@x = 1\nwhile@x = 2", ""},
        {"/* skip(\n a) */ keep()", "keep()"},
        {"keep() // skip()", "keep()"},
    };
    for (const auto& c : cases) {
        const auto p = parse(std::string("event e {\n") + c.body + "\n}\n");
        EXPECT_EQ(p.error, "") << c.body;
        EXPECT_EQ(code(*p.db, "event", "e"), c.code) << c.body;
    }
}

TEST(ScriptParser, StructureEndsWithItsLastBrace) {
    const auto p = parse("event e {\n if (x) {\n  a()\n }\n}\nunit u {\n}\n");
    EXPECT_EQ(p.error, "");
    EXPECT_NE(p.db->findStruct("unit", "u"), nullptr);
}

// A file that ends inside an open part (a structure's head or body, a block, a statement such as a
// text or a call, a comment) was cut short: an error naming the line where the innermost open part
// began, also for lenient scripts and whether the last line has its line feed or not. Where the step
// has a text of its own for what it lacks, that text is told.
TEST(ScriptParser, TextEndingInsideAnOpenPartIsAnError) {
    const std::string block = "ブロックが閉じられないままファイルが終わっています\n} の書き忘れか、ファイルが途中で切れています";
    const std::string comment = "コメントが閉じられないままファイルが終わっています\n*/ の書き忘れか、ファイルが途中で切れています";
    const std::string head = "構造体の書き始めの途中でファイルが終わっています\nファイルが途中で切れています";
    struct Case {
        const char* text;
        std::string error;
        int32_t line;
    };
    const Case cases[] = {
        {"unit a {\n}\nunit b {\n name = x\n", block, 3},
        {"event e {\n if (x) {\n  a()\n", block, 2},
        {"event e {\n while (x) {\n  a()\n }\n", block, 1},
        {"event e {\n if (x) {\n } else {\n  battle {\n\n", block, 4},
        {"event e {\n if (x) {\n } else {\n  a()\n", block, 3},
        {"event e {\n if (x) {\n }\n else if (y) {\n  a()\n", block, 4},
        {"event e {\n if (x) {\n  a()\n}", block, 1},
        {"context {\n a = 1\n", block, 1},
        {"detail {\n", block, 1},
        {"unit a {\n}\n/* open\nunit b {\n}\n", comment, 3},
        {"unit a {\n /* half\n", comment, 2},
        {"unit a {\n}\n/* open", comment, 3},
        // A head cut after its kind word, its tag or its parent, with or without the line feed:
        // the step's own text, with the line the head began on.
        {"unit a {\n}\nunit\n", head, 3},
        {"unit a {\n}\nunit\n\n// more\n", head, 3},
        {"unit a {\n}\nunit zz", "構造体の書き始めが不正です", 3},
        {"skill c", "構造体の書き始めが不正です", 1},
        {"skill c\n", "構造体の書き始めが不正です", 1},
        {"unit\n zz\n\n", "構造体の書き始めが不正です", 1},
        {"unit zz :", "構造体の書き始めが不正です。{ の書き忘れかもしれません", 1},
        {"unit zz : p\n", "構造体の書き始めが不正です。{ の書き忘れかもしれません", 1},
        {"context", "ユニーク構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません", 1},
        {"unit a {\n}\ndetail\n\n", "detail構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません", 3},
        // A statement cut: a text without its ";", a call, a condition, a list, an else; the line
        // is the statement's first.
        {"unit a {\n text = a long\n tale\n", "データ文が不正です", 2},
        {"event e {\n\n f(a, b\n\n", "関数の引数が不正です", 3},
        {"event e {\n if (x", "if文の条件式が不正です", 2},
        {"event e {\n while (x)\n\n", "while文の始めで { を書き忘れてます", 2},
        {"unit a {\n power = a, b", "データ文の区切りが不正です", 2},
        {"unit a {\n member = a *", block, 1},
        {"event e {\n if (x) {\n } else", "else文の次が不正です", 3},
    };
    for (const bool lenient : {false, true}) {
        GlobalsGuard guard;
        compatibilityMode = lenient;
        for (const Case& c : cases) {
            const auto p = parse(c.text);
            EXPECT_EQ(p.error, c.error) << c.text << " lenient " << lenient;
            EXPECT_EQ(p.line, c.line) << c.text << " lenient " << lenient;
        }
        // Whole files and closed comments stay fine, with or without the last line feed.
        EXPECT_EQ(parse("unit a {\n}\n/* a\n b */\n// end").error, "");
        EXPECT_EQ(parse("unit a {\n name = x\n}").error, "");
        EXPECT_EQ(parse("unit a {\n name = x\n} // end").error, "");
        EXPECT_EQ(parse("unit a {\n name = x\n} /* end */").error, "");
        EXPECT_EQ(parse("event e {\n if (x) {\n  a()\n }}\t\r").error, "");
        EXPECT_EQ(parse("context {\n a = 1\n}").error, "");
        EXPECT_EQ(parse("event e {\n if (x) {\n } else if (y) {\n }\n}\n").error, "");
    }
}

// Faults on a last line without its line feed are the same faults as on any other line.
TEST(ScriptParser, ALastLineWithoutItsLineFeedIsRead) {
    const auto p = parse("unit a {\n name = x\n}\nunit b { }");
    EXPECT_EQ(p.error, "");
    EXPECT_NE(p.db->findStruct("unit", "a"), nullptr);
    EXPECT_NE(p.db->findStruct("unit", "b"), nullptr);
    const auto stray = parse("unit a {\n name = x\n} x");
    EXPECT_EQ(stray.error, "構造体の種類名が不正です");
    EXPECT_EQ(stray.line, 3);
    const auto value = parse("unit a {\n name = x\n hp = 5 }");
    EXPECT_EQ(value.error, "データ文が改行で区切られていません\nデータ名が演算子を含んでる可能性があります");
    EXPECT_EQ(value.line, 3);
}

TEST(ScriptParser, TheOldWordDropsTheRestOfADataLine) {
    GlobalsGuard guard;
    compatibilityMode = true;
    const auto p = parse("unit a {\n hp = 5 + 3 // note\n mp = 2\n power = a b c, d;\n}\n");
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(item(*p.db, "unit", "a", "hp"), "5#5");
    EXPECT_EQ(item(*p.db, "unit", "a", "mp"), "2#2");
    EXPECT_EQ(item(*p.db, "unit", "a", "power"), "[a#0, d#0]");
}

TEST(ScriptParser, NestingUpToTheBound) {
    auto nested = [](size_t depth) {
        std::string text = "event e {\n";
        for (size_t i = 0; i < depth; ++i)
            text += "while (x) {\n";
        return text + "a()\n" + std::string(depth + 1, '}') + "\n";
    };
    // The structure's own block counts as the first level.
    EXPECT_EQ(parse(nested(kMaxBlockNesting - 1)).error, "");
    const auto deep = parse(nested(kMaxBlockNesting));
    EXPECT_EQ(deep.error, "ブロックの入れ子が深すぎます（256段まで）");
    EXPECT_EQ(deep.line, static_cast<int32_t>(kMaxBlockNesting) + 1);
}

} // namespace

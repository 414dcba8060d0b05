// Every syntax error text with the line the error box names.
#include "scriptlang/ScriptTestUtil.h"

#include "scriptlang/ConditionParser.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// A source text, the exact message and line the parser must report, and whether compatibilityMode
// is on.
struct ErrorCase {
    const char* text;
    const char* error;
    int32_t line;
    bool lenient = false; // the "old" word
};

TEST(ParseError, TextsAndLines) {
    const ErrorCase cases[] = {
        {"unit a {\n}\nlegion x {\n}\n", "構造体の種類名が不正です", 3},
        {"}\n", "構造体の種類名が不正です", 1},
        {"detail\nx\n", "detail構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません", 2},
        {"workspace x {\n}\n", "detail構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません",
         1},
        {"context x {\n}\n", "ユニーク構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません",
         1},
        // Cut short before its "{": the line where the head began.
        {"sound\n\nx\n", "ユニーク構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません", 1,
         true},
        {"unit a {\n}\nunit a {\n}\n", "構造体のタグ名が重複しています", 3},
        {"attribute {\n}\nattribute {\n}\n", "構造体のタグ名が重複しています", 3},
        {"unit a b\n", "構造体の書き始めが不正です", 1},
        {"unit a\n\nname = 1\n", "構造体の書き始めが不正です", 3},
        {"unit a : b c\n", "構造体の書き始めが不正です。{ の書き忘れかもしれません", 1},
        {"unit a {\n hp = 1 mp = 2\n}\n",
         "データ文が改行で区切られていません\nデータ名が演算子を含んでる可能性があります", 2},
        {"unit a {\n hp = 1 // note\n}\n",
         "データ文が改行で区切られていません\nデータ名が演算子を含んでる可能性があります", 2},
        {"unit a {\n hp-max = 1\n}\n", "データ文が不正です。又は関数の書き方が不正です", 2},
        {"event a {\n while (x) {\n }\n else {\n }\n}\n", "データ文が不正です。又は関数の書き方が不正です",
         4},
        {"event a {\n battle {\n }\n else {\n }\n}\n", "データ文が不正です。又は関数の書き方が不正です", 4},
        {"event a {\n f(1 2)\n}\n", "関数の引数が不正です", 2},
        {"event a {\n f(a\n", "関数の引数が不正です", 2},
        {"event a {\n f(,)\n}\n", "関数の引数が空文になってます", 2},
        {"event a {\n f(a,,b)\n}\n", "関数の引数が空文になってます", 2},
        {"event a {\n if (1) {\n }\n}\n", "if文の条件式が不正です", 2},
        {"event a {\n if x {\n }\n}\n", "if文の条件式が不正です", 2},
        {"event a {\n if (x) {\n } else if (1 +) {\n }\n}\n", "if文の条件式が不正です", 3},
        {"event a {\n if (x)\n  f()\n}\n", "if文の始めで { を書き忘れてます", 3},
        {"event a {\n while (x y) {\n }\n}\n", "while文の条件式が不正です", 2},
        {"event a {\n while (x\n", "while文の条件式が不正です", 2},
        {"event a {\n while (x) f()\n}\n", "while文の始めで { を書き忘れてます", 2},
        {"event a {\n if (x) {\n }\n else f()\n}\n", "else文の次が不正です", 4},
        {"event a {\n battle f()\n}\n", "battle文の始めで { を書き忘れてます", 2},
        // The seven data forms.
        {"unit a {\n skill x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n member x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n friend x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n icon x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n str x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n spot x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n text x\n}\n", "データ文で = を書き忘れてます", 2},
        {"unit a {\n member = a*b\n}\n", "データ文で数量を示す部分が数値ではありません", 2},
        {"unit a {\n icon = a*\n}\n", "データ文で数量を示す部分が数値ではありません", 3},
        {"unit a {\n str = a*b\n}\n", "データ文で数量を示す部分が数値ではありません", 2},
        {"unit a {\n str = 5 x\n}\n", "データ文が改行で区切られてません", 2},
        {"unit a {\n str = a*2 x\n}\n", "データ文が改行で区切られてません", 2},
        {"unit a {\n str = 5 x\n}\n", "データ文が改行で区切られてません", 2, true},
        {"unit a {\n text = never ended\n", "データ文が不正です", 2},
        {"unit a {\n skill = a b\n}\n", "データ文の区切りが不正です", 2},
        {"unit a {\n skill = a // note\n}\n", "データ文の区切りが不正です", 2},
        {"unit a {\n friend = a; b\n}\n", "データ文の区切りが不正です", 2},
        {"unit a {\n icon = a*2 b\n}\n", "データ文の区切りが不正です", 2},
        {"unit a {\n member = a:b\n}\n", "データ文の区切りが不正です", 2},
        {"unit a {\n power = a b;\n}\n", "データ文の区切りが不正です", 2},
        {"unit a {\n power = a,\n b\n}\n", "データ文の区切りが不正です", 4},
        {"unit a {\n power = a b\n", "データ文の区切りが不正です", 2, true},
        // Our own bounds.
        {"attribute {\n f()\n}\n", "タグ不要の構造体には関数やif文、while文、battle文を書けません", 2},
        {"sound {\n if (x) {\n }\n}\n", "タグ不要の構造体には関数やif文、while文、battle文を書けません", 2},
        {"sound {\n while (x) {\n }\n}\n", "タグ不要の構造体には関数やif文、while文、battle文を書けません",
         2},
        {"attribute {\n battle {\n }\n}\n", "タグ不要の構造体には関数やif文、while文、battle文を書けません",
         2},
        {"unit a {\n member = a*10000\n merce = a*10001\n}\n", "データ文の数量が大きすぎます（10000まで）",
         3},
    };
    GlobalsGuard guard;
    for (const ErrorCase& c : cases) {
        // Set on every pass so that a lenient case does not carry into the cases after it.
        compatibilityMode = c.lenient;
        const auto p = parse(c.text);
        EXPECT_EQ(p.error, c.error) << c.text;
        EXPECT_EQ(p.line, c.line) << c.text;
    }
}

TEST(ParseError, TooManyOperatorsInOneCondition) {
    auto conditionOf = [](int32_t operators) {
        std::string text = "event a {\n\n if (x";
        for (int32_t i = 0; i < operators; ++i)
            text += " + x";
        return text + ") {\n }\n}\n";
    };
    // A condition with exactly the maximum number of operators is still accepted.
    EXPECT_EQ(parse(conditionOf(kMaxConditionOperators)).error, "");
    const auto p = parse(conditionOf(kMaxConditionOperators + 1));
    EXPECT_EQ(p.error, "条件式の演算子が多すぎます（4096個まで）");
    EXPECT_EQ(p.line, 3);
}

TEST(ParseError, RepeatsOfAWholeLoadAreBounded) {
    // Each count passes alone; their sum over the load, across files, is refused.
    const int64_t perStatement = kMaxMemberRepeat - 1;
    // failing is the number of statements needed to pass the load-wide sum; they are split across
    // two texts.
    const int64_t failing = kMaxRepeatedEntries / perStatement + 1;
    auto statements = [](int64_t from, int64_t to) {
        std::string text;
        for (int64_t i = from; i < to; ++i)
            text += " member@" + std::to_string(i) + " = a*" + std::to_string(kMaxMemberRepeat) + "\n";
        return text;
    };
    // Both texts go into one Parsed, so the running sum from the first parseMore carries into the
    // second.
    Parsed p;
    parseMore(p, "unit a {\n" + statements(0, failing / 2) + "}\n");
    EXPECT_EQ(p.error, "");
    parseMore(p, "unit b {\n" + statements(failing / 2, failing) + "}\n");
    EXPECT_EQ(p.error, "データ文の数量の合計が大きすぎます");
    EXPECT_EQ(p.line, 1 + failing - failing / 2);
}

} // namespace

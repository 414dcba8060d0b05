// The bundled scenario's scripts parse and use every statement form the parser knows.
#include "scriptlang/ScriptTestUtil.h"

#include "platform/Encoding.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// Walks parsed statements and records which statement forms occur; it recurses into the bodies of
// if, while and battle, and any other element adds nothing.
struct Seen {
    std::set<std::string> features;
    void walk(const ScriptElements& code) {
        for (const ScriptElement* e : code) {
            if (auto* call = dynamic_cast<const ScriptFunc*>(e)) {
                features.insert("call");
                // An argument that is an ExpresNum counts as a number argument; every other kind
                // counts as a word argument.
                for (const auto& a : call->arguments)
                    features.insert(dynamic_cast<const ExpresNum*>(a.get()) ? "number argument"
                                                                            : "word argument");
            } else if (auto* sif = dynamic_cast<const ScriptIF*>(e)) {
                features.insert("if");
                if (!sif->elseStatements.empty())
                    features.insert("else");
                // An else branch of exactly one statement that is itself an if is taken as else
                // if.
                if (sif->elseStatements.size() == 1 && dynamic_cast<const ScriptIF*>(sif->elseStatements[0]))
                    features.insert("else if");
                // Both branches are walked, so forms nested inside an else if are found as well.
                walk(sif->thenStatements);
                walk(sif->elseStatements);
            } else if (auto* loop = dynamic_cast<const ScriptWhile*>(e)) {
                features.insert("while");
                walk(loop->body);
            } else if (auto* battle = dynamic_cast<const ScriptBattle*>(e)) {
                features.insert("battle");
                walk(battle->body);
            }
        }
    }
};

TEST(BundledScenario, ParsesAndUsesEveryStatementForm) {
    const std::string folder = std::string(MARCHLANDS_SOURCE_DIR) + "/scenarios/a_default/script";
    ScriptDatabase db;
    for (const plat::DirEntry& entry : plat::listDirectory(folder)) {
        // Each file is read whole with a limit of 1 << 20 bytes, and all files are parsed into the
        // same database.
        const auto bytes = plat::readWholeFile(plat::joinPath(folder, entry.name), 1 << 20);
        ASSERT_TRUE(bytes) << entry.name;
        // The files are read as UTF-8 and the parser is given CP932 text.
        const auto text = plat::utf8ToCp932(std::string(bytes->begin(), bytes->end()));
        ASSERT_TRUE(text) << entry.name;
        const ScriptFile file{entry.name, entry.name};
        // parseScriptText returns null on success and an error text otherwise; comparing as
        // strings prints that text with the file name and the parser's current line.
        const char* error = db.parser().parseScriptText(*text, file);
        EXPECT_EQ(error ? std::string(error) : "", "") << entry.name << ":" << db.parser().lineNumber();
    }

    Seen seen;
    for (const auto& [kind, table] : db.kinds()) {
        EXPECT_FALSE(table->structs().empty()) << kind;
        for (const auto& [tag, s] : table->structs()) {
            for (const auto& [name, element] : s->items()) {
                // The word is the name up to its first '@', or the whole name when there is none;
                // a name that differs from its word marks a suffixed item.
                const std::string word = name.substr(0, name.find('@'));
                if (name != word)
                    seen.features.insert("suffixed item");
                if (name == "super")
                    seen.features.insert("parent");
                // The branches are tried in order and the first match wins: an item named text is
                // always a text statement, and the plain number check comes last.
                if (auto* data = dynamic_cast<const ScriptData*>(element.get())) {
                    if (word == "text")
                        seen.features.insert("text statement");
                    else if ((word == "str" || word == "fkey" || word == "loyal") && data->number > 0)
                        seen.features.insert("counted value");
                    else if (kind != "detail" && data->text.empty())
                        seen.features.insert("lone @");
                    else if (data->number != 0)
                        seen.features.insert("number");
                } else if (auto* set = dynamic_cast<const ScriptSet*>(element.get())) {
                    seen.features.insert(set->names.empty() ? "empty set" : "name set");
                } else if (auto* block = dynamic_cast<const ScriptBlock*>(element.get())) {
                    // An item named block holds statements; it goes to the walker and skips the
                    // list checks below.
                    if (name == "block") {
                        seen.walk(block->elements);
                        continue;
                    }
                    const auto& list = block->elements;
                    // More than two elements in one of these lists is taken as the form spread
                    // over lines.
                    if (word == "power" || word == "spot" || word == "roam")
                        seen.features.insert(list.size() > 2 ? "semicolon list over lines"
                                                             : "semicolon list");
                    else if (word == "skill" || word == "color" || word == "learn" || word == "multi")
                        seen.features.insert("name list");
                    // Two neighbouring entries that are the same element pointer count as a
                    // repeated member.
                    for (size_t i = 1; i < list.size(); ++i) {
                        if (list[i] == list[i - 1])
                            seen.features.insert("member list count");
                    }
                    for (const ScriptElement* entry : list) {
                        if (word == "consti" || word == "diplo" || word == "icon" || word == "loyals") {
                            // The entries of these four items are read as ScriptData.
                            if (static_cast<const ScriptData*>(entry)->number > 0)
                                seen.features.insert("counted list");
                        }
                    }
                }
            }
        }
    }
    // Each form must be in the set; count on a std::set is 0 or 1.
    for (const char* feature : {"suffixed item",
                                "parent",
                                "text statement",
                                "counted value",
                                "lone @",
                                "number",
                                "name set",
                                "empty set",
                                "semicolon list",
                                "semicolon list over lines",
                                "name list",
                                "member list count",
                                "counted list",
                                "call",
                                "number argument",
                                "word argument",
                                "if",
                                "else",
                                "else if",
                                "while",
                                "battle"})
        EXPECT_EQ(seen.features.count(feature), 1u) << feature;
    // Two named events must be among the parsed structures.
    EXPECT_EQ(db.findStruct("event", "ev_world_turn") != nullptr, true);
    EXPECT_EQ(db.findStruct("event", "ev_bridge_battle") != nullptr, true);
}

} // namespace

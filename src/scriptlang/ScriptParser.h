#pragma once
// The grammar of script files above single values: structure heads, closing braces, comments,
// data statements in their forms, command calls and the if / else / while / battle blocks. Every
// step returns an error text (CP932) or nothing; the first error ends the file.
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"
#include "scriptlang/ScriptTokenizer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ScriptDatabase;
class ScriptStructTable;

// An error text, or nullptr for success.
using ParseError = const char*;

// Outside input is bounded: deeper nesting and larger repeat counts are syntax errors.
constexpr size_t kMaxBlockNesting = 256;
constexpr int32_t kMaxMemberRepeat = 10000;
// Repeats multiply the input; their sum over a whole load is bounded too.
constexpr int64_t kMaxRepeatedEntries = int64_t{1} << 22;

// A script file: where it lies on disk, and its path as shown to the player (CP932).
struct ScriptFile {
    std::string hostPath;
    std::string displayPath;
};

class ScriptParser {
public:
    explicit ScriptParser(ScriptDatabase& database);
    ~ScriptParser();

    // Reads the file, undoes the envelope and parses it.
    ParseError parseScriptFile(const ScriptFile& file);
    // Parses a text as the content of the file.
    ParseError parseScriptText(std::string_view text, const ScriptFile& file);
    // Lines read from the current file: the line the error box names.
    int32_t lineNumber() const { return tokens_.lineNumber; }

    bool overrideMode = false;
    bool reparseMode = false;
    // Starts a pass: no structure counts as begun in it yet. The structures begun in a pass are
    // marked with its number (the set of kind and tag keys that a repeated head is checked
    // against).
    void beginPass() { ++pass_; }
    // Files to parse again in debug mode, by host path.
    std::map<std::string, ScriptFile> reparseFileSet;

private:
    ParseError dispatch(std::string_view token);
    ParseError parseStructKind(std::string_view word);
    ParseError parseStructHead(std::string_view tag);
    ParseError parseCloseBrace();
    ParseError parseElse(ScriptIF& statement);
    ParseError parseIf();
    ParseError parseWhile();
    ParseError parseBattle();
    ParseError parseStatement(std::string_view name);
    ParseError parseCall(std::string_view name);
    ParseError skipComment();
    // At the end of the text: an error when a structure, a block or its head is still open.
    ParseError checkClosedAtEnd();
    ScriptPlace place() const;
    // A value read from the file, with its place.
    ScriptData* placedData(std::string_view text, int32_t number) const;

    ParseError parseCountedValue(std::string_view item);
    ParseError parseTextStatement(std::string_view item);
    ParseError parseNameList(std::string_view item);
    ParseError parseCountedList(std::string_view item);
    ParseError parseMemberList(std::string_view item);
    ParseError parseSemicolonList(std::string_view item);
    ParseError parseNameSet(std::string_view item);
    ParseError enterList(std::string_view item, std::unique_ptr<ScriptBlock, ScriptElementFree> block);

    void openBlock(ScriptElements& code, int32_t line);
    ParseError pushBlock(ScriptElements& code, int32_t line);
    void enter(std::string_view item, ScriptElement* element);
    void flushItems();

    ScriptDatabase& database_;
    ScriptTokenizer tokens_;
    const ScriptFile* file_ = nullptr;
    // The file's shown name, kept once for the places of everything read from it.
    const std::string* fileName_ = nullptr;

    // How the statements of the current structure are read: by the structure alone for three
    // tagless kinds, by their item names otherwise.
    enum class BodyForm { Statements, MemberLists, Texts };

    std::string kindName_;
    BodyForm bodyForm_ = BodyForm::Statements;
    ScriptStructTable* table_ = nullptr;
    ScriptStruct* struct_ = nullptr;
    // Items of the current structure wait here until it ends, so that its list is made once.
    ScriptStruct::Items pendingItems_;
    std::vector<ScriptElements*> openBlocks_;
    // The line each open block began on, and that of the current structure's kind word.
    std::vector<int32_t> openLines_;
    int32_t structLine_ = 0;
    // By depth: the if whose then branch is open above it, and the depths where "else if" opened an
    // else branch.
    std::vector<ScriptIF*> openIfs_;
    std::vector<bool> elseIfDepths_;

    // Repeated heads parse into these; they are dropped after the file.
    std::vector<std::unique_ptr<ScriptStruct>> droppedStructs_;
    std::vector<ScriptElementPtr> droppedBlocks_;
    int64_t repeatedEntries_ = 0;
    uint32_t pass_ = 1;
};

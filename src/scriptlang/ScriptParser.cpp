/*
 * Turns the text of script files into structures of the database, one token at a time.
 * parseScriptFile reads a file and parseScriptText resets the per-file state, then hands each
 * token to dispatch. dispatch reads a token as a kind name when no kind is open, as a tag when a
 * kind has no structure yet, and otherwise as a brace, a code statement or a data item whose form
 * comes from kDataForms. Data items wait in pendingItems_ until the structure closes or the text
 * ends. Code goes into the vector on top of openBlocks_, and the first error returned stops the
 * file.
 */
#include "scriptlang/ScriptParser.h"

#include "base/DataPath.h"
#include "base/Globals.h"
#include "platform/Files.h"
#include "scriptlang/ConditionParser.h"
#include "scriptlang/ScriptDatabase.h"

#include <array>
#include <fstream>
#include <optional>

namespace {

// Error texts.
constexpr const char* kBadKind = "構造体の種類名が不正です";
constexpr const char* kBadDetailHead =
    "detail構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません";
constexpr const char* kBadUniqueHead =
    "ユニーク構造体（タグ不要）の書き始めが不正です。\n{ の書き忘れかもしれません";
constexpr const char* kDuplicateTag = "構造体のタグ名が重複しています";
constexpr const char* kBadHead = "構造体の書き始めが不正です";
constexpr const char* kBadHeadAfterParent = "構造体の書き始めが不正です。{ の書き忘れかもしれません";
constexpr const char* kNoLineEnd =
    "データ文が改行で区切られていません\nデータ名が演算子を含んでる可能性があります";
constexpr const char* kBadStatement = "データ文が不正です。又は関数の書き方が不正です";
constexpr const char* kBadArgument = "関数の引数が不正です";
constexpr const char* kEmptyArgument = "関数の引数が空文になってます";
constexpr const char* kBadIfCondition = "if文の条件式が不正です";
constexpr const char* kNoIfBrace = "if文の始めで { を書き忘れてます";
constexpr const char* kBadWhileCondition = "while文の条件式が不正です";
constexpr const char* kNoWhileBrace = "while文の始めで { を書き忘れてます";
constexpr const char* kBadElse = "else文の次が不正です";
constexpr const char* kNoBattleBrace = "battle文の始めで { を書き忘れてます";
constexpr const char* kNoEquals = "データ文で = を書き忘れてます";
constexpr const char* kCountNotNumber = "データ文で数量を示す部分が数値ではありません";
constexpr const char* kValueNoLineEnd = "データ文が改行で区切られてません";
constexpr const char* kBadData = "データ文が不正です";
constexpr const char* kBadSeparator = "データ文の区切りが不正です";
// Our own bounds on outside input.
constexpr const char* kCodeInTagless = "タグ不要の構造体には関数やif文、while文、battle文を書けません";
constexpr const char* kTooDeep = "ブロックの入れ子が深すぎます（256段まで）";
constexpr const char* kCountTooLarge = "データ文の数量が大きすぎます（10000まで）";
constexpr const char* kRepeatsTooMany = "データ文の数量の合計が大きすぎます";
constexpr const char* kTooManyOperators = "条件式の演算子が多すぎます（4096個まで）";
constexpr const char* kUnreadable = "スクリプトファイルを読み込めません";
constexpr const char* kFileTooLarge = "スクリプトファイルが大きすぎます（64MBまで）";
// A file cut short must not pass for a whole one.
constexpr const char* kOpenAtEnd = "ブロックが閉じられないままファイルが終わっています\n} の書き忘れか、ファイルが途中で切れています";
constexpr const char* kCommentOpenAtEnd = "コメントが閉じられないままファイルが終わっています\n*/ の書き忘れか、ファイルが途中で切れています";
constexpr const char* kHeadOpenAtEnd =
    "構造体の書き始めの途中でファイルが終わっています\nファイルが途中で切れています";

// A script file larger than this is refused before it is read.
constexpr size_t kMaxScriptFileBytes = size_t{64} << 20;

enum class DataForm { Text, NameList, MemberList, NameSet, CountedList, CountedValue, SemicolonList };

struct FormOfItem {
    std::string_view word;
    DataForm form;
};

// An item name (the part before any '@') found here takes the listed form; names not listed are
// plain data statements or calls.
constexpr FormOfItem kDataForms[] = {
    {"text", DataForm::Text},
    {"skill", DataForm::NameList},
    {"skill2", DataForm::NameList},
    {"color", DataForm::NameList},
    {"ray", DataForm::NameList},
    {"home", DataForm::NameList},
    {"multi", DataForm::NameList},
    {"learn", DataForm::NameList},
    {"weapon", DataForm::NameList},
    {"weapon2", DataForm::NameList},
    {"member", DataForm::MemberList},
    {"merce", DataForm::MemberList},
    {"add2", DataForm::MemberList},
    {"next2", DataForm::MemberList},
    {"monster", DataForm::MemberList},
    {"item", DataForm::MemberList},
    {"sound", DataForm::MemberList},
    {"friend", DataForm::NameSet},
    {"enemy", DataForm::NameSet},
    {"staff", DataForm::NameSet},
    {"offset", DataForm::NameSet},
    {"delskill", DataForm::NameSet},
    {"delskill2", DataForm::NameSet},
    {"voice_type", DataForm::NameSet},
    {"icon", DataForm::CountedList},
    {"consti", DataForm::CountedList},
    {"leader_skill", DataForm::CountedList},
    {"diplo", DataForm::CountedList},
    {"merits", DataForm::CountedList},
    {"loyals", DataForm::CountedList},
    {"cutin", DataForm::CountedList},
    {"change", DataForm::CountedList},
    {"yorozu", DataForm::CountedList},
    {"fkey", DataForm::CountedValue},
    {"str", DataForm::CountedValue},
    {"loyal", DataForm::CountedValue},
    {"power", DataForm::SemicolonList},
    {"spot", DataForm::SemicolonList},
    {"roam", DataForm::SemicolonList},
};

// The form an item name calls for; nothing for a plain data statement or a call. Statements are
// many, so the names are looked up by their first letter.
std::optional<DataForm> dataFormOf(std::string_view word) {
    // Built once on first use: each slot holds the forms whose word starts with that byte, so a
    // lookup compares few words; "staff" is checked against the six 's' words until it matches.
    static const auto byFirstLetter = [] {
        std::array<std::vector<FormOfItem>, 256> table;
        for (const FormOfItem& f : kDataForms)
            table[static_cast<unsigned char>(f.word[0])].push_back(f);
        return table;
    }();
    if (word.empty())
        return std::nullopt;
    for (const FormOfItem& f : byFirstLetter[static_cast<unsigned char>(word[0])]) {
        if (f.word == word)
            return f.form;
    }
    return std::nullopt;
}

struct BuiltInAttribute {
    const char* item;
    const char* text;
};

// Entered each time an attribute structure is opened, ahead of the statements written in it.
constexpr BuiltInAttribute kAttributes[] = {
    {"poi", "毒"},       {"para", "麻痺"},   {"ill", "幻覚"},   {"conf", "混乱"},
    {"sil", "沈黙"},     {"stone", "石化"},  {"fear", "恐慌"},  {"suck", "吸血"},
    {"magsuck", "魔吸"}, {"drain", "ﾄﾞﾚｲﾝ"}, {"death", "即死"}, {"wall", "城壁"},
};

// The number of a list entry: its numeric value, or 0 for a name.
int32_t valueWhenNumeric(std::string_view token) {
    return isScriptNumber(token) ? parseScriptNumber(token) : 0;
}

// Unlike placedData, leaves file and line unset, which marks the value as built in.
ScriptData* newData(std::string_view text, int32_t number) {
    return new ScriptData(std::string(text), number);
}

using BlockPtr = std::unique_ptr<ScriptBlock, ScriptElementFree>;
using DataPtr = std::unique_ptr<ScriptData, ScriptElementFree>;

} // namespace

ScriptParser::ScriptParser(ScriptDatabase& database) : database_(database) {}

ScriptParser::~ScriptParser() = default;

ParseError ScriptParser::parseScriptFile(const ScriptFile& file) {
    // Cleared first so that no view of an earlier file's text survives the early returns below.
    tokens_.reset({});
    // A FIFO or device named like a script would block or never end.
    if (!plat::isRegularFile(file.hostPath))
        return kUnreadable;
    std::ifstream in(file.hostPath, std::ios::binary | std::ios::ate);
    // Opened at the end, tellg gives the size; a failed open or tellg leaves -1, and the file
    // counts as unreadable.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0)
        return kUnreadable;
    if (static_cast<uint64_t>(size) > kMaxScriptFileBytes)
        return kFileTooLarge;
    // The buffer lives only for this file, so that the largest file is not held for the whole run.
    const auto length = static_cast<size_t>(size);
    std::vector<uint8_t> bytes(length);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length)))
        return kUnreadable;
    // The bytes are reworked in place, and the returned length is how much of the buffer is parsed
    // as text.
    const size_t textLength = unscrambleDataFile(bytes.data(), length);
    const ParseError error =
        parseScriptText(std::string_view(reinterpret_cast<const char*>(bytes.data()), textLength), file);
    // The tokens must not keep viewing the freed text; the line stays for the error box.
    const int32_t line = tokens_.lineNumber;
    tokens_.reset({});
    tokens_.lineNumber = line;
    return error;
}

ParseError ScriptParser::parseScriptText(std::string_view text, const ScriptFile& file) {
    tokens_.reset(text);
    file_ = &file;
    fileName_ = internScriptFileName(file.displayPath);
    kindName_.clear();
    table_ = nullptr;
    struct_ = nullptr;
    openBlocks_.clear();
    openLines_.clear();
    structLine_ = 0;
    // Indexed by nesting depth from 0 to kMaxBlockNesting; the depth checks made before each code
    // block opens keep openBlocks_.size() in that range.
    openIfs_.assign(kMaxBlockNesting + 1, nullptr);
    elseIfDepths_.assign(kMaxBlockNesting + 1, false);
    ParseError error = nullptr;
    for (;;) {
        const std::string_view token = tokens_.readToken();
        if (token.empty())
            break;
        // Taken before dispatch, which may open a structure; a head cut short by the end of the
        // text is then reported at the line of its kind name.
        const bool inHead = !struct_;
        const int32_t stepLine = tokens_.lineNumber;
        error = dispatch(token);
        if (!error)
            continue;
        // A step that met the end of the text where it wanted more was cut short: its own text
        // stands, and the line is where the part it was reading began, not the file's last.
        if (error != kCommentOpenAtEnd && tokens_.atEnd())
            tokens_.lineNumber = inHead ? structLine_ : stepLine;
        break;
    }
    if (!error)
        error = checkClosedAtEnd();
    // Items of a structure left open are still appended, and the structures and blocks held back
    // during this file are dropped before the next file.
    flushItems();
    openBlocks_.clear();
    openLines_.clear();
    struct_ = nullptr;
    droppedStructs_.clear();
    droppedBlocks_.clear();
    file_ = nullptr;
    fileName_ = nullptr;
    return error;
}

ParseError ScriptParser::dispatch(std::string_view token) {
    // The rest of the line is read as one token and dropped.
    if (token == "//") {
        tokens_.readToken(ScriptTokenizer::RestOfLine);
        return nullptr;
    }
    if (token == "/*")
        return skipComment();
    // From outside in: with no kind yet the token names a kind, and with a kind but no structure
    // it is a tag; braces, statements and items count only inside a body.
    if (!table_)
        return parseStructKind(token);
    if (!struct_)
        return parseStructHead(token);
    if (token == "}")
        return parseCloseBrace();
    if (bodyForm_ == BodyForm::MemberLists)
        return parseMemberList(token);
    if (bodyForm_ == BodyForm::Texts)
        return parseTextStatement(token);
    if (token == "if")
        return parseIf();
    if (token == "while")
        return parseWhile();
    if (token == "battle")
        return parseBattle();
    // The form is keyed by the name before any '@', so "skill@x" is read as a skill list while the
    // item keeps its full name.
    const std::optional<DataForm> form = dataFormOf(token.substr(0, token.find('@')));
    if (!form)
        return parseStatement(token);
    switch (*form) {
    case DataForm::Text:
        return parseTextStatement(token);
    case DataForm::NameList:
        return parseNameList(token);
    case DataForm::MemberList:
        return parseMemberList(token);
    case DataForm::NameSet:
        return parseNameSet(token);
    case DataForm::CountedList:
        return parseCountedList(token);
    case DataForm::CountedValue:
        return parseCountedValue(token);
    case DataForm::SemicolonList:
        return parseSemicolonList(token);
    }
    return parseStatement(token);
}

ParseError ScriptParser::skipComment() {
    const int32_t start = tokens_.lineNumber;
    for (;;) {
        const std::string_view token = tokens_.readToken();
        if (token == "*/")
            return nullptr;
        if (token.empty()) {
            tokens_.lineNumber = start;
            return kCommentOpenAtEnd;
        }
    }
}

ParseError ScriptParser::checkClosedAtEnd() {
    // The error names the line where the innermost open block began.
    if (!openLines_.empty()) {
        tokens_.lineNumber = openLines_.back();
        return kOpenAtEnd;
    }
    // The text ended while a kind was still set: an open structure with no block on the stack is a
    // tagless body left open, and otherwise the head never reached its '{'.
    if (table_) {
        tokens_.lineNumber = structLine_;
        return struct_ ? kOpenAtEnd : kHeadOpenAtEnd;
    }
    return nullptr;
}

ParseError ScriptParser::parseStructKind(std::string_view word) {
    // "world" and "fight" go into the event table, and the kind name kept is "event".
    if (word == "world" || word == "fight")
        word = "event";
    ScriptStructTable* table = database_.findKind(word);
    if (!table)
        return kBadKind;
    kindName_.assign(word);
    table_ = table;
    structLine_ = tokens_.lineNumber;
    openBlocks_.clear();
    openLines_.clear();
    // context and workspace bodies hold only member lists, and detail bodies only text statements.
    bodyForm_ = word == "context" || word == "workspace" ? BodyForm::MemberLists
                : word == "detail"                       ? BodyForm::Texts
                                                         : BodyForm::Statements;
    // These two take no tag: the structure is named after the kind and its body opens at once. No
    // block is pushed for them or for the three below, so code in their bodies gives
    // kCodeInTagless, and the first '}' closes the structure.
    if (word == "detail" || word == "workspace") {
        if (tokens_.readToken() != "{")
            return kBadDetailHead;
        struct_ = table->add(word);
        return nullptr;
    }
    // Every other kind is tagged, and its next token goes to parseStructHead.
    if (word != "context" && word != "attribute" && word != "sound")
        return nullptr;
    if (tokens_.readToken() != "{") {
        if (!compatibilityMode)
            return kBadUniqueHead;
        // Lenient scripts skip tokens up to the first '{'; reaching the end of the text is still
        // an error.
        for (;;) {
            const std::string_view token = tokens_.readToken();
            if (token.empty())
                return kBadUniqueHead;
            if (token == "{")
                break;
        }
    }
    // A newly made structure is marked as seen in this pass; an existing one already seen in this
    // pass is a duplicate unless compatibilityMode is set, and then the body is parsed into it.
    bool created = false;
    struct_ = table->add(word, &created);
    if (created)
        struct_->markSeen(pass_);
    else if (!compatibilityMode && struct_->seenIn(pass_))
        return kDuplicateTag;
    if (word == "attribute") {
        for (const BuiltInAttribute& a : kAttributes)
            enter(a.item, newData(a.text, 0));
    }
    return nullptr;
}

ParseError ScriptParser::parseStructHead(std::string_view tag) {
    // In debug mode, a re-parse first takes the old structure of this tag out of the table, and
    // the database keeps it allocated; a normal run records the file for re-parsing when its kind
    // is named in debugSwitches.
    if (debugMode) {
        if (reparseMode) {
            if (auto old = table_->remove(tag))
                database_.keepReplaced(std::move(old));
        } else if (debugSwitches.count(kindName_) && file_) {
            reparseFileSet.emplace(file_->hostPath, *file_);
        }
    }
    // A fresh block is made even for a tag seen before. Only a new structure gets it as its
    // "block" item; for an existing tag it goes to droppedBlocks_, so the code in that body is
    // parsed and then discarded at the end of the file.
    auto* block = new ScriptBlock;
    bool created = false;
    ScriptStruct* found = table_->add(tag, &created);
    if (created) {
        struct_ = found;
        enter("block", block);
    } else {
        droppedBlocks_.emplace_back(block);
        if (!compatibilityMode && found->seenIn(pass_))
            return kDuplicateTag;
        // With overrideMode set, the existing structure stays untouched: the body's items go into
        // a throwaway structure that is discarded at the end of the file.
        if (overrideMode) {
            droppedStructs_.push_back(std::make_unique<ScriptStruct>());
            struct_ = droppedStructs_.back().get();
        } else {
            struct_ = found;
        }
    }
    found->markSeen(pass_);
    // The structure's block is the bottom of the stack, so its close brace ends the structure and
    // its line is the structure's line.
    openBlock(block->elements, structLine_);
    // With overrideMode set, a scenario gets "enable" = "off" before the items written in its
    // body.
    if (overrideMode && kindName_ == "scenario")
        enter("enable", newData("off", 0));
    const std::string_view next = tokens_.readToken();
    if (next == "{")
        return nullptr;
    if (next != ":")
        return kBadHead;
    // "tag : parent {" stores the parent's tag as the "super" item.
    enter("super", placedData(tokens_.readToken(), 0));
    if (tokens_.readToken() != "{")
        return kBadHeadAfterParent;
    return nullptr;
}

ParseError ScriptParser::parseCloseBrace() {
    // Example: for "if a { } else if b { }" at depth 1, the else block is depth 2 and marked in
    // elseIfDepths_, and b's then block is depth 3. Its '}' pops to 2 and finds no else after b,
    // then clears the mark and pops again to 1, so one brace ends the whole chain.
    for (;;) {
        if (!openBlocks_.empty()) {
            openBlocks_.pop_back();
            openLines_.pop_back();
        }
        const size_t depth = openBlocks_.size();
        // Depth 0 means the structure's own brace closed: its items are appended, and the next
        // token is read as a kind.
        if (depth == 0) {
            flushItems();
            kindName_.clear();
            table_ = nullptr;
            struct_ = nullptr;
            return nullptr;
        }
        // An if whose then block just closed may take an else. The slot is cleared first so that
        // the if cannot take a second else, and any other token is pushed back for dispatch.
        if (ScriptIF* closedIf = openIfs_[depth]) {
            openIfs_[depth] = nullptr;
            const std::string_view next = tokens_.readToken();
            if (next == "else")
                return parseElse(*closedIf);
            tokens_.pushBack(next);
        }
        if (!elseIfDepths_[depth])
            return nullptr;
        // That then branch was the only statement of an else branch: close the else too.
        elseIfDepths_[depth] = false;
    }
}

void ScriptParser::openBlock(ScriptElements& code, int32_t line) {
    openBlocks_.push_back(&code);
    openLines_.push_back(line);
}

// Only code blocks are limited here; the structure's own block is opened directly through
// openBlock.
ParseError ScriptParser::pushBlock(ScriptElements& code, int32_t line) {
    if (openBlocks_.size() >= kMaxBlockNesting)
        return kTooDeep;
    openBlock(code, line);
    return nullptr;
}

ParseError ScriptParser::parseElse(ScriptIF& statement) {
    // The else block opens first, so an else-if puts its if statement inside the else block.
    if (ParseError error = pushBlock(statement.elseStatements, tokens_.lineNumber))
        return error;
    const std::string_view next = tokens_.readToken();
    if (next == "{")
        return nullptr;
    if (next != "if")
        return kBadElse;
    // Marks the else block's depth so that the '}' closing this if's then branch also closes the
    // else block.
    elseIfDepths_[openBlocks_.size()] = true;
    return parseIf();
}

ParseError ScriptParser::parseIf() {
    // An empty stack means a tagless structure, which holds no code.
    if (openBlocks_.empty())
        return kCodeInTagless;
    // An unclosed-block error names the line where "if" stood, while the statement's place is
    // taken after its condition is read.
    const int32_t line = tokens_.lineNumber;
    ConditionResult condition = parseCondition(tokens_);
    if (!condition.root)
        return condition.tooManyOperators ? kTooManyOperators : kBadIfCondition;
    if (openBlocks_.size() >= kMaxBlockNesting)
        return kTooDeep;
    auto* statement = new ScriptIF(std::move(condition.root));
    statement->place = place();
    // The statement joins the open code vector before its brace is checked, so on kNoIfBrace it is
    // still owned by the tree and freed with it.
    openBlocks_.back()->push_back(statement);
    openIfs_[openBlocks_.size()] = statement;
    openBlock(statement->thenStatements, line);
    if (tokens_.readToken() != "{")
        return kNoIfBrace;
    return nullptr;
}

// Like parseIf, except that a while never takes an else, so openIfs_ is left alone.
ParseError ScriptParser::parseWhile() {
    if (openBlocks_.empty())
        return kCodeInTagless;
    const int32_t line = tokens_.lineNumber;
    ConditionResult condition = parseCondition(tokens_);
    if (!condition.root)
        return condition.tooManyOperators ? kTooManyOperators : kBadWhileCondition;
    if (openBlocks_.size() >= kMaxBlockNesting)
        return kTooDeep;
    auto* statement = new ScriptWhile(std::move(condition.root));
    statement->place = place();
    openBlocks_.back()->push_back(statement);
    openBlock(statement->body, line);
    if (tokens_.readToken() != "{")
        return kNoWhileBrace;
    return nullptr;
}

// battle takes no condition and records no place.
ParseError ScriptParser::parseBattle() {
    if (openBlocks_.empty())
        return kCodeInTagless;
    const int32_t line = tokens_.lineNumber;
    if (openBlocks_.size() >= kMaxBlockNesting)
        return kTooDeep;
    auto* statement = new ScriptBattle;
    openBlocks_.back()->push_back(statement);
    openBlock(statement->body, line);
    if (tokens_.readToken() != "{")
        return kNoBattleBrace;
    return nullptr;
}

ScriptPlace ScriptParser::place() const {
    return ScriptPlace{fileName_, tokens_.lineNumber};
}

// The data carries the file and line of the token just read, for errors raised when the value is
// used.
ScriptData* ScriptParser::placedData(std::string_view text, int32_t number) const {
    auto* data = new ScriptData(std::string(text), number);
    const ScriptPlace at = place();
    data->file = at.file;
    data->line = at.line;
    return data;
}

// From here the item owns the element; it waits in pendingItems_ until flushItems.
void ScriptParser::enter(std::string_view item, ScriptElement* element) {
    pendingItems_.push_back(ScriptStruct::Item{std::string(item), ScriptElementPtr(element)});
}

void ScriptParser::flushItems() {
    // With no structure set, the pending items are only freed.
    if (struct_)
        struct_->append(pendingItems_);
    pendingItems_.clear();
}

// "name = value" or "name(...)". A numeric value keeps its number, "@" gives an empty text, and
// the statement must end at a line end.
ParseError ScriptParser::parseStatement(std::string_view name) {
    const std::string_view t = tokens_.readToken();
    if (t == "(")
        return parseCall(name);
    if (t != "=")
        return kBadStatement;
    const std::string_view v = tokens_.readToken();
    if (isScriptNumber(v))
        enter(name, placedData(v, parseScriptNumber(v)));
    else
        enter(name, placedData(v == "@" ? std::string_view() : v, 0));
    // Reading the next token and pushing it back sets lineEndsCrossed for the gap after the value
    // without using up a token.
    tokens_.pushBack(tokens_.readToken());
    if (tokens_.lineEndsCrossed > 0)
        return nullptr;
    if (!compatibilityMode)
        return kNoLineEnd;
    // Lenient scripts: the rest of the line is dropped.
    for (;;) {
        const std::string_view token = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            tokens_.pushBack(token);
            return nullptr;
        }
    }
}

// A number becomes an ExpresNum and must be followed by ',' or ')'. Any other token starts an
// ExpresString that takes in the tokens after it up to ',' or ')', so "f(a b, 3)" gives "ab" and
// 3.
ParseError ScriptParser::parseCall(std::string_view name) {
    if (openBlocks_.empty())
        return kCodeInTagless;
    auto* call = new ScriptFunc(std::string(name));
    call->place = place();
    // Added before its arguments are read, so after an argument error the call stays in the tree
    // and is freed with it.
    openBlocks_.back()->push_back(call);
    call->arguments.reserve(2);
    for (;;) {
        const std::string_view a = tokens_.readToken();
        if (a.empty())
            return kBadArgument;
        if (a == ",")
            return kEmptyArgument;
        if (a == ")")
            return nullptr;
        if (isScriptNumber(a)) {
            call->arguments.push_back(std::make_unique<ExpresNum>(parseScriptNumber(a)));
            const std::string_view s = tokens_.readToken();
            if (s == ")")
                return nullptr;
            if (s != ",")
                return kBadArgument;
            continue;
        }
        auto word = std::make_unique<ExpresString>(std::string(a));
        // The string now lives inside the argument object on the heap, so this reference stays
        // valid after the move and grows the argument's text.
        std::string& text = word->text;
        call->arguments.push_back(std::move(word));
        for (;;) {
            const std::string_view s = tokens_.readToken();
            if (s == ")")
                return nullptr;
            if (s == ",")
                break;
            if (s.empty())
                return kBadArgument;
            text.append(s);
        }
    }
}

// "item = value * count": the count becomes the data's number, or stays 0 with no '*'. "str = abc
// * 5" gives text "abc" with number 5, and the statement must end at a line end.
ParseError ScriptParser::parseCountedValue(std::string_view item) {
    if (tokens_.readToken() != "=")
        return kNoEquals;
    const std::string_view v = tokens_.readToken();
    DataPtr data(placedData(v == "@" ? std::string_view() : v, 0));
    const std::string_view t = tokens_.readToken();
    if (t == "*") {
        const std::string_view c = tokens_.readToken();
        if (!isScriptNumber(c))
            return kCountNotNumber;
        data->number = parseScriptNumber(c);
        tokens_.pushBack(tokens_.readToken());
    } else {
        tokens_.pushBack(t);
    }
    enter(item, data.release());
    if (tokens_.lineEndsCrossed == 0)
        return kValueNoLineEnd;
    return nullptr;
}

// Pieces are read up to ';', so the text may span lines.
ParseError ScriptParser::parseTextStatement(std::string_view item) {
    if (tokens_.readToken() != "=")
        return kNoEquals;
    std::string text;
    bool first = true;
    for (;;) {
        const std::string_view piece = tokens_.readToken(ScriptTokenizer::UpToSemicolon);
        if (piece == ";")
            break;
        if (piece.empty())
            return kBadData;
        // A piece on the same line as the one before is joined with a space, and a piece that
        // begins a new line is joined with nothing; x and y on one line and z on the next give "x
        // yz".
        if (!first && tokens_.lineEndsCrossed == 0)
            text += ' ';
        text.append(piece);
        first = false;
    }
    enter(item, placedData(text, 0));
    return nullptr;
}

ParseError ScriptParser::enterList(std::string_view item, BlockPtr block) {
    auto& entries = block->elements;
    // A lone "@" marks an empty list; every caller fills the block only with ScriptData, which the
    // cast depends on.
    if (entries.size() == 1 && static_cast<ScriptData*>(entries[0])->text == "@") {
        freeScriptElement(entries[0]);
        entries.clear();
    }
    enter(item, block.release());
    return nullptr;
}

// The list ends at the first separator found past a line end, and that token is left for the next
// statement; any other separator must be ','.
ParseError ScriptParser::parseNameList(std::string_view item) {
    if (tokens_.readToken() != "=")
        return kNoEquals;
    BlockPtr block(new ScriptBlock);
    for (;;) {
        const std::string_view e = tokens_.readToken();
        block->elements.push_back(placedData(e, valueWhenNumeric(e)));
        const std::string_view s = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            tokens_.pushBack(s);
            return enterList(item, std::move(block));
        }
        if (s != ",")
            return kBadSeparator;
    }
}

// Like parseNameList, but an entry may carry "* count" as its number: "icon = a * 2, b" gives a
// with 2 and b with 0, and a numeric name still gets 0.
ParseError ScriptParser::parseCountedList(std::string_view item) {
    if (tokens_.readToken() != "=")
        return kNoEquals;
    BlockPtr block(new ScriptBlock);
    for (;;) {
        const std::string_view e = tokens_.readToken();
        DataPtr entry(placedData(e, 0));
        const std::string_view s = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            block->elements.push_back(entry.release());
            tokens_.pushBack(s);
            return enterList(item, std::move(block));
        }
        if (s == ",") {
            block->elements.push_back(entry.release());
            continue;
        }
        if (s != "*")
            return kBadSeparator;
        const std::string_view c = tokens_.readToken();
        if (!isScriptNumber(c))
            return kCountNotNumber;
        entry->number = parseScriptNumber(c);
        block->elements.push_back(entry.release());
        const std::string_view s2 = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            tokens_.pushBack(s2);
            return enterList(item, std::move(block));
        }
        if (s2 != ",")
            return kBadSeparator;
    }
}

ParseError ScriptParser::parseMemberList(std::string_view item) {
    // The persons a member list builds are counted when they are built; their errors name this line.
    const ScriptPlace at = place();
    const auto finish = [&](BlockPtr list) {
        // Only "member" lists, with or without a '@' suffix, record their place, and only when
        // they have entries.
        if (!list->elements.empty() && item.substr(0, item.find('@')) == "member")
            database_.recordMemberPlace(*list, at);
        return enterList(item, std::move(list));
    };
    if (tokens_.readToken() != "=")
        return kNoEquals;
    BlockPtr block(new ScriptBlock);
    for (;;) {
        const std::string_view e = tokens_.readToken();
        DataPtr entry(placedData(e, valueWhenNumeric(e)));
        const std::string_view s = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            block->elements.push_back(entry.release());
            tokens_.pushBack(s);
            return finish(std::move(block));
        }
        if (s == ",") {
            block->elements.push_back(entry.release());
            continue;
        }
        if (s != "*")
            return kBadSeparator;
        const std::string_view c = tokens_.readToken();
        if (!isScriptNumber(c))
            return kCountNotNumber;
        // "a * 3" puts the same entry pointer into the block three times. A count of 0 or less
        // adds nothing, and DataPtr then frees the entry. The extra copies add to
        // repeatedEntries_, a total that runs across lists.
        const int32_t count = parseScriptNumber(c);
        if (count > kMaxMemberRepeat)
            return kCountTooLarge;
        if (count > 1 && (repeatedEntries_ += count - 1) > kMaxRepeatedEntries)
            return kRepeatsTooMany;
        if (count > 0)
            block->elements.insert(block->elements.end(), static_cast<size_t>(count), entry.release());
        const std::string_view s2 = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            tokens_.pushBack(s2);
            return finish(std::move(block));
        }
        if (s2 != ",")
            return kBadSeparator;
    }
}

// "power = a, b;" ends at ';' and may span lines, and a ';' right after '=' gives an empty list.
// In compatibilityMode, tokens between an entry and its separator are skipped.
ParseError ScriptParser::parseSemicolonList(std::string_view item) {
    if (tokens_.readToken() != "=")
        return kNoEquals;
    BlockPtr block(new ScriptBlock);
    for (;;) {
        const std::string_view e = tokens_.readToken();
        if (e == ";")
            return enterList(item, std::move(block));
        block->elements.push_back(placedData(e, valueWhenNumeric(e)));
        std::string_view s = tokens_.readToken();
        if (s != ";" && s != ",") {
            if (!compatibilityMode)
                return kBadSeparator;
            do {
                s = tokens_.readToken();
                if (s.empty())
                    return kBadSeparator;
            } while (s != ";" && s != ",");
        }
        if (s == ";")
            return enterList(item, std::move(block));
    }
}

// The set ignores order and repeats, so "friend = b, a, b" holds a and b.
ParseError ScriptParser::parseNameSet(std::string_view item) {
    if (tokens_.readToken() != "=")
        return kNoEquals;
    std::unique_ptr<ScriptSet, ScriptElementFree> set(new ScriptSet);
    for (;;) {
        set->names.emplace(tokens_.readToken());
        const std::string_view s = tokens_.readToken();
        if (tokens_.lineEndsCrossed > 0) {
            tokens_.pushBack(s);
            break;
        }
        if (s != ",")
            return kBadSeparator;
    }
    // A lone "@" gives an empty set.
    if (set->names.size() == 1 && *set->names.begin() == "@")
        set->names.clear();
    enter(item, set.release());
    return nullptr;
}

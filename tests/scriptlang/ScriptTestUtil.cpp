/*
 * Lets the parser tests run script text through a database's own parser and read back what was
 * stored as short strings. `parse` makes a fresh `Parsed`, which owns a new `ScriptDatabase`, and
 * hands it to `parseMore`; that records the parser's error text, or "" on success, and its line
 * number. `dump` walks script elements and expression trees recursively, trying each concrete type
 * with `dynamic_cast`, and `item` and `code` look up one structure and print one of its items or
 * its "block". `GlobalsGuard` snapshots the globals when built and writes them back when
 * destroyed, and `StubRuntime` answers variable reads and condition calls from its maps.
 */
#include "scriptlang/ScriptTestUtil.h"

#include "scriptlang/ConditionParser.h"
#include "scriptlang/ScriptTokenizer.h"

namespace scripttest {

// Each global is copied here so the destructor can put it back, however the test changes it in
// between.
GlobalsGuard::GlobalsGuard()
    : compatibility_(compatibilityMode), debug_(debugMode), switches_(debugSwitches), dataRoot_(dataRoot),
      folder_(scenarioFolder), folderHost_(scenarioFolderHost) {}

// Runs at scope end, so a test that sets `compatibilityMode` leaves the old value behind even when
// an `ASSERT` returns early.
GlobalsGuard::~GlobalsGuard() {
    compatibilityMode = compatibility_;
    debugMode = debug_;
    debugSwitches = switches_;
    dataRoot = dataRoot_;
    scenarioFolder = folder_;
    scenarioFolderHost = folderHost_;
}

Parsed parse(const std::string& text) {
    Parsed p;
    parseMore(p, text);
    return p;
}

void parseMore(Parsed& p, const std::string& text) {
    // Built once and used for every parse, including each further text given to `parseMore`.
    static const ScriptFile file{"test.dat", "test.dat"};
    ScriptParser& parser = p.db->parser();
    // A null result means success, and `p.error` then becomes "".
    const char* error = parser.parseScriptText(text, file);
    p.error = error ? error : "";
    p.line = parser.lineNumber();
}

std::string dumpCode(const ScriptElements& code) {
    std::string out;
    for (const ScriptElement* e : code) {
        // Statements are joined by one space with none leading, so calls a(), b(), c() print as
        // "a() b() c()".
        if (!out.empty())
            out += " ";
        out += dump(e);
    }
    return out;
}

std::string dump(const ScriptElement* e) {
    if (!e)
        return "<none>";
    // Each concrete kind is tried in turn, and an element matching none prints as "<?>".
    if (auto* d = dynamic_cast<const ScriptData*>(e))
        return d->text + "#" + std::to_string(d->number);
    if (auto* b = dynamic_cast<const ScriptBlock*>(e)) {
        std::string out = "[";
        for (size_t i = 0; i < b->elements.size(); ++i)
            out += (i ? ", " : "") + dump(b->elements[i]);
        return out + "]";
    }
    if (auto* s = dynamic_cast<const ScriptSet*>(e)) {
        std::string out = "{";
        // A size above 1 means a name already follows "{", so every name but the first gets a ", "
        // before it.
        for (const auto& n : s->names)
            out += (out.size() > 1 ? ", " : "") + n;
        return out + "}";
    }
    if (auto* f = dynamic_cast<const ScriptFunc*>(e)) {
        std::string out = f->name + "(";
        for (size_t i = 0; i < f->arguments.size(); ++i)
            out += (i ? ", " : "") + dump(f->arguments[i].get());
        return out + ")";
    }
    if (auto* i = dynamic_cast<const ScriptIF*>(e)) {
        // The else part is printed only when non-empty, so an else-if chain shows as nested "else
        // {if ...}".
        std::string out = "if " + dump(i->condition.get()) + " {" + dumpCode(i->thenStatements) + "}";
        if (!i->elseStatements.empty())
            out += " else {" + dumpCode(i->elseStatements) + "}";
        return out;
    }
    if (auto* w = dynamic_cast<const ScriptWhile*>(e))
        return "while " + dump(w->condition.get()) + " {" + dumpCode(w->body) + "}";
    if (auto* b = dynamic_cast<const ScriptBattle*>(e))
        return "battle {" + dumpCode(b->body) + "}";
    return "<?>";
}

std::string dump(const ExpresElement* e) {
    if (!e)
        return "<none>";
    // Numbers print bare, strings in single quotes, and binaries in brackets with spaced
    // operators, e.g. "('n' < 3)".
    if (auto* n = dynamic_cast<const ExpresNum*>(e))
        return std::to_string(n->value);
    if (auto* s = dynamic_cast<const ExpresString*>(e))
        return "'" + s->text + "'";
    if (auto* f = dynamic_cast<const ExpresFunc*>(e)) {
        std::string out = f->name + "(";
        for (size_t i = 0; i < f->arguments.size(); ++i)
            out += (i ? ", " : "") + dump(f->arguments[i].get());
        return out + ")";
    }
    if (auto* b = dynamic_cast<const ExpresBin*>(e))
        return "(" + dump(b->left.get()) + " " + std::string(b->operatorText) + " " + dump(b->right.get()) +
               ")";
    return "<?>";
}

std::string item(const ScriptDatabase& db, const std::string& kind, const std::string& tag,
                 const std::string& name) {
    const ScriptStruct* s = db.findStruct(kind, tag);
    return s ? dump(s->find(name)) : "<none>";
}

std::string code(const ScriptDatabase& db, const std::string& kind, const std::string& tag) {
    const ScriptStruct* s = db.findStruct(kind, tag);
    const auto* block = s ? dynamic_cast<const ScriptBlock*>(s->find("block")) : nullptr;
    return block ? dumpCode(block->elements) : "<none>";
}

int32_t StubRuntime::numberVariable(const std::string& name) {
    // `try_emplace` adds 0 only for an unknown name, so reading an unset variable yields 0 and
    // records it in `numbers`.
    return numbers.try_emplace(name, 0).first->second;
}

std::optional<int32_t> StubRuntime::callConditionFunction(const ExpresFunc& call) {
    // The name is recorded before the lookup, so `calls` also lists functions that have no answer
    // and return `nullopt`.
    calls.push_back(call.name);
    const auto it = functions.find(call.name);
    if (it == functions.end())
        return std::nullopt;
    return it->second;
}

std::unique_ptr<ExpresElement> condition(const std::string& text) {
    ScriptTokenizer tokens;
    // A line feed is added so the tokenizer sees one whole line, as in an if statement.
    const std::string line = text + "\n";
    tokens.reset(line);
    return parseCondition(tokens).root;
}

} // namespace scripttest

#pragma once
// Helpers for the script-language tests: parsing texts, printing what was stored, a stand-in game.
#include "base/Globals.h"
#include "flow/GameEvent.h"
#include "scriptlang/ExpresElement.h"
#include "scriptlang/ScriptDatabase.h"
#include "scriptlang/ScriptParser.h"
#include "scriptlang/ScriptRuntime.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace scripttest {

// Restores the start-up globals that a test changes.
class GlobalsGuard {
public:
    GlobalsGuard();
    ~GlobalsGuard();

private:
    bool compatibility_, debug_;
    std::set<std::string> switches_;
    std::string dataRoot_, folder_, folderHost_;
};

struct Parsed {
    std::unique_ptr<ScriptDatabase> db = std::make_unique<ScriptDatabase>();
    std::string error; // empty on success
    int32_t line = 0;
};

// Parses one text as one file of a plain pass.
Parsed parse(const std::string& text);
// Parses more text into the same database, as another file of the same pass.
void parseMore(Parsed& p, const std::string& text);

// Printed forms: data "text#number", lists "[...]", sets "{...}", statements as written.
std::string dump(const ScriptElement* e);
std::string dump(const ExpresElement* e);
std::string dumpCode(const ScriptElements& code);
// The item of a structure, printed; "<none>" when absent.
std::string item(const ScriptDatabase& db, const std::string& kind, const std::string& tag,
                 const std::string& name);
// The printed "block" of a structure.
std::string code(const ScriptDatabase& db, const std::string& kind, const std::string& tag);

// A stand-in for the running game.
class StubRuntime : public ScriptRuntime {
public:
    int32_t numberVariable(const std::string& name) override;
    const GameEvent& gameEvent() override { return event; }
    std::optional<int32_t> callConditionFunction(const ExpresFunc& call) override;

    std::map<std::string, int32_t> numbers;
    GameEvent event;
    std::map<std::string, int32_t> functions;
    std::vector<std::string> calls; // names of the functions called, in order
};

// The tree of a condition written as in an if statement; none when refused.
std::unique_ptr<ExpresElement> condition(const std::string& text);

// u8 literals as std::string: what the program prints is UTF-8, while plain literals are CP932.
inline std::string utf8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

} // namespace scripttest

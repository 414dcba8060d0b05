// Fuzz target for the script loader: the input is one script file, plain or in the scrambled
// envelope. Its first byte also picks the parser's modes, so the lenient, debug, overlay and
// re-parse paths are reached; every condition that was read is then evaluated.
#include "base/DataPath.h"
#include "base/Globals.h"
#include "flow/GameEvent.h"
#include "scriptlang/ExpresElement.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptDatabase.h"
#include "scriptlang/ScriptParser.h"
#include "scriptlang/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

class FuzzRuntime : public ScriptRuntime {
public:
    int32_t numberVariable(const std::string& name) override {
        // The first read of a name stores a value from its length times 2654435761, kept to 32
        // bits, and later reads return the same value; a one-letter name gives -1640531535, so
        // both signs appear.
        return numbers_.try_emplace(name, static_cast<int32_t>(name.size() * 2654435761u)).first->second;
    }
    const GameEvent& gameEvent() override { return event_; }
    std::optional<int32_t> callConditionFunction(const ExpresFunc& call) override {
        // A function whose name length is a multiple of three reports no result; any other returns
        // its argument count minus one, so -1 with no arguments.
        if (call.name.size() % 3 == 0)
            return std::nullopt;
        return static_cast<int32_t>(call.arguments.size()) - 1;
    }

    // The string variable "a" holds a two-entry list, so conditions that read it find something.
    FuzzRuntime() { event_.stringVars["a"] = {"x", "y"}; }

private:
    std::map<std::string, int32_t> numbers_;
    GameEvent event_;
};

// Walks statements recursively through both branches of an if, a loop's body and a battle's body;
// only ifs and loops carry a condition.
void evaluate(const ScriptElements& code, FuzzRuntime& game) {
    for (const ScriptElement* e : code) {
        const ExpresElement* condition = nullptr;
        if (auto* sif = dynamic_cast<const ScriptIF*>(e)) {
            condition = sif->condition.get();
            evaluate(sif->thenStatements, game);
            evaluate(sif->elseStatements, game);
        } else if (auto* loop = dynamic_cast<const ScriptWhile*>(e)) {
            condition = loop->condition.get();
            evaluate(loop->body, game);
        } else if (auto* battle = dynamic_cast<const ScriptBattle*>(e)) {
            evaluate(battle->body, game);
        }
        if (!condition)
            continue;
        // If evalInt throws, evalString is skipped for that condition.
        try {
            condition->evalInt(game);
            condition->evalString(game);
        } catch (const GameException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unlike the runner target, the mode byte stays part of the parsed text; bit 8 parses the text
    // again and bit 16 adds a re-parse pass.
    const uint8_t flags = size > 0 ? data[0] : 0;
    compatibilityMode = flags & 1;
    debugMode = flags & 2;
    debugSwitches = {"unit", "event"};
    std::vector<uint8_t> bytes(data, data + size);
    unscramble(bytes);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    ScriptDatabase db;
    ScriptParser& parser = db.parser();
    const ScriptFile file{"fuzz.dat", "fuzz.dat"};
    parser.overrideMode = flags & 4;
    // The result is ignored, so conditions are evaluated even after a failed parse.
    parser.parseScriptText(text, file);
    if (flags & 8)
        parser.parseScriptText(text, file);
    if (flags & 16) {
        parser.reparseMode = true;
        parser.beginPass();
        parser.parseScriptText(text, file);
    }
    FuzzRuntime game;
    for (const auto& [kind, table] : db.kinds()) {
        for (const auto& [tag, s] : table->structs()) {
            // Only structs whose "block" field is a ScriptBlock are evaluated.
            if (const auto* block = dynamic_cast<const ScriptBlock*>(s->find("block")))
                evaluate(block->elements, game);
        }
    }
    return 0;
}

/*
 * Dispatches an event command by name through three tables, each built once from topic command
 * lists. A name absent from a group falls through to the next group. A name absent from all three
 * raises an error only in debug mode. Each handler reads the call through CommandArgs, which
 * raises std::out_of_range for a missing argument and std::bad_cast for a mistyped one, and the
 * dispatchers turn these into GameExceptions that name the command. Only group 1, and only in
 * compatibility mode, passes a faulty call on to group 2 instead of failing.
 */
#include "flow/CommandDispatch.h"

#include "base/Globals.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "scriptlang/BreakError.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptElement.h"

#include <map>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

namespace {

using CommandTable = std::map<std::string_view, CommandHandler, std::less<>>;

// A map before the chains keeps a call's look-up short; the groups' error rules stay as they are.
CommandTable buildTable(std::initializer_list<const std::vector<CommandEntry>*> lists) {
    CommandTable table;
    for (const auto* list : lists)
        for (const CommandEntry& entry : *list)
            table.emplace(entry.name, entry.handler);
    return table;
}

const CommandTable& group1() {
    // Function-local static: built on the first call and shared by every later one.
    static const CommandTable table = buildTable({&flowCommands(), &spotCommands(), &sceneCommands(), &musicCommands(), &diploCommands()});
    return table;
}

const CommandTable& group2() {
    static const CommandTable table = buildTable({&worldCommands(), &spotValueCommands(), &personCommands()});
    return table;
}

const CommandTable& group3() {
    static const CommandTable table = buildTable({&variableCommands(), &listCommands()});
    return table;
}

std::string failureText(const std::string& name) {
    return name + "：関数でエラーが発生しました";
}

std::string argumentCountText(const std::string& name) {
    return failureText(name) + "\n引数の個数が間違ってます";
}

std::string argumentKindText(const std::string& name) {
    return failureText(name) + "\n引数の指定が間違ってます\n（数値と文字列の指定違い）";
}

// Runs the handler under the error rules that groups 2 and 3 share.
bool runGuarded(CommandHandler handler, GameEvent& event, const ScriptFunc& call) {
    // LimitError passes through untouched, and every other exception becomes a GameException
    // headed by the command's name.
    try {
        CommandArgs args(event, call);
        return handler(args);
    } catch (const std::out_of_range&) {
        throw GameException(argumentCountText(call.name));
    } catch (const std::bad_cast&) {
        throw GameException(argumentKindText(call.name));
    } catch (const CommandFailure& e) {
        throw GameException(failureText(call.name) + "\n" + e.what());
    } catch (const LimitError&) {
        throw;
    } catch (...) {
        throw GameException(failureText(call.name));
    }
}

} // namespace

CommandArgs::CommandArgs(GameEvent& event, const ScriptFunc& call) : event(event), call(call) {}

size_t CommandArgs::count() const {
    return call.arguments.size();
}

const ExpresElement& CommandArgs::at(size_t i) const {
    // vector::at throws std::out_of_range past the last argument, and an empty slot counts as a
    // wrong kind.
    const auto& argument = call.arguments.at(i);
    if (!argument)
        throw std::bad_cast();
    return *argument;
}

const std::string& CommandArgs::literal(size_t i) const {
    return castToExpresString(at(i)).text;
}

std::string CommandArgs::text(size_t i) const {
    return ExpresString::evaluate(event, castToExpresString(at(i)));
}

std::vector<std::string> CommandArgs::list(size_t i) const {
    return ExpresString::evaluateList(event, castToExpresString(at(i)));
}

int32_t CommandArgs::number(size_t i) const {
    // The reference dynamic_cast throws std::bad_cast when the argument is not a number node.
    return dynamic_cast<const ExpresNum&>(at(i)).value;
}

int32_t CommandArgs::integer(size_t i) const {
    return intArgument(at(i), event);
}

std::string CommandArgs::stringVar(size_t i) const {
    return stripAtPrefix(literal(i));
}

int32_t intArgument(const ExpresElement& argument, GameEvent& event) {
    // A number node gives its own value. Anything else must be a word, and that word's script
    // variable supplies the value.
    if (const auto* number = dynamic_cast<const ExpresNum*>(&argument))
        return number->value;
    const std::string& name = castToExpresString(argument).text;
    return event.gameData->getVariable(name).value;
}

bool interpretCommand1(GameEvent& event, const ScriptFunc& call) {
    const auto it = group1().find(call.name);
    if (it == group1().end())
        return interpretCommand2(event, call);
    // lenientPass records an argument error that was swallowed, so the fall-through to group 2
    // runs outside the catch blocks.
    bool lenientPass = false;
    bool result = false;
    try {
        CommandArgs args(event, call);
        result = it->second(args);
    } catch (const std::out_of_range&) {
        // Outside compatibility mode a missing argument is an error; inside it, the call moves on
        // to group 2.
        if (!compatibilityMode)
            throw GameException(argumentCountText(call.name));
        lenientPass = true;
    } catch (const std::bad_cast&) {
        if (!compatibilityMode)
            throw GameException(argumentKindText(call.name));
        lenientPass = true;
    } catch (const BreakError&) {
        throw GameException("break文の使い方が間違ってます。while内でしか使えません");
    } catch (const ContinueError&) {
        throw GameException("continue文の使い方が間違ってます。while内でしか使えません");
    } catch (const CommandFailure& e) {
        throw GameException(failureText(call.name) + "\n" + e.what());
    } catch (const LimitError&) {
        throw;
    } catch (...) {
        throw GameException(failureText(call.name));
    }
    // Lenient scripts: a faulty call goes on as if the group did not know the name.
    if (lenientPass)
        return interpretCommand2(event, call);
    return result;
}

bool interpretCommand2(GameEvent& event, const ScriptFunc& call) {
    const auto it = group2().find(call.name);
    if (it != group2().end())
        return runGuarded(it->second, event, call);
    return interpretCommand3(event, call);
}

bool interpretCommand3(GameEvent& event, const ScriptFunc& call) {
    const auto it = group3().find(call.name);
    if (it != group3().end())
        return runGuarded(it->second, event, call);
    // Without debugMode an unknown name is simply false, and the runner goes on.
    if (debugMode)
        throw GameException(call.name + "：関数名が間違ってます");
    return false;
}

#pragma once
// The event commands: three groups tried in turn, each passing a name it does not know to the next.
// True from a group tells the runner to end its pass for this frame.
#include "scriptlang/ExpresElement.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

class GameEvent;
class PowerData;
class UnitData;
class ScriptFunc;

bool interpretCommand1(GameEvent& event, const ScriptFunc& call);
bool interpretCommand2(GameEvent& event, const ScriptFunc& call);
bool interpretCommand3(GameEvent& event, const ScriptFunc& call);

// A number, or the number of the script variable a word names (created as 0).
int32_t intArgument(const ExpresElement& argument, GameEvent& event);

// A command's failure with a reason shown after the command's error text.
class CommandFailure : public std::exception {
  public:
    explicit CommandFailure(std::string detail) : detail_(std::move(detail)) {}
    const char* what() const noexcept override { return detail_.c_str(); }

  private:
    std::string detail_;
};

// The arguments of one call, read in the ways the command tables name. A missing argument raises
// std::out_of_range, one of the wrong kind std::bad_cast.
class CommandArgs {
  public:
    CommandArgs(GameEvent& event, const ScriptFunc& call);

    size_t count() const;
    const ExpresElement& at(size_t i) const;
    // T: the text as written.
    const std::string& literal(size_t i) const;
    // S: an "@" word gives the string variable's first entry.
    std::string text(size_t i) const;
    // L: an "@" word gives the string variable's list, any other word itself alone.
    std::vector<std::string> list(size_t i) const;
    // N: a number written as one.
    int32_t number(size_t i) const;
    // I: a number, or the number of the script variable the word names.
    int32_t integer(size_t i) const;
    // V: a string variable's name without its "@".
    std::string stringVar(size_t i) const;
    // W: a script variable's name as written.
    const std::string& scriptVar(size_t i) const { return literal(i); }

    GameEvent& event;
    const ScriptFunc& call;
};

// The command tables of each group: the handler of each name.
using CommandHandler = bool (*)(CommandArgs& args);
struct CommandEntry {
    const char* name;
    CommandHandler handler;
};
// Group 1: the flow, spot, scene, music and diplomacy commands; group 2: the commands that change
// the world (powers, spots' values, persons); group 3: the variable, query and list commands.
const std::vector<CommandEntry>& flowCommands();
const std::vector<CommandEntry>& spotCommands();
const std::vector<CommandEntry>& sceneCommands();
const std::vector<CommandEntry>& musicCommands();
const std::vector<CommandEntry>& diploCommands();
const std::vector<CommandEntry>& worldCommands();
const std::vector<CommandEntry>& spotValueCommands();
const std::vector<CommandEntry>& personCommands();
const std::vector<CommandEntry>& variableCommands();
const std::vector<CommandEntry>& listCommands();

// After a power's owners or flag changed on the world map: the flags of its shown spots, and the
// defence fire on those with a picture.
void refreshPowerSpots(GameEvent& event, PowerData& power);

// Takes the person out of its place: its troop passes to its first member, it leaves its leader's
// member list and its spot's member set. A roamer stays in the roamer set.
void detachPerson(GameEvent& event, UnitData& person);

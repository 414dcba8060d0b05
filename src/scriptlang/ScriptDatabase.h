#pragma once
// Everything the scenario's scripts define: kind name -> tag -> item -> element.
#include "scriptlang/ScriptStruct.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ScriptParser;
struct ScriptFile;

class ScriptDatabase {
public:
    using Kinds = std::map<std::string, std::unique_ptr<ScriptStructTable>, std::less<>>;

    // The twenty kinds, each with an empty table.
    static const std::array<std::string_view, 20> kindNames;

    ScriptDatabase();
    ~ScriptDatabase();
    ScriptDatabase(const ScriptDatabase&) = delete;
    ScriptDatabase& operator=(const ScriptDatabase&) = delete;

    // Nothing when absent.
    ScriptStructTable* findKind(std::string_view kind) const;
    ScriptStruct* findStruct(std::string_view kind, std::string_view tag) const;
    const Kinds& kinds() const { return kinds_; }

    // Parses every script file of the chosen scenario; at the first syntax error, or when a folder
    // holds no script file, shows the error box and throws ParseException.
    void loadAll();
    // Debug mode: parses the recorded files again; an error is shown and stops it.
    void reparseFiles();

    // A structure that a re-parse replaced; it stays allocated with the database.
    void keepReplaced(std::unique_ptr<ScriptStruct> old);

    // Where a "member" list was written, found by its first entry, which every copy of the list
    // shares; none for other lists and empty ones.
    void recordMemberPlace(const ScriptBlock& list, const ScriptPlace& place);
    const ScriptPlace* findMemberPlace(const ScriptBlock& list) const;

    ScriptParser& parser() { return *parser_; }

private:
    void runPass(const std::vector<ScriptFile>& files);

    Kinds kinds_;
    std::vector<std::unique_ptr<ScriptStruct>> replaced_;
    std::map<const ScriptElement*, ScriptPlace> memberPlaces_;
    std::unique_ptr<ScriptParser> parser_;
};

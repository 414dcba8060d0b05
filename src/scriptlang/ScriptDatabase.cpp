/*
 * Keeps one table of parsed script structures for each kind and drives the parser over a
 * scenario's script files. loadAll reads the chosen scenario folder, or the default one when none
 * is chosen. Each pass calls beginPass first, and the first error is shown and then ends start-up
 * with ParseException. reparseFiles parses again the files the parser recorded and reports errors
 * without throwing. Structures that were replaced, and the places of member lists, are kept here
 * as well.
 */
#include "scriptlang/ScriptDatabase.h"

#include "base/Globals.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "scriptlang/ParseException.h"
#include "scriptlang/ScriptLoader.h"
#include "scriptlang/ScriptParser.h"

#include <algorithm>
#include <optional>

// The constructor makes one empty table for each of these names, and findKind knows no other kind.
const std::array<std::string_view, 20> ScriptDatabase::kindNames = {
    "workspace", "context", "sound",    "attribute", "detail", "scenario", "story",
    "event",     "power",   "spot",     "unit",      "race",   "class",    "object",
    "field",     "voice",   "movetype", "skillset",  "skill",  "dungeon",
};

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; every other byte, including those of multibyte text, must
        // match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The host path of a sub-folder of a scenario folder, spelled as given or in another letter case
// (scenarios come from case-insensitive file systems). A link is no folder here.
std::optional<std::string> findSubFolder(const std::string& hostFolder, std::string_view name) {
    const auto entries = plat::listDirectory(hostFolder);
    const plat::DirEntry* found = nullptr;
    // An exact match ends the search at once. Otherwise the first case-insensitive match is kept,
    // so an exact spelling wins even over an earlier entry that differs only in case.
    for (const plat::DirEntry& e : entries) {
        if (e.name == name) {
            found = &e;
            break;
        }
        if (!found && sameIgnoringCase(e.name, name))
            found = &e;
    }
    // The entry is checked for being a directory only after it is chosen. So an exactly named file
    // or link hides a folder whose name differs only in case.
    if (!found || !found->isDirectory || found->isLink)
        return std::nullopt;
    return plat::joinPath(hostFolder, found->name);
}

std::vector<ScriptFile> scriptFilesOf(const std::string& hostFolder, std::string_view sub,
                                      const std::string& displayFolder) {
    const auto folder = findSubFolder(hostFolder, sub);
    if (!folder)
        return {};
    // The display path uses the sub-folder name as asked, not as it is spelled on disk.
    return collectScriptFiles(*folder, displayFolder + std::string(sub) + "/");
}

} // namespace

ScriptDatabase::ScriptDatabase() : parser_(std::make_unique<ScriptParser>(*this)) {
    for (const std::string_view kind : kindNames)
        kinds_.emplace(std::string(kind), std::make_unique<ScriptStructTable>());
}

ScriptDatabase::~ScriptDatabase() = default;

ScriptStructTable* ScriptDatabase::findKind(std::string_view kind) const {
    const auto it = kinds_.find(kind);
    return it == kinds_.end() ? nullptr : it->second.get();
}

ScriptStruct* ScriptDatabase::findStruct(std::string_view kind, std::string_view tag) const {
    const ScriptStructTable* table = findKind(kind);
    return table ? table->find(tag) : nullptr;
}

// Keeps a replaced structure alive for as long as the database lives.
void ScriptDatabase::keepReplaced(std::unique_ptr<ScriptStruct> old) {
    replaced_.push_back(std::move(old));
}

void ScriptDatabase::recordMemberPlace(const ScriptBlock& list, const ScriptPlace& place) {
    // Keyed by the list's first element, so an empty list has no place, and two lists with the
    // same first element share one entry.
    if (!list.elements.empty())
        memberPlaces_[list.elements.front()] = place;
}

const ScriptPlace* ScriptDatabase::findMemberPlace(const ScriptBlock& list) const {
    if (list.elements.empty())
        return nullptr;
    const auto it = memberPlaces_.find(list.elements.front());
    return it == memberPlaces_.end() ? nullptr : &it->second;
}

void ScriptDatabase::runPass(const std::vector<ScriptFile>& files) {
    ScriptParser& parser = *parser_;
    // Having no files at all is treated like a syntax error: it is shown with the parser's current
    // line and ends start-up.
    if (files.empty()) {
        showScriptError("no file", parser.lineNumber(), "ファイルがありません");
        throw ParseException();
    }
    for (const ScriptFile& file : files) {
        if (ParseError error = parser.parseScriptFile(file)) {
            showScriptError(file.displayPath, parser.lineNumber(), error);
            throw ParseException();
        }
    }
}

void ScriptDatabase::loadAll() {
    ScriptParser& parser = *parser_;
    // Clears the reparse mode that reparseFiles leaves set, so a full load always parses as a
    // first load.
    parser.reparseMode = false;
    const bool chosen = !scenarioFolderHost.empty();
    const std::string host = chosen ? scenarioFolderHost : defaultScenarioFolderHost();
    const std::string display = chosen ? scenarioFolder : defaultScenarioFolder;
    // When the folder has a script2 sub-folder, those files go first. The default scenario's
    // script folder is then parsed with overrideMode on, even when a scenario is chosen. Without
    // script2, only the folder's own script sub-folder is read.
    if (const auto overlay = findSubFolder(host, "script2")) {
        parser.beginPass();
        parser.overrideMode = false;
        runPass(collectScriptFiles(*overlay, display + "script2/"));
        parser.beginPass();
        parser.overrideMode = true;
        runPass(scriptFilesOf(defaultScenarioFolderHost(), "script", defaultScenarioFolder));
        return;
    }
    parser.beginPass();
    parser.overrideMode = false;
    runPass(scriptFilesOf(host, "script", display));
}

void ScriptDatabase::reparseFiles() {
    ScriptParser& parser = *parser_;
    parser.reparseMode = true;
    parser.overrideMode = false;
    parser.beginPass();
    std::vector<ScriptFile> files;
    // The recorded set's order is not used; sorting with scriptFileBefore makes the reparse follow
    // a fixed file order.
    for (const auto& [hostPath, file] : parser.reparseFileSet)
        files.push_back(file);
    std::sort(files.begin(), files.end(), scriptFileBefore);
    std::string summary;
    for (const ScriptFile& file : files) {
        if (ParseError error = parser.parseScriptFile(file)) {
            showScriptError(file.displayPath, parser.lineNumber(), error);
            // An error shows and returns without throwing and without the summary. Files parsed
            // before the error stay parsed.
            return;
        }
        summary += file.displayPath + ", ";
    }
    plat::showMessage(summary + "の再解析が終了しました");
}

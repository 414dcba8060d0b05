/*
 * Finds a scenario's script files and shows the syntax-error box. collectScriptFiles walks the
 * folder tree with an explicit stack of host and display folder pairs, skips links, and keeps
 * names ending in ".dat" in any letter case. Each display path is built from the CP932 names that
 * displayName makes. The files are then sorted with scriptFileBefore, so the order of the walk
 * does not matter.
 */
#include "scriptlang/ScriptLoader.h"

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Window.h"

#include <algorithm>
#include <utility>

namespace {

// A name shorter than four bytes cannot end in ".dat"; ASCII letters are folded, so "A.DAT" and
// "b.Dat" both count.
bool isScriptName(const std::string& name) {
    if (name.size() < 4)
        return false;
    const std::string_view ext = std::string_view(name).substr(name.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return ext[0] == '.' && lower(ext[1]) == 'd' && lower(ext[2]) == 'a' && lower(ext[3]) == 't';
}

// Length of the UTF-8 sequence at i; 0 when the bytes there are no valid sequence.
size_t utf8Sequence(std::string_view s, size_t i) {
    // The lead byte gives the length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4), and each
    // following byte must be 10xxxxxx; i must be below s.size().
    const auto lead = static_cast<unsigned char>(s[i]);
    const size_t n = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

// A host file name as CP932 for the player. Names are UTF-8 on disk, and characters CP932 lacks
// become "?"; a name that is no UTF-8 at all came from a CP932 system and is shown as it is.
std::string displayName(const std::string& hostName) {
    // The whole name is tried first; only when that fails is it converted one sequence at a time,
    // so a single character CP932 lacks becomes "?" while the rest still converts.
    if (auto whole = plat::utf8ToCp932(hostName))
        return *whole;
    std::string out;
    for (size_t i = 0; i < hostName.size();) {
        const size_t n = utf8Sequence(hostName, i);
        if (n == 0)
            return hostName;
        const auto piece = plat::utf8ToCp932(std::string_view(hostName).substr(i, n));
        out += piece ? *piece : std::string("?");
        i += n;
    }
    return out;
}

} // namespace

// std::string compares through char_traits<char>, which orders bytes as unsigned char, so CP932
// bytes above 0x7F sort after ASCII.
bool compareScriptPaths(const std::string& a, const std::string& b) {
    return a < b;
}

bool scriptFileBefore(const ScriptFile& a, const ScriptFile& b) {
    if (a.displayPath != b.displayPath)
        return compareScriptPaths(a.displayPath, b.displayPath);
    return compareScriptPaths(a.hostPath, b.hostPath);
}

std::vector<ScriptFile> collectScriptFiles(const std::string& hostFolder, const std::string& displayFolder) {
    std::vector<ScriptFile> files;
    std::vector<std::pair<std::string, std::string>> folders = {{hostFolder, displayFolder}};
    while (!folders.empty()) {
        auto [host, display] = std::move(folders.back());
        folders.pop_back();
        for (const plat::DirEntry& entry : plat::listDirectory(host)) {
            if (entry.isLink)
                continue;
            const std::string hostPath = plat::joinPath(host, entry.name);
            if (entry.isDirectory)
                folders.emplace_back(hostPath, display + displayName(entry.name) + "/");
            else if (isScriptName(entry.name))
                files.push_back({hostPath, display + displayName(entry.name)});
        }
    }
    std::stable_sort(files.begin(), files.end(), scriptFileBefore);
    return files;
}

void showScriptError(const std::string& fileName, int32_t lineNumber, const std::string& errorText) {
    std::string text = "スクリプトテキストに構文エラーがあります\n\n";
    text += "ファイル名：" + fileName + "\n";
    text += "行：" + std::to_string(lineNumber) + "\n";
    text += errorText;
    plat::showMessage(text);
}

/*
 * Builds player-facing texts for a unit: the help text on which units may join it as members, the
 * key of its scream voice, and a random retreat message key. The member text takes the "friend"
 * set from the unit's own record when the unit defines one, in its scenario-keyed or plain form,
 * and from its class otherwise. It then lists a sex restriction, the races and the classes or
 * units in that set. The returned reference is to one static string rebuilt on every call, so each
 * call overwrites the text an earlier caller still holds.
 */
#include "gamedata/UnitData.h"

#include "base/Utility.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"

#include <set>

const std::string& UnitData::getMemberHelpText() const {
    static std::string text;
    GameData& data = *gameData;
    const std::string label = data.getContextString("race_label", "種族");
    text = "メンバーに出来るユニット\n";

    // Either friend field on the unit, scenario-keyed or plain, makes the unit record the source
    // of the set; with neither, the class record is used.
    const bool fromUnit = data.hasStructValue("unit", unitName, data.scenarioKey("friend")) ||
                          data.hasStructValue("unit", unitName, "friend");
    std::set<std::string> friends =
        data.getScenarioStructSet(fromUnit ? "unit" : "class", fromUnit ? unitName : className, "friend")
            .names;
    // On unless the value is exactly "off", so an empty or missing value counts as on.
    const bool sameFriend = getValue("same_friend").text != "off";
    // With no friend entries, only the same race and class can join when same_friend is on;
    // otherwise nobody can.
    if (friends.empty()) {
        text += sameFriend ? "同" + label + "かつ同クラスのユニットのみ" : std::string("無し");
        return text;
    }
    // The unit's own race and its class's fkey join the set; erasing the empty string drops
    // whichever of the two is missing.
    if (sameFriend) {
        friends.insert(raceName);
        friends.insert(data.getStructValue("class", className, "fkey").text);
        friends.erase(std::string());
    }
    text += "以下の" + label + "とクラスの両方に一致してれば可能です\n";
    text += label + "の一覧\n";
    // The set is sorted, so when several sex keys are present only the first in order ("female"
    // before "male" before "neuter") is printed.
    for (const std::string& f : friends) {
        if (f == "female" || f == "male" || f == "neuter") {
            text += f == "female" ? "女性のみ  " : f == "male" ? "男性のみ  " : "男女以外のみ  ";
            break;
        }
    }
    // One set mixes race, class and unit keys: here each entry is tried as a race, and entries
    // with no race name print nothing.
    for (const std::string& f : friends) {
        const std::string name = data.getStructValue("race", f, "name").text;
        if (!name.empty())
            text += name + "  ";
    }
    text += "\nクラスの一覧\n";
    // Each entry is tried as a class first and then as a unit; an entry that is neither, such as a
    // race or sex key, prints nothing in this list.
    for (const std::string& f : friends) {
        if (f == "allclass") {
            text += "全てのクラス  ";
            continue;
        }
        const std::string cls = data.getStructValue("class", f, "name").text;
        if (!cls.empty()) {
            text += cls + "系  ";
            continue;
        }
        const std::string unit = data.getStructValue("unit", f, "name").text;
        if (!unit.empty())
            text += "<" + unit + "> ";
    }
    return text;
}

std::string UnitData::getScreamVoice() const {
    std::string scream = getValue("scream").text;
    if (!scream.empty())
        return scream;
    // Without an explicit scream value, sex 0 gives scream_n, sex 2 gives scream_f and any other
    // value gives scream.
    return sex == 0 ? "scream_n" : sex == 2 ? "scream_f" : "scream";
}

std::string randomRetreatMessageKey() {
    const int32_t r = randomInt(0, 20);
    // Values from 10 up pick the t_retmsgf keys: r = 13 gives t_retmsgf3, while r = 4 gives
    // t_retmsg4.
    return r >= 10 ? "t_retmsgf" + std::to_string(r - 10) : "t_retmsg" + std::to_string(r);
}

/*
 * Builds the table of every context-setting key with its type and default, and defines the tuning
 * globals that the table's tuned entries point into. Small constexpr helpers each fill one
 * ContextSetting. A tuned entry carries a pointer to its global, which GameData::readTuningValues
 * overwrites at start-up. findContextSetting sorts pointers to the entries once, on its first
 * call, and binary-searches them by key, while contextCatalogue hands out the table in its written
 * order.
 */
#include "gamedata/ContextSettings.h"

#include <algorithm>
#include <array>
#include <vector>

// Each initializer equals what readTuningValues writes for the catalogue's default, so code that
// runs before start-up reads the scenario sees the same values; percent entries are held already
// divided by 100, e.g. wnd_alpha 100 gives 1.0 and unit_retreat_damage 20 gives 0.2.
bool quotaView = true;
bool battleFast = false;
int32_t movementNum = 1;
int32_t employRange = 1;
double wndAlpha = 1.0;
int32_t wndButton = -1;
int32_t unitActionBdr = 3000;
int32_t unitSearchBdr = 100;
int32_t unitStatusHp = 100;
int32_t unitStatusMin = -500;
int32_t unitStatusRec = 10;
int32_t unitIllusionMiss = 50;
int32_t unitConfusionMiss = 50;
double unitRetreatDamage = 0.2;
double unitRetreatSpeed = 2.0;
double unitUseCoe = 0.75;
double unitLeaderMerits = 0.5;
int32_t btlUnitmax = 300;
double unitSummonLevel = 0.25;
int32_t unitDrainMul = 5;
double unitPoisonPer = 0.1;
int32_t unitSpecialusePer = 10;
bool unitCastleCram = true;
bool unitCastleForcefire = true;
bool unitImageRight = false;
bool unitElementHeal = false;
int32_t unitMoraleDown = 10;
double unitMoraleRec = 0.05;
double fvHpPer = 0.1;
double fvMpPer = 1.0;
double fvAttackPer = 1.0;
double fvSpeedPer = 2.0;
double fvMovePer = 2.0;
double fvHprecPer = 2.0;
double fvLevelPer = 0.1;
int32_t fvConstiMul = 10;
int32_t fvSummonMul = 20;

// Starts true, so no zone rules apply until zones are loaded.
bool zonesOff = true;
// Default-constructed until loadScriptsAndSettings assigns it; it is assigned an empty ImageUV
// when no image source is set.
ImageUV stonedUnitImage;

namespace {

// The type keeps its Int default, so only the key and the default number are filled.
constexpr ContextSetting intSetting(std::string_view key, int32_t number) {
    ContextSetting s;
    s.key = key;
    s.number = number;
    return s;
}

// An integer number stays 0 and is not read for a text setting; only the text default counts.
constexpr ContextSetting textSetting(std::string_view key, std::string_view text) {
    ContextSetting s;
    s.key = key;
    s.type = ContextType::Text;
    s.text = text;
    return s;
}

// No default is stored: a list is read whole as a block, so number and text stay empty.
constexpr ContextSetting listSetting(std::string_view key) {
    ContextSetting s;
    s.key = key;
    s.type = ContextType::List;
    return s;
}

// An integer whose default is the answer of another setting.
constexpr ContextSetting intFallback(std::string_view key, std::string_view fallback) {
    ContextSetting s;
    s.key = key;
    // contextInt resolves the fallback by calling itself on that key, so the fallback must be a
    // catalogued Int setting, or the call throws logic_error.
    s.fallback = fallback;
    return s;
}

// An integer whose default is the running game's spot capacity (mode and cap applied).
constexpr ContextSetting intSpotCapacity(std::string_view key) {
    ContextSetting s;
    s.key = key;
    // contextInt reads GameData::spotCapacity in place of this entry's number, which stays 0 and
    // is not used.
    s.spotCapacityDefault = true;
    return s;
}

// Starts as a plain integer setting and adds the Int rule and the global that readTuningValues
// writes the integer answer into.
constexpr ContextSetting tunedInt(std::string_view key, int32_t number, int32_t* target) {
    ContextSetting s = intSetting(key, number);
    s.tuning = Tuning::Int;
    s.intValue = target;
    return s;
}

// The default is written in hundredths: readTuningValues multiplies the integer answer by 0.01, so
// 75 becomes 0.75 and a scenario value of 150 becomes 1.5.
constexpr ContextSetting tunedPercent(std::string_view key, int32_t number, double* target) {
    ContextSetting s = intSetting(key, number);
    s.tuning = Tuning::Percent;
    s.realValue = target;
    return s;
}

// IsOn: true only for "on"; NotOff: true for anything but "off".
constexpr ContextSetting tunedFlag(std::string_view key, std::string_view text, Tuning rule, bool* target) {
    // The default is text, not a bool, e.g. unit_castle_cram defaults to "on" under NotOff, so any
    // scenario text other than exactly "off" keeps it true, while unit_castle_forcefire under IsOn
    // turns false for anything but exactly "on".
    ContextSetting s = textSetting(key, text);
    s.tuning = rule;
    s.flagValue = target;
    return s;
}

// std::to_array deduces the array length from the list, so an entry is added without a count; keys
// are expected to be unique, since findContextSetting returns just one entry for a key, and each
// tuned entry's default should match its global's initializer above.
const auto catalogue = std::to_array<ContextSetting>({
    // Read once at start-up into the tuning values.
    tunedFlag("quota_view", "on", Tuning::IsOn, &quotaView),
    tunedFlag("battle_fast", "off", Tuning::IsOn, &battleFast),
    tunedInt("movement_num", 1, &movementNum),
    tunedInt("employ_range", 1, &employRange),
    tunedPercent("wnd_alpha", 100, &wndAlpha),
    tunedInt("wnd_button", -1, &wndButton),
    tunedInt("unit_action_bdr", 3000, &unitActionBdr),
    tunedInt("unit_search_bdr", 100, &unitSearchBdr),
    tunedInt("unit_status_hp", 100, &unitStatusHp),
    tunedInt("unit_status_min", -500, &unitStatusMin),
    tunedInt("unit_status_rec", 10, &unitStatusRec),
    tunedInt("unit_illusion_miss", 50, &unitIllusionMiss),
    tunedInt("unit_confusion_miss", 50, &unitConfusionMiss),
    tunedPercent("unit_retreat_damage", 20, &unitRetreatDamage),
    tunedPercent("unit_retreat_speed", 200, &unitRetreatSpeed),
    tunedPercent("unit_use_coe", 75, &unitUseCoe),
    tunedPercent("unit_leader_merits", 50, &unitLeaderMerits),
    tunedInt("btl_unitmax", 300, &btlUnitmax),
    tunedPercent("unit_summon_level", 25, &unitSummonLevel),
    tunedInt("unit_drain_mul", 5, &unitDrainMul),
    tunedPercent("unit_poison_per", 10, &unitPoisonPer),
    tunedInt("unit_specialuse_per", 10, &unitSpecialusePer),
    tunedFlag("unit_castle_cram", "on", Tuning::NotOff, &unitCastleCram),
    tunedFlag("unit_castle_forcefire", "on", Tuning::IsOn, &unitCastleForcefire),
    tunedFlag("unit_image_right", "off", Tuning::IsOn, &unitImageRight),
    tunedFlag("unit_element_heal", "off", Tuning::IsOn, &unitElementHeal),
    tunedInt("unit_morale_down", 10, &unitMoraleDown),
    tunedPercent("unit_morale_rec", 5, &unitMoraleRec),
    tunedPercent("fv_hp_per", 10, &fvHpPer),
    tunedPercent("fv_mp_per", 100, &fvMpPer),
    tunedPercent("fv_attack_per", 100, &fvAttackPer),
    tunedPercent("fv_speed_per", 200, &fvSpeedPer),
    tunedPercent("fv_move_per", 200, &fvMovePer),
    tunedPercent("fv_hprec_per", 200, &fvHprecPer),
    tunedPercent("fv_level_per", 10, &fvLevelPer),
    tunedInt("fv_consti_mul", 10, &fvConstiMul),
    tunedInt("fv_summon_mul", 20, &fvSummonMul),

    // Game data.
    textSetting("title_name", ""),
    intSetting("actor_per", 0),
    intSetting("spot_capacity", 12),
    intSetting("war_capacity", 16),
    intSetting("max_unit", 1000),
    intSetting("gain_per", 200),
    intFallback("spot_capacity@easy", "spot_capacity"),
    intFallback("spot_capacity@normal", "spot_capacity"),
    intFallback("spot_capacity@hard", "spot_capacity"),
    intFallback("spot_capacity@luna", "spot_capacity"),
    intFallback("war_capacity@easy", "war_capacity"),
    intFallback("war_capacity@normal", "war_capacity"),
    intFallback("war_capacity@hard", "war_capacity"),
    intFallback("war_capacity@luna", "war_capacity"),
    intFallback("max_unit@easy", "max_unit"),
    intFallback("max_unit@normal", "max_unit"),
    intFallback("max_unit@hard", "max_unit"),
    intFallback("max_unit@luna", "max_unit"),
    intFallback("gain_per@easy", "gain_per"),
    intFallback("gain_per@normal", "gain_per"),
    intFallback("gain_per@hard", "gain_per"),
    intFallback("gain_per@luna", "gain_per"),
    listSetting("mode_easy"),
    listSetting("mode_normal"),
    listSetting("mode_hard"),
    listSetting("mode_luna"),
    intSpotCapacity("neutral_max"),
    intSetting("neutral_min", 0),
    intSetting("neutral_member_min", 0),
    intSetting("neutral_member_max", 7),
    textSetting("talent_mode", "on"),
    intSetting("unit_level_max", 100),
    intSetting("unit_summon_min", 1),
    intSetting("compati_bad", 0),
    intSetting("compati_vassal_bdr", 50),
    intSetting("leave_period", 5),
    intSetting("dead_penalty", 50),
    textSetting("race_label", "種族"),
    intSetting("executive_bdr", 10),
    intSetting("senior_bdr", 30),
    intSetting("diplo_cost_per", 10),
    intSetting("diplo_frd_peace", 2),
    intSetting("training_average", 100),
    intSetting("unit_slow_per", 75),
    textSetting("force_fire", "on"),
    textSetting("skillicon_leader", "_leader.png"),
    textSetting("skillicon_add", "_add.png"),
    textSetting("skillicon_all", "_all.png"),
    textSetting("skillicon_special", "@special.png"),
    listSetting("newpower_flag"),

    // Engine.
    intSetting("sound_volume", -2500),
    intSetting("sound_count", 5),
    intSetting("bgm_volume", -1500),
    listSetting("nofade_bgm"),
    listSetting("bloom"),
    listSetting("face_colorkey"),

    // Game flow.
    textSetting("title_bgm", ""),
    intSetting("title_bgm_s", 0),
    intSetting("title_volume", 0),
    textSetting("mode_easy_text", ""),
    textSetting("mode_normal_text", ""),
    textSetting("mode_hard_text", ""),
    listSetting("world_bgm"),
    intSetting("world_volume", 0),
    listSetting("battle_bgm"),
    intSetting("battle_volume", 0),
    textSetting("init_background", "world0.jpg"),
    intSetting("btl_limit_c", 500),
    textSetting("spot_route", "route"),
    textSetting("spot_escape_route", "route_esc"),
    textSetting("picture_floor", "msg"),
    intSetting("btl_lineshift", 160),
    listSetting("camp"),
    listSetting("politics"),
    textSetting("race_suffix", "族"),

    // World turn.
    textSetting("power_order", "normal"),
    intSetting("raid_bdr", 100),
    intSetting("merits_bonus", 100),
    intSetting("loyal_escape_bdr", 10),
    intSetting("diplo_frd_turndown", 1),
    intSetting("diplo_com_turndown", 2),
    textSetting("default_ending", "on"),
    intSetting("diplo_bestfriend", 80),
    intSetting("raid_min", -50),
    intSetting("raid_max", 50),
    intSetting("raid_coe", 15),
    intSetting("employ_price_coe", 100),
    intSetting("target_way_coe", 50),
    intSetting("caution_adjust", 50),
    intSetting("target_force_min", 1000),
    intSetting("raise_most_power", 80),
    intSetting("loyal_border", 50),
    intSetting("raise_yabo_bdr", 0),
    intSetting("diplo_budget_per", 30),
    intSetting("diplo_mode_itv", 12),
    intSetting("diplo_frd_up", 10),
    intSetting("diplo_frd_down", 10),
    intSetting("diplo_success_leg", 2000),
    intSetting("diplo_success_frd", 2000),
    intSetting("diplo_most_power", 200),
    intSetting("diplo_league_up", 6),
    intSetting("circle_alpha_per", 70),
    intSetting("zone_alpha", 192),
    intSetting("zone_radius", 72),

    // Battle.
    intSetting("btl_msgtime", 50),
    intSetting("btl_limit", 500),
    intSetting("btl_nocastle_bdr", 50),
    intSetting("btl_auto", 100),
    intSetting("unit_hand_range", 24),
    intSetting("unit_attack_range", 300),
    intSetting("unit_escape_range", 300),
    intSetting("unit_escape_run", 100),

    // World-map windows.
    intSetting("vassal_price_coe", 1000),
    textSetting("npm_play", "off"),
});

} // namespace

// A view over the static array in its written order, which readTuningValues walks from first to
// last; the array lives for the whole run, so the span stays valid.
std::span<const ContextSetting> contextCatalogue() {
    return catalogue;
}

const ContextSetting* findContextSetting(std::string_view key) {
    // Built once, on the first call, from pointers into the catalogue and sorted by key, so each
    // later look-up is a binary search rather than a walk of the whole table.
    static const std::vector<const ContextSetting*> byKey = [] {
        std::vector<const ContextSetting*> v;
        for (const ContextSetting& s : catalogue)
            v.push_back(&s);
        std::sort(v.begin(), v.end(),
                  [](const ContextSetting* a, const ContextSetting* b) { return a->key < b->key; });
        return v;
    }();
    // lower_bound gives the first entry whose key is not less than the one asked; the equality
    // test afterwards turns a near miss into nullptr, e.g. "zone" lands on "zone_alpha" and so
    // finds nothing.
    const auto it = std::lower_bound(byKey.begin(), byKey.end(), key,
                                     [](const ContextSetting* s, std::string_view k) { return s->key < k; });
    return it != byKey.end() && (*it)->key == key ? *it : nullptr;
}

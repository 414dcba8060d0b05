#pragma once
// The scenario's context settings: every key the game reads with its type and default, in one
// table, and the tuning values that start-up copies out of it for the per-frame code.
#include "gamedata/ImageSource.h"

#include <cstdint>
#include <span>
#include <string_view>

enum class ContextType : uint8_t { Int, Text, List };

// How start-up turns a setting into its tuning value.
enum class Tuning : uint8_t { None, Int, Percent, IsOn, NotOff };

struct ContextSetting {
    std::string_view key;
    ContextType type = ContextType::Int;
    int32_t number = 0;        // default of an integer
    std::string_view text;     // default of a text
    std::string_view fallback; // when set, the default is that setting's answer
    bool spotCapacityDefault = false; // the default is the running game's spot capacity
    Tuning tuning = Tuning::None;
    int32_t* intValue = nullptr;
    double* realValue = nullptr;
    bool* flagValue = nullptr;
};

// The tuning settings come first, in the order start-up reads them.
std::span<const ContextSetting> contextCatalogue();
// Nothing for a key the catalogue does not hold (the patterned keys, such as a window's skin list).
const ContextSetting* findContextSetting(std::string_view key);

// Tuning values, named after their keys; they hold the defaults until start-up reads the scenario.
extern bool quotaView;
extern bool battleFast;
extern int32_t movementNum;
extern int32_t employRange;
extern double wndAlpha;
extern int32_t wndButton;
extern int32_t unitActionBdr;
extern int32_t unitSearchBdr;
extern int32_t unitStatusHp;
extern int32_t unitStatusMin;
extern int32_t unitStatusRec;
extern int32_t unitIllusionMiss;
extern int32_t unitConfusionMiss;
extern double unitRetreatDamage;
extern double unitRetreatSpeed;
extern double unitUseCoe;
extern double unitLeaderMerits;
extern int32_t btlUnitmax;
extern double unitSummonLevel;
extern int32_t unitDrainMul;
extern double unitPoisonPer;
extern int32_t unitSpecialusePer;
extern bool unitCastleCram;
extern bool unitCastleForcefire;
extern bool unitImageRight;
extern bool unitElementHeal;
extern int32_t unitMoraleDown;
extern double unitMoraleRec;
extern double fvHpPer;
extern double fvMpPer;
extern double fvAttackPer;
extern double fvSpeedPer;
extern double fvMovePer;
extern double fvHprecPer;
extern double fvLevelPer;
extern int32_t fvConstiMul;
extern int32_t fvSummonMul;

// True while no zone rules apply.
extern bool zonesOff;
// The picture "stoned_unit", copied at start-up.
extern ImageUV stonedUnitImage;

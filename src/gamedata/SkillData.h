#pragma once
// One skill, built from its skill structure on first use: its kind, cost and strength, its
// range and missile flight, pictures and animation, and the skills it chains into.
#include "gamedata/ImageSource.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class UnitData;
struct MemoryDC;
struct TargetCandidate;
struct SkillUseRequest;

class SkillData {
public:
    // "func"
    static constexpr int32_t kSword = 1;
    static constexpr int32_t kMissile = 2;
    static constexpr int32_t kHeal = 3;
    static constexpr int32_t kSummon = 4;
    static constexpr int32_t kCharge = 5;
    static constexpr int32_t kStatus = 6;
    // "str"
    static constexpr int32_t kStrAttack = 1;
    static constexpr int32_t kStrMagic = 2;
    static constexpr int32_t kStrAttackMagic = 3;
    static constexpr int32_t kStrAttackDext = 4;
    static constexpr int32_t kStrMagicDext = 5;
    static constexpr int kMaxFrames = 32;
    static constexpr int kCornerCodes = 8;

    using TargetLess = bool (*)(const TargetCandidate&, const TargetCandidate&);
    using TargetSkip = bool (*)(const TargetCandidate&);

    void resetDefaults() { *this = SkillData(); }
    // Reads every key of the skill structure of the tag; absent keys take their defaults.
    void initFromScript(GameData& data, std::string_view tag);
    std::string getName() const;
    // The 24 x 24 icon as shown for the person (or for no one); none without an image source.
    const MemoryDC* getIconBitmap(const UnitData* person) const;
    // Binds the heal target order from "attr"; a text of no heal key leaves both none.
    void bindTargetOrder();
    // -4..+3
    void randomizeTieBreak();
    // True when a is to be used before b.
    static bool compareForUse(const SkillData& a, const SkillData& b, const SkillUseRequest& request);
    // The help popup's text for the skill as shown for the person (or for no one); valid until the
    // next call.
    const char* getHelpText(const UnitData* person) const;
    // Smaller "sortkey" first, then the smaller tie-break.
    static bool comparePriority(const SkillData* a, const SkillData* b);

    std::string name;
    int32_t w = 0;
    int32_t h = 0;
    int32_t a = 255;
    std::vector<std::string> sound;
    int32_t color = 0;
    int32_t special = 0;
    std::string talent;
    int32_t sortkey = 0;
    std::string attr;
    std::string next;
    std::string add;
    std::string pairNext;
    std::string collision;
    std::string afterdeath;
    int32_t mp = 0;
    int32_t damage = 0;
    int32_t damageRangeAdjust = 0;
    int32_t slide = 0;
    double slideSpeed = 0.0;
    int32_t slideDelay = 0;
    int32_t shake = 0;
    bool hasCutin = false;
    double speed = 0.0;
    bool origin = false;
    bool center = false;
    bool centerAtEnd = false;
    double startDegree = 0.0;
    int32_t startDegreeType = 0;
    int32_t startDegreeFix = 0;
    double startRandomDegree = 0.0;
    bool bom = false;
    int32_t homing = 0;
    double homing2 = 0.0;
    int32_t hard = 0;
    int32_t hard2 = 0;
    bool onehit = false;
    int32_t waitTime = 0;
    bool sendTarget = false;
    int32_t flash = 0;
    bool far = false;
    bool forward = false;
    bool offsetOn = false;
    int32_t addPer = 0;
    double expPer = 0.0;
    double slowPer = 0.0;
    int32_t slowTime = 0;
    int32_t delay = 0;
    int32_t gunDelay = 0;
    bool nextLast = false;
    bool nextFirst = false;
    bool nextOrder = false;
    int32_t nextInterval = 0;
    bool moveArc = false;
    bool moveDrop = false;
    bool moveCircle = false;
    bool moveSwing = false;
    bool forceFire = false;
    int32_t rush = 0;
    int32_t rushDegree = 0;
    int32_t rushRandomDegree = 0;
    int32_t rushInterval = 0;
    int32_t randomSpace = 0;
    int32_t randomSpaceMin = 0;
    std::set<std::string> offset;
    int32_t func = 0;
    bool allfunc = false;
    int32_t strKind = 0;
    double strFactor = 0.0;
    int32_t range = 0;
    int32_t check = 0;
    int32_t height = 0;
    int32_t time = 0;
    bool direct = false;
    bool d360 = false;
    double rotate = 0.0;
    double d360Adj = 0.0;
    int32_t resizeInterval = 0;
    int32_t resizeStart = 0;
    int32_t resizeX = 0;
    int32_t resizeY = 0;
    int32_t resizeA = 0;
    double resizeS = 0.0;
    int32_t resizeXMax = 1000;
    int32_t resizeYMax = 1000;
    int32_t resizeAMax = 255;
    double resizeSMax = 1000.0;
    int32_t resizeXMin = 4;
    int32_t resizeYMin = 4;
    int32_t resizeAMin = 0;
    double resizeSMin = -1000.0;
    std::vector<std::string> add2;
    std::vector<std::string> next2;
    int32_t anime = 0;
    int32_t animeInterval = 0;
    std::array<ImageUV, kMaxFrames> images{};
    // The picture of the animation at the counter, the last one held; 0 without an animation.
    size_t animationFrame(int32_t counter) const;
    std::array<uint16_t, kCornerCodes> cornerOrder{};
    int32_t flashAnime = 0;
    std::array<ImageUV, kMaxFrames> flashImages{};
    std::map<std::string, int32_t> cutin;
    std::map<std::string, int32_t> yorozu;
    int32_t ray = 0;
    bool forceRay = false;
    bool troopRadian = false;
    bool jointSkill = false;

    GameData* gameData = nullptr;
    // Rated by the computer commander for its units; read when a unit chooses a skill.
    int32_t priority1 = 0;
    int32_t priority2 = 0;
    int32_t tieBreak = 0;
    TargetLess targetLess = nullptr;
    TargetSkip targetSkip = nullptr;
};

/*
 * Fills a SkillData from the script structure of its tag and serves the derived pictures of a
 * skill. SkillReader wraps one skill structure and turns each key into a number, text, flag,
 * scaled value or list. initFromScript reads the fields through it in one pass, where later steps
 * override earlier ones: the movement type overrides the context default for force_fire, the func
 * kind overrides slow_per, and joint_skill overrides center, next_last and damage. The order of
 * its reads therefore matters. getIconBitmap composes a layered icon keyed by a marker prefix and
 * the skill name, and animationFrame maps a frame counter onto the loaded pictures.
 */
#include "gamedata/SkillData.h"

#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/UnitData.h"

#include <algorithm>

namespace {

// The reads of one skill structure; every key follows the "super" chain.
class SkillReader {
public:
    // The source is resolved once here, and every later lookup starts from it.
    SkillReader(GameData& data, std::string_view tag) : data_(data), from_(data.source("skill", tag)) {}

    const ScriptElement* item(std::string_view key) const { return data_.findItem(from_, key); }
    bool has(std::string_view key) const { return item(key) != nullptr; }
    // An absent key, or one that holds no plain data element, reads as 0 here and as the empty
    // text below, so absent and 0 can only be told apart through has().
    int32_t number(std::string_view key) const { return numberOf(item(key)); }
    const std::string& text(std::string_view key) const { return textOf(item(key)); }
    // Only the exact text "on" counts; any other text or a number reads false.
    bool flag(std::string_view key) const { return text(key) == "on"; }
    // A script value of 150 gives 1.5.
    double hundredths(std::string_view key) const { return number(key) * 0.01; }
    double radians(std::string_view key) const { return degreesToRadians(number(key)); }
    // "on" gives the value the key stands for; anything else its number.
    int32_t onOrNumber(std::string_view key, int32_t on) const {
        return text(key) == "on" ? on : number(key);
    }

    // Elements that aren't plain data are dropped, so positions in the result can differ from
    // positions in the script list.
    std::vector<const ScriptData*> list(std::string_view key) const {
        std::vector<const ScriptData*> entries;
        for (const ScriptElement* e : data_.getStructList(from_, key, 0).elements) {
            if (const ScriptData* entry = asData(e))
                entries.push_back(entry);
        }
        return entries;
    }
    std::vector<std::string> texts(std::string_view key) const {
        std::vector<std::string> out;
        for (const ScriptData* entry : list(key))
            out.push_back(entry->text);
        return out;
    }
    // Entry text to number; of equal texts the first stays.
    std::map<std::string, int32_t> counts(std::string_view key) const {
        std::map<std::string, int32_t> out;
        for (const ScriptData* entry : list(key))
            out.emplace(entry->text, entry->number);
        return out;
    }
    // Numbers or-ed in, the i-th shifted left by (first - 8i) mod 32 bits.
    uint32_t packed(std::string_view key, uint32_t first) const {
        uint32_t value = 0;
        uint32_t i = 0;
        for (const ScriptData* entry : list(key))
            value |= static_cast<uint32_t>(entry->number) << ((first - 8u * i++) & 31u);
        return value;
    }

private:
    GameData& data_;
    ScriptSource from_;
};

// Maps the func text to 1..6 in the order of kSword..kStatus; unknown or empty text gives 0.
// Example: "heal" sits at index 2, so it gives 3, which is kHeal.
int32_t kindOf(const std::string& func) {
    static const std::string_view kinds[] = {"sword", "missile", "heal", "summon", "charge", "status"};
    const auto* it = std::find(std::begin(kinds), std::end(kinds), func);
    return it == std::end(kinds) ? 0 : static_cast<int32_t>(it - std::begin(kinds)) + 1;
}

// Same scheme for the str text against kStrAttack..kStrMagicDext; "attack_magic" gives 3.
int32_t strengthKindOf(const std::string& str) {
    static const std::string_view kinds[] = {"attack", "magic", "attack_magic", "attack_dext", "magic_dext"};
    const auto* it = std::find(std::begin(kinds), std::end(kinds), str);
    return it == std::end(kinds) ? 0 : static_cast<int32_t>(it - std::begin(kinds)) + 1;
}

// Without an image source every picture reads as a default ImageUV.
ImageUV imageUV(GameData& data, const std::string& name) {
    return data.images ? data.images->getImageUV(name) : ImageUV();
}

} // namespace

// Fields are assigned one by one rather than reset, so the fields this function doesn't set
// (priority1, priority2, tieBreak) keep what they held before.
void SkillData::initFromScript(GameData& data, std::string_view tag) {
    gameData = &data;
    name = std::string(tag);
    const SkillReader r(data, tag);

    w = r.number("w");
    h = r.number("h");
    a = r.number("a");
    // A missing or out-of-range alpha (0, negative, above 255) becomes 255.
    if (a < 1 || a > 255)
        a = 255;
    sound = r.texts("sound");
    // The color entries are packed as bytes from bit 16 down. With no entry the color is 0xFFFFFF.
    color = r.list("color").empty() ? 0xFFFFFF : static_cast<int32_t>(r.packed("color", 16));

    // "on" means 1, and larger numbers are kept; the help text splits them into the ranges 1,
    // 2..99, and 100 and above.
    special = r.onOrNumber("special", 1);
    talent = r.text("talent");
    sortkey = r.number("sortkey");
    attr = r.text("attr");
    next = r.text("next");
    add = r.text("add");
    pairNext = r.text("pair_next");
    collision = r.text("collision");
    afterdeath = r.text("afterdeath");
    mp = r.number("mp");
    damage = r.number("damage");
    damageRangeAdjust = r.number("damage_range_adjust");
    slide = r.number("slide");
    slideSpeed = r.hundredths("slide_speed");
    slideDelay = r.number("slide_delay");
    // For shake, homing, hard and hard2 the text "on" stands for a preset number (30, 360, 4 and
    // 1); any other text reads as its number.
    shake = r.onOrNumber("shake", 30);
    hasCutin = !r.list("cutin").empty();
    speed = r.hundredths("speed");
    origin = r.flag("origin");

    // "end" sets both flags, while "on" sets only center.
    centerAtEnd = r.text("center") == "end";
    center = r.text("center") == "on" || centerAtEnd;

    startDegree = r.radians("start_degree");
    startDegreeType = r.number("start_degree_type");
    startDegreeFix = r.number("start_degree_fix");
    startRandomDegree = r.radians("start_random_degree");
    bom = r.flag("bom");
    homing = r.onOrNumber("homing", 360);
    homing2 = r.radians("homing2");
    hard = r.onOrNumber("hard", 4);
    hard2 = r.onOrNumber("hard2", 1);
    onehit = r.flag("onehit");
    waitTime = r.number("wait_time");
    sendTarget = r.flag("send_target");
    flash = r.number("flash");
    far = r.flag("far");
    forward = r.flag("forward");
    offsetOn = r.flag("offset_on");
    addPer = r.number("add_per");
    if (addPer == 0)
        addPer = 100;
    expPer = r.hundredths("exp_per");

    // A zero or absent slow_per takes the context value unit_slow_per, so 70 there gives slowPer
    // 0.7. It can still be forced to 1.0 once func is known.
    int32_t slow = r.number("slow_per");
    if (slow == 0)
        slow = data.contextInt("unit_slow_per");
    slowPer = slow * 0.01;

    slowTime = r.number("slow_time");
    if (slowTime == 0)
        slowTime = 1;
    delay = r.number("delay");
    gunDelay = r.number("gun_delay");
    nextLast = r.flag("next_last");
    nextFirst = r.flag("next_first");
    nextOrder = r.flag("next_order");
    nextInterval = r.number("next_interval");

    // The context default is on unless it reads "off". Arc, drop and swing motion force it on, as
    // does any other motion except circle when speed is 0; a plain circle keeps the default. The
    // skill's own "on" or "off" is applied last and beats all of these.
    forceFire = data.contextText("force_fire") != "off";
    const std::string& movement = r.text("movetype");
    moveArc = movement == "arc";
    moveDrop = movement == "drop";
    moveCircle = movement == "circle" || movement == "swing";
    moveSwing = movement == "swing";
    if (moveArc || moveDrop || moveSwing)
        forceFire = true;
    else if (!moveCircle && speed == 0.0)
        forceFire = true;
    if (r.text("force_fire") == "on")
        forceFire = true;
    else if (r.text("force_fire") == "off")
        forceFire = false;

    rush = r.number("rush");
    rushDegree = r.number("rush_degree");
    rushRandomDegree = r.number("rush_random_degree");
    rushInterval = r.number("rush_interval");
    // 0 or absent means 5, and -1 is the only way to get 0. The two checks must stay in this
    // order, or a script -1 would end as 5.
    if (rushInterval == 0)
        rushInterval = 5;
    if (rushInterval == -1)
        rushInterval = 0;
    randomSpace = r.number("random_space");
    randomSpaceMin = r.number("random_space_min");
    // Only a set element fills offset; a plain value or an absent key leaves it empty.
    if (const auto* set = dynamic_cast<const ScriptSet*>(r.item("offset")))
        offset = set->names;
    else
        offset.clear();

    func = kindOf(r.text("func"));
    // Every kind other than missile, heal and summon gets slowPer 1.0, whatever slow_per said.
    if (func != kMissile && func != kHeal && func != kSummon)
        slowPer = 1.0;

    allfunc = r.flag("allfunc");
    // The same str key supplies both the kind, from its text, and the factor, from its number. For
    // example, text "magic" with number 150 gives kStrMagic and 1.5.
    strKind = strengthKindOf(r.text("str"));
    strFactor = r.hundredths("str");
    range = r.number("range");
    // check falls back to range only when the key is absent; an explicit 0 stays 0.
    check = r.has("check") ? r.number("check") : range;

    height = r.number("height");
    time = r.number("time");
    direct = r.flag("direct");
    d360 = r.flag("d360");
    // d360 wins over direct, which also keeps the picture loading below off the direction branch.
    if (d360)
        direct = false;
    rotate = r.radians("rotate");
    d360Adj = r.radians("d360_adj");

    resizeInterval = r.number("resize_interval");
    resizeStart = r.number("resize_start");
    // twin prefers the x/y key and reads the w/h spelling only when the first gives 0. orDefault
    // then swaps a remaining 0 for the default, so with neither resize_x_max nor resize_w_max set
    // the result is 1000.
    const auto twin = [&](std::string_view key, std::string_view fallback) {
        const int32_t v = r.number(key);
        return v != 0 ? v : r.number(fallback);
    };
    const auto orDefault = [](int32_t v, int32_t whenZero) { return v != 0 ? v : whenZero; };
    resizeX = twin("resize_x", "resize_w");
    resizeY = twin("resize_y", "resize_h");
    resizeA = r.number("resize_a");
    resizeS = r.hundredths("resize_s");
    resizeXMax = orDefault(twin("resize_x_max", "resize_w_max"), 1000);
    resizeYMax = orDefault(twin("resize_y_max", "resize_h_max"), 1000);
    resizeAMax = orDefault(r.number("resize_a_max"), 255);
    // The zero test is on the raw number, so 0 gives the default of plus or minus 1000 rather than
    // 0.0.
    resizeSMax = r.number("resize_s_max") != 0 ? r.hundredths("resize_s_max") : 1000.0;
    resizeXMin = orDefault(twin("resize_x_min", "resize_w_min"), 4);
    resizeYMin = orDefault(twin("resize_y_min", "resize_h_min"), 4);
    resizeAMin = r.number("resize_a_min");
    resizeSMin = r.number("resize_s_min") != 0 ? r.hundredths("resize_s_min") : -1000.0;

    add2 = r.texts("add2");
    next2 = r.texts("next2");
    // Capped at kMaxFrames so the frame loops stay inside the picture arrays. A negative count
    // stays negative and counts as no animation.
    anime = std::min(r.number("anime"), kMaxFrames);
    animeInterval = r.number("anime_interval");
    if (animeInterval == 0)
        animeInterval = 4;

    // Every picture slot and corner code is cleared first, so slots past the loaded ones never
    // keep pictures from an earlier read.
    images.fill(ImageUV());
    cornerOrder.fill(0);
    const std::string& image = r.text("image");
    // With an animation, pictures are named image0, image1 and so on up to anime-1. Otherwise
    // there is a single picture, or with direct eight pictures by direction suffix, each paired
    // with the corner code of the same index.
    if (anime > 0) {
        for (int32_t k = 0; k < anime; ++k)
            images[k] = imageUV(data, image + std::to_string(k));
    } else if (!direct) {
        images[0] = imageUV(data, image);
    } else {
        static const char* const suffixes[kCornerCodes] = {"N", "NW", "N", "NW", "N", "NW", "N", "NW"};
        static const uint16_t corners[kCornerCodes] = {0, 0, 0x1302, 0x1302, 0x3210, 0x3210, 0x2031, 0x2031};
        for (int k = 0; k < kCornerCodes; ++k) {
            images[k] = imageUV(data, image + suffixes[k]);
            cornerOrder[k] = corners[k];
        }
    }

    // flash_anime, when present, may differ from anime; otherwise the flash uses the same count.
    // Without flash_image all slots are copied from images, direction pictures included.
    flashAnime = std::min(r.has("flash_anime") ? r.number("flash_anime") : anime, kMaxFrames);
    flashImages.fill(ImageUV());
    if (r.has("flash_image")) {
        const std::string& flashImage = r.text("flash_image");
        for (int32_t k = 0; k < flashAnime; ++k)
            flashImages[k] = imageUV(data, flashImage + std::to_string(k));
    } else {
        flashImages = images;
    }

    // Both maps keep the first number of each repeated text.
    cutin = r.counts("cutin");
    yorozu = r.counts("yorozu");
    // ray packs its entries from bit 24 down, so four entries fill four bytes, most significant
    // first.
    ray = static_cast<int32_t>(r.packed("ray", 24));
    forceRay = r.flag("force_ray");
    troopRadian = r.flag("troop_radian");
    jointSkill = r.flag("joint_skill");
    // This is applied last so it overrides center, next_last and damage whatever the script said.
    if (jointSkill) {
        center = true;
        nextLast = true;
        damage = -3;
    }
    // The target order hooks are cleared and only heal skills bind them, so re-reading a skill
    // whose kind changed drops hooks left from before.
    targetLess = nullptr;
    targetSkip = nullptr;
    if (func == kHeal)
        bindTargetOrder();
}

std::string SkillData::getName() const {
    // The display name comes from the structure's own name key; without game data it is empty.
    return gameData ? gameData->getStructValue("skill", name, "name").text : std::string();
}

bool SkillData::comparePriority(const SkillData* a, const SkillData* b) {
    if (a->sortkey != b->sortkey)
        return a->sortkey < b->sortkey;
    return a->tieBreak < b->tieBreak;
}

// Status skills always get the leader marker. With a person, a skill among their leader skills
// gets the leader marker, a skill absent from their own list gets the added marker, and their own
// skill gets none. The prefix keeps these versions apart under separate keys.
const MemoryDC* SkillData::getIconBitmap(const UnitData* person) const {
    if (!gameData || !gameData->images)
        return nullptr;
    GameData& data = *gameData;
    std::string marker;
    std::string prefix;
    if (func == kStatus) {
        marker = data.contextText("skillicon_leader");
        prefix = "@ld@";
    } else if (person) {
        if (person->getLeaderSkills().count(name)) {
            marker = data.contextText("skillicon_leader");
            prefix = "@ld@";
        } else if (std::find(person->skills.begin(), person->skills.end(), name) == person->skills.end()) {
            marker = data.contextText("skillicon_add");
            prefix = "@add@";
        }
    }
    const std::string key = prefix + name;
    // A call with no layers is tried first; when it yields a bitmap, no layers are built.
    if (const MemoryDC* cached = data.images->composeIconBitmap(key, nullptr, nullptr))
        return cached;

    std::vector<std::string> layers;
    std::vector<int32_t> alphas;
    const auto layer = [&](const std::string& picture, int32_t alpha) {
        layers.push_back(picture);
        alphas.push_back(alpha);
    };
    // Layers are added in this order: the marker, the allfunc marker for non-special skills, the
    // icon entries with each entry's number as its alpha, the special marker, and finally the
    // skillset back picture.
    if (!prefix.empty())
        layer(marker, 0);
    if (allfunc && special == 0)
        layer(data.contextText("skillicon_all"), 0);
    for (const ScriptElement* e : data.getStructList("skill", name, "icon", 0).elements) {
        if (const ScriptData* entry = asData(e))
            layer(entry->text, entry->number);
    }
    if (special >= 1)
        layer(data.contextText("skillicon_special"), 0);
    layer(data.findSkillsetItem(name, "back"), 0);
    return data.images->composeIconBitmap(key, &layers, &alphas);
}

size_t SkillData::animationFrame(int32_t counter) const {
    if (anime <= 0)
        return 0;
    // A zero or negative interval is treated as 1. Example: with anime 4 and interval 4, counter
    // 13 gives 13/4 = 3, and counter 40 gives 10, held at the last frame 3; negative counters give
    // 0.
    const int32_t interval = animeInterval > 0 ? animeInterval : 1;
    return static_cast<size_t>(std::clamp(counter / interval, 0, std::min(anime, kMaxFrames) - 1));
}

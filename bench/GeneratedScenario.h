/*
 * Builds one scenario script by appending definition blocks of the form "kind name [: parent]",
 * then a braced list of tab-indented "key = value" lines. generateScenario seeds the generator,
 * reserves the buffer, then writes skills and skillsets, then movetypes, races and classes, and
 * last of all units. Later blocks name earlier ones only by index ranges (sk, ss, mv, rc, cl), so
 * every reference points at a block the text defines. Only units are counted by size rather than
 * by a constant: they are added until the text reaches kTargetBytes. The Generated lists hold the
 * skill, class and unit tags in the order they were written.
 */
#pragma once
// The script text of a generated scenario of about 20 MB (skills, races, classes, units), shared by
// the benchmarks that need a large world. Draws come from rand15: seed it first for a repeatable text.
#include "platform/Sys.h"

#include <string>
#include <vector>

namespace benchgen {

// 20 MiB is 20,971,520 bytes; addUnits stops at the first unit that reaches it, so the text
// overshoots by at most one unit block.
constexpr size_t kTargetBytes = 20u << 20;
constexpr int kRaces = 24;
constexpr int kMovetypes = 12;
constexpr int kSkills = 3000;
constexpr int kSkillsets = 300;
constexpr int kClasses = 600;

const char* const kParameters[] = {"hp",    "mp",   "attack", "defense", "magic", "magdef",
                                   "speed", "dext", "move",   "hprec",   "mprec"};
const char* const kFuncs[] = {"sword", "missile", "heal", "summon", "charge", "status"};

struct Generated {
    std::string text;
    std::vector<std::string> units;
    std::vector<std::string> classes;
    std::vector<std::string> skills;
};

// Each call uses exactly one draw, so the sequence of calls fixes the text for a given seed; n
// must be positive.
inline int pick(int n) {
    return plat::rand15() % n;
}

inline std::string skillName(int i) {
    return "sk" + std::to_string(i);
}

inline void addSkills(Generated& g) {
    for (int i = 0; i < kSkills; ++i) {
        const std::string tag = skillName(i);
        g.skills.push_back(tag);
        std::string& t = g.text;
        t += "skill " + tag;
        // Every tenth skill (sk9, sk19, …) inherits from the one before it, e.g. "skill sk9 :
        // sk8"; i is at least 9 here, so i - 1 never goes negative.
        if (i % 10 == 9)
            t += " : " + skillName(i - 1);
        t += "\n{\n\tname = 技能" + std::to_string(i) + "\n";
        // pick(6) covers exactly the six entries of kFuncs.
        t += "\tfunc = " + std::string(kFuncs[pick(6)]) + "\n";
        t += "\tstr = attack*" + std::to_string(80 + pick(60)) + "\n";
        t += "\trange = " + std::to_string(32 + pick(300)) + "\n";
        t += "\tspeed = " + std::to_string(pick(800)) + "\n";
        t += "\tmp = " + std::to_string(pick(20)) + "\n";
        t += "\tsortkey = " + std::to_string(pick(100)) + "\n";
        t += "\timage = img" + std::to_string(i) + "\n";
        t += "\tanime = " + std::to_string(pick(6)) + "\n";
        t += "\tcolor = " + std::to_string(pick(256)) + ", " + std::to_string(pick(256)) + ", 40\n";
        t += "\tsound = se_a, se_b*2\n";
        // Every third skill gets a group of thirty indices, e.g. sk33 gets grp1.
        if (i % 3 == 0)
            t += "\tfkey = grp" + std::to_string(i / 30) + "*" + std::to_string(pick(5)) + "\n";
        if (i % 7 == 0)
            t += "\tmovetype = arc\n\tdirect = on\n";
        if (i % 11 == 0)
            t += "\ttalent = on\n";
        t += "\tyorozu = w*16, h*16\n}\n";
    }
    // Members are drawn from all kSkills indices and may repeat within one skillset.
    for (int i = 0; i < kSkillsets; ++i) {
        g.text += "skillset ss" + std::to_string(i) +
                  "\n{\n\tname = 技能群\n\tmember = " + skillName(pick(kSkills)) + ", " +
                  skillName(pick(kSkills)) + ", " + skillName(pick(kSkills)) + "\n}\n";
    }
}

inline void addRacesAndClasses(Generated& g) {
    // Movetypes come first because each race names one of mv0 to mv11.
    for (int i = 0; i < kMovetypes; ++i)
        g.text += "movetype mv" + std::to_string(i) + "\n{\n\tconsti = hill*" + std::to_string(pick(11)) +
                  ", marsh*" + std::to_string(pick(11)) + "\n}\n";
    for (int i = 0; i < kRaces; ++i) {
        g.text += "race rc" + std::to_string(i) +
                  "\n{\n\tname = 種族\n\tbrave = " + std::to_string(pick(100)) + "\n\tconsti = fire*" +
                  std::to_string(pick(6)) + ", poi*" + std::to_string(pick(6)) + "\n\tmovetype = mv" +
                  std::to_string(pick(kMovetypes)) + "\n}\n";
    }
    for (int i = 0; i < kClasses; ++i) {
        const std::string tag = "cl" + std::to_string(i);
        g.classes.push_back(tag);
        std::string& t = g.text;
        t += "class " + tag;
        // Classes not at a multiple of five inherit from the previous one (cl1 : cl0 … cl4 : cl3),
        // so chains are at most five long; cl0 stands alone, so i - 1 is never negative.
        if (i % 5 != 0)
            t += " : cl" + std::to_string(i - 1);
        t += "\n{\n\tname = 兵種" + std::to_string(i) + "\n\trace = rc" + std::to_string(pick(kRaces)) + "\n";
        // For each parameter, pick(2) and pick(3) decide whether the Up and Max lines appear, so
        // class blocks vary in length.
        for (const char* p : kParameters) {
            t += "\t" + std::string(p) + " = " + std::to_string(5 + pick(60)) + "\n";
            if (pick(2))
                t += "\t" + std::string(p) + "Up = " + std::to_string(pick(6)) + "\n";
            if (pick(3) == 0)
                t += "\t" + std::string(p) + "Max = " + std::to_string(200 + pick(400)) + "\n";
        }
        t += "\tmulti = 120, hp, mp, 80, attack, defense\n";
        t += "\texp = " + std::to_string(80 + pick(60)) + "\n\texp_mul = " + std::to_string(105 + pick(20)) +
             "\n\texp_max = 3000\n";
        t += "\tlevel = " + std::to_string(1 + pick(5)) + "\n";
        t += "\tskill = " + skillName(pick(kSkills)) + ", ss" + std::to_string(pick(kSkillsets)) + "\n";
        t += "\tskill2 = 2, " + skillName(pick(kSkills)) + ", " + skillName(pick(kSkills)) + ", " +
             skillName(pick(kSkills)) + "\n";
        t += "\tlearn = 5, " + skillName(pick(kSkills)) + ", 10, " + skillName(pick(kSkills)) + ", -20, " +
             skillName(pick(kSkills)) + "\n";
        t += "\tconsti = fire*" + std::to_string(pick(10)) + ", frost*" + std::to_string(pick(10)) + "\n";
        t += "\tmovetype = mv" + std::to_string(pick(kMovetypes)) + "\n\tdown_change = 90\n\tcost = 40\n}\n";
    }
}

inline void addUnits(Generated& g) {
    // The loop is bounded by text size, so the number of units depends on everything written
    // before it; g.units reports the count.
    for (int i = 0; g.text.size() < kTargetBytes; ++i) {
        const std::string tag = "un" + std::to_string(i);
        g.units.push_back(tag);
        std::string& t = g.text;
        t += "unit " + tag;
        // Every fourth unit inherits from the one before it, e.g. "unit un3 : un2".
        if (i % 4 == 3)
            t += " : un" + std::to_string(i - 1);
        t += "\n{\n\tname = 人物" + std::to_string(i) + "\n\tclass = cl" + std::to_string(pick(kClasses)) +
             "\n\trace = rc" + std::to_string(pick(kRaces)) + "\n";
        t += "\tsex = " + std::string(pick(2) ? "male" : "female") + "\n";
        t += "\tlevel = " + std::to_string(1 + pick(30)) + "\n";
        t += "\ttalent = " + std::string(pick(3) == 0 ? "on" : "off") + "\n";
        t += "\thp = " + std::to_string(40 + pick(80)) + "\n\thpUp = " + std::to_string(pick(8)) + "\n";
        t += "\tattack = " + std::to_string(10 + pick(30)) + "\n";
        t += "\tbrave = " + std::to_string(pick(120)) + "\n\tyabo = " + std::to_string(pick(100)) + "\n";
        t += "\tskill = " + skillName(pick(kSkills)) + "\n";
        if (pick(2))
            t += "\tskill2 = " + skillName(pick(kSkills)) + "\n";
        t += "\tleader_skill = " + skillName(pick(kSkills)) + "*1\n";
        t += "\tconsti = holy*" + std::to_string(pick(10)) + "\n";
        t += "\tenable = " + std::to_string(pick(10)) + "\n\tenable_max = " + std::to_string(10 + pick(10)) +
             "\n";
        t += "\tmoney = " + std::to_string(pick(1000)) + "\n";
        t += "\tmember = cl" + std::to_string(pick(kClasses)) + "*2\n";
        t += "\ttext = 辺境に生まれ、剣と共に育った者。\n\t\t長い旅の果てにこの地へ辿り着いた。;\n}\n";
    }
}

// The whole scenario from the seed the benchmarks share, so that they measure the same world.
inline Generated generateScenario() {
    // The fixed seed overrides any earlier srand15, so callers always get the same text.
    plat::srand15(12345);
    Generated g;
    // The extra MiB covers the last unit's overshoot, so the appends never have to grow the
    // buffer.
    g.text.reserve(kTargetBytes + (1u << 20));
    addSkills(g);
    addRacesAndClasses(g);
    addUnits(g);
    return g;
}

} // namespace benchgen

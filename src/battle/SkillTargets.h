#pragma once
// The heal skills' target orders over battle units, and the entries of a unit's skill queue.
#include "gamedata/SkillTargeting.h"

#include <cstdint>
#include <string_view>

class Unit;

bool targetLessHp(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMp(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessAttack(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessDefense(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMagic(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMagdef(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessSpeed(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessDext(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMove(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessHprec(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMprec(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessRandom(const TargetCandidate& a, const TargetCandidate& b);

bool targetSkipHp(const TargetCandidate& c);
bool targetSkipMp(const TargetCandidate& c);
bool targetSkipAttack(const TargetCandidate& c);
bool targetSkipDefense(const TargetCandidate& c);
bool targetSkipMagic(const TargetCandidate& c);
bool targetSkipMagdef(const TargetCandidate& c);
bool targetSkipSpeed(const TargetCandidate& c);
bool targetSkipDext(const TargetCandidate& c);
bool targetSkipMove(const TargetCandidate& c);
bool targetSkipHprec(const TargetCandidate& c);
bool targetSkipMprec(const TargetCandidate& c);
bool targetSkipPoison(const TargetCandidate& c);
bool targetSkipParalysis(const TargetCandidate& c);
bool targetSkipSilence(const TargetCandidate& c);
bool targetSkipConfusion(const TargetCandidate& c);
bool targetSkipIllusion(const TargetCandidate& c);
bool targetSkipStone(const TargetCandidate& c);
bool targetSkipFear(const TargetCandidate& c);
bool targetSkipHealthy(const TargetCandidate& c);

// Gives the game data the comparators above; the game's start-up calls it (GameManager's
// constructor), and so does every program that binds heal skills without a manager.
void installSkillTargetOrders();

SkillCandidate makeSkillCandidate(Unit* unit, int32_t kind, std::string_view skill);


#pragma once
// How the computer powers judge each other: the dominant power, touching and split territories,
// the last rival, the diplomacy budget, and the rankings of enemies and partners by score.
#include <cstdint>
#include <vector>

class GameData;
class PowerData;

// The power that outweighs every other on the map by the "diplo_most_power" ratio; while the
// player leads a power only that one can dominate. Null when none does.
PowerData* dominantPower(GameData& data);
// Some shown spot of a neighbours a spot of b.
bool arePowersAdjacent(const PowerData& a, const PowerData& b);
// Some shown spot of a touches parts of b's territory that b's own spots do not join.
bool splitsTerritoryOf(const PowerData& a, const PowerData& b);
// The one power on the map other than p that is not its permanent ally; null when not exactly one.
PowerData* soleRivalOf(GameData& data, const PowerData& p);
// c touches the part of b's land joined to b's capital, or lies one foreign spot beyond it.
bool isTargetNearPartner(const PowerData& a, const PowerData& b, const PowerData& c);
// One draw.
int32_t diplomacyBudget(GameData& data, const PowerData& p);

struct ScoredPower {
    PowerData* power = nullptr;
    int32_t strength = 0;
    int32_t score = 0;
};

// The score a power gives another by friendship, its master's affinity and strength, as its
// attitude weighs them.
class DiploScore {
  public:
    DiploScore(GameData& data, const PowerData& self, bool keepStrong, int32_t largestStrength);
    int32_t operator()(const PowerData& other, int32_t strength) const;

    double strengthWeight() const { return strengthWeight_; }
    double factor() const { return factor_; }

  private:
    GameData* data_;
    const PowerData* self_;
    bool keepStrong_;
    double friendshipWeight_ = 10.0;
    double affinityWeight_ = 10.0;
    double strengthWeight_ = 0.0;
    double factor_ = 1.0;
};

struct DiploScoreOrder {
    bool higherFirst = false;
    bool operator()(const ScoredPower& a, const ScoredPower& b) const {
        return higherFirst ? a.score > b.score : a.score < b.score;
    }
};

// Each power's strength is its total value, scored against the strongest of them; the list comes
// back stably sorted in the given direction.
std::vector<ScoredPower> scoreDiplomacyPowers(GameData& data, const PowerData& self,
                                              const std::vector<PowerData*>& powers, bool keepStrong,
                                              bool higherFirst);
// Candidate enemies of p, the one it likes least first.
std::vector<PowerData*> rankDiplomacyTargets(GameData& data, const PowerData& p, bool adjacentOnly);
// The first powers of the ranking whose total value covers k times p's own (one draw for an
// ambitious or bold p); a timid p takes only the first.
std::vector<PowerData*> selectEnemyGroup(const PowerData& p, const std::vector<PowerData*>& ranking, double k);
// Third powers p may ally with, the best partner first.
std::vector<PowerData*> collectDiplomacyPartners(GameData& data, const PowerData& p);

#pragma once
// The steps of a computer power's choice of war targets that stand on their own; the whole choice
// is GameCtrl::chooseWarTargets.
#include "platform/Raster.h"

#include <cstdint>
#include <set>
#include <vector>

class PowerData;
class SpotData;

// Each spot's score becomes the distance of its map object's centre from the point; 0 for every
// spot when the point's x is none.
void storeSpotDistances(const std::vector<SpotData*>& spots, const plat::Point& point);
// Higher score first.
bool compareSpotScore(const SpotData* a, const SpotData* b);
// Scores the targets by worth (gain + castle / 2, at least 10), weighted by nearness to the home
// point when there is one, and sorts them best first.
void scoreTargetsByNearness(std::vector<SpotData*>& targets, const plat::Point& home, double wayCoe);
// A target's attack score from its share of the largest force needed, its weakness, the owner's
// hostility and its rank among count targets, as the owner's attitude weighs them.
int32_t attackScore(int32_t ownerAttitude, int32_t forceNeeded, int64_t largest, int32_t friendship,
                    int64_t position, int64_t count);
// Targets whose own neighbours lie in parts of the territory the power's spots do not join; each
// is scored above the first target's score, earlier ones higher.
std::set<const SpotData*> findBridgeTargets(const std::vector<SpotData*>& targets, const PowerData& power);

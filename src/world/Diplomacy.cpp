// Diplomacy: a computer power's step over its partners, the three proposals weighed by the asked
// power or put to the player as questions, and the player's answers to them.
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/StrengthMemo.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/PowerStanding.h"
#include "world/Spot.h"
#include "world/WorldHost.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Display lengths passed to the world host: notices, questions and the pact notice of each
// proposal kind.
constexpr int32_t kDiplomacyNoticeFrames = 500;
constexpr int32_t kQuestionFrames = 50;
constexpr int32_t kFriendshipNoticeFrames = 31;
constexpr int32_t kAllianceNoticeFrames = 61;
constexpr int32_t kCommonFrontNoticeFrames = 81;

// Without a game event there is no player to show a dialog to, so the callers queue the dialog
// instead.
Player* playerOf(GameData& data) {
    return data.gameEvent ? worldHost().player(*data.gameEvent) : nullptr;
}

// Both paths pass the same text, type 1, length and sound, but the two calls take the face and the
// length in different argument orders.
void showNotice(GameData& data, std::string_view text, std::string_view face, const char* sound) {
    if (Player* p = playerOf(data)) {
        worldHost().showDialog(*p, text, "", 1, face, kDiplomacyNoticeFrames, sound);
        return;
    }
    worldHost().queueDialog(text, "", 1, kDiplomacyNoticeFrames, sound, face);
}

// An acceptance shows the face of facePower's master with "decide2"; a refusal shows no face and
// plays "decide3".
void acceptanceNotice(GameData& data, std::string_view text, const PowerData& facePower) {
    showNotice(data, text, facePower.getMaster()->id, "decide2");
}

void refusalNotice(GameData& data, std::string_view text) {
    showNotice(data, text, "", "decide3");
}

void turnsNotice(GameData& data, int32_t turns) {
    showNotice(data, "期間は" + formatInt(turns) + "ターンです", "", nullptr);
}

// A question uses type 2 and carries the tag of its proposal kind. The view scrolls to the
// proposer's capital only when the dialog was shown to a player directly.
void askPlayer(GameData& data, std::string_view text, std::string_view tag, const PowerData& proposer) {
    Player* p = playerOf(data);
    if (p)
        worldHost().showDialog(*p, text, tag, 2, "", kQuestionFrames, nullptr);
    else
        worldHost().queueDialog(text, tag, 2, kQuestionFrames, nullptr, "");
    if (p)
        worldHost().scrollToSpot(*p, proposer.getCapitalSpot());
}

// The sums go through 64 bits and saturate, so money of INT32_MAX that receives 10 stays INT32_MAX
// instead of wrapping.
void diplomacyPay(PowerData& from, PowerData& to, int32_t cost) {
    from.money = saturateInt32(int64_t{from.money} - cost);
    to.money = saturateInt32(int64_t{to.money} + cost);
}

// With diplo_frd_up at 20 the ceiling is 90: one raise from there already reaches the cap of 100.
int32_t friendshipCeiling(GameData& data) {
    return 100 - data.contextInt("diplo_frd_up") / 2;
}

// Capped at 100: 95 with diplo_frd_up at 20 becomes 100, not 115.
int32_t raisedFriendship(GameData& data, int32_t friendship) {
    return saturateInt32(std::min<int64_t>(100, int64_t{friendship} + data.contextInt("diplo_frd_up")));
}

// Never below 1: 5 with diplo_frd_down at 10 becomes 1. The callers lower only a positive
// friendship, so 0 stays 0.
int32_t loweredFriendship(GameData& data, int32_t friendship) {
    return saturateInt32(std::max<int64_t>(1, int64_t{friendship} - data.contextInt("diplo_frd_down")));
}

// A common front lasts as long as the pair's alliance, or the set length for a permanent one.
int32_t commonFrontTurns(GameData& data, const PowerData& a, const PowerData& b) {
    const int32_t left = data.getLeagueTurnsLeft(&a, &b);
    return left == INT32_MAX ? data.contextInt("diplo_league_up") : left;
}

// The proposer whose question the player answers: the current power, when the player has
// another.
PowerData* answeredProposer(const GameCtrl& ctrl) {
    PowerData* proposer = ctrl.currentPower();
    if (!proposer || !ctrl.gameData->playerPower || proposer == ctrl.gameData->playerPower)
        return nullptr;
    return proposer;
}

// Saturates, so a turn near INT32_MAX plus a length stays INT32_MAX instead of turning negative.
int32_t diplomacyEndTurnAfter(int32_t turn, int32_t turns) {
    return saturateInt32(int64_t{turn} + turns);
}

// The masters' affinity; the blank master record is shared, so the first is copied.
int32_t masterAffinity(const PowerData& from, const PowerData& toward) {
    const UnitData fromMaster = *from.getMaster();
    return fromMaster.getAffinity(*toward.getMaster());
}

// How much the asked power q values the proposer p's offer.
int64_t acceptanceValue(const PowerData& q, const PowerData& p, int32_t friendship, int32_t affinity) {
    // Worked example: trust 80, attitude 0, and yabo and kosen both 50 give a weight of 1.0. A
    // proposer worth 200 against an asked power worth 100 gives a ratio of 2.0. With affinity 10
    // and friendship 50 the value is (1000 + 100 + 500) * 0.8 = 1280. Attitude 3 would raise it by
    // half, to 1920.
    const double trust = p.getMaster()->trust * 0.01;
    const double timid = q.attitude == 3 ? 1.5 : 1.0;
    const int32_t spirit = (q.getMasterPercentValue("yabo") + q.getMasterPercentValue("kosen")) / 2;
    const double weight = 1.0 + (50 - spirit) * 0.01;
    const int32_t proposerValue = p.getTotalValue();
    const int32_t askedValue = q.getTotalValue();
    // An asked power worth 0 gives a ratio of 10 against any positive worth, and 0 when both are
    // worth 0, so nothing is divided by zero.
    double ratio = 0.0;
    if (askedValue != 0)
        ratio = roundToInt(proposerValue * weight) / static_cast<double>(askedValue);
    else if (proposerValue != 0)
        ratio = 10.0;
    return roundToInt((ratio * 500.0 + affinity * 10.0 + friendship * 10.0) * trust * timid);
}

bool diplomacyContains(const std::vector<PowerData*>& list, const PowerData* power) {
    return std::find(list.begin(), list.end(), power) != list.end();
}

// The powers q means to fight, as it weighs an alliance or a friendship offer.
bool isAmongEnemiesOf(GameData& data, const PowerData& q, const PowerData& p) {
    // Attitudes 0 and 1 rank only adjacent powers when choosing enemies; the other attitudes rank
    // all of them.
    const bool adjacentOnly = q.attitude == 0 || q.attitude == 1;
    return diplomacyContains(selectEnemyGroup(q, rankDiplomacyTargets(data, q, adjacentOnly), 1.0), &p);
}

} // namespace

bool GameCtrl::runDiplomacy() {
    // aiStage is reset before any early return.
    aiStage = -1;
    PowerData* current = currentPower();
    if (!gameData || !current)
        return false;
    GameData& data = *gameData;
    PowerData& p = *current;
    // A setting of 0 or less has no multiples to wait for: the attitude stays.
    const int32_t interval = data.contextInt("diplo_mode_itv");
    // With an interval of 5 the attitude is updated on turns 5, 10, 15 and so on.
    if (interval > 0 && turn % interval == 0)
        p.updateAttitude();
    // A power led by the player's person, or one that cannot use diplomacy, proposes nothing,
    // though its attitude may have been updated just above.
    if (p.getMaster()->isPlayerPerson || !p.canUseDiplomacy())
        return false;

    // Nothing in the step moves a person or a spot, and no script runs: the sums and each
    // person's script values are read once.
    const PowerData::TotalValueMemo totals;
    const StrengthMemo strengths;
    // Each partner taken up spends its diplomacy cost from this budget, whether or not its
    // proposal succeeds.
    int64_t budget = diplomacyBudget(data, p);
    const int32_t best = data.contextInt("diplo_bestfriend");
    const int32_t ceiling = friendshipCeiling(data);
    const int32_t ambition = p.getMasterPercentValue("yabo");

    // The act toward q that p's friendship, alliance and attitude call for.
    auto deal = [&](PowerData& q, bool testSplits) {
        const int32_t friendship = data.getFriendship(&p, &q);
        if (friendship < best) {
            if (!testSplits || !splitsTerritoryOf(q, p))
                proposeFriendship(q, p);
            return;
        }
        if (data.getLeagueTurnsLeft(&p, &q) <= 1) {
            if (!testSplits || !splitsTerritoryOf(q, p))
                proposeAlliance(q, p);
            return;
        }
        // A master with yabo 30 loses the roll whenever the draw is above 30, so the more
        // ambitious the master, the less often it seeks friendship here.
        if (friendship < ceiling && (p.attitude == 3 || ambition < randomInt(0, 100))) {
            if (!testSplits || !splitsTerritoryOf(q, p))
                proposeFriendship(q, p);
            return;
        }
        // A power with attitude 3 never proposes a common front.
        if (p.attitude == 3)
            return;
        const std::vector<PowerData*> targets = rankDiplomacyTargets(data, p, true);
        if (!targets.empty())
            proposeCommonFront(q, *targets.front(), p);
    };

    const std::vector<PowerData*> partners = collectDiplomacyPartners(data, p);
    if (partners.empty())
        return false;
    PowerData* chosen = nullptr;
    for (PowerData* q : partners) {
        // A partner already acted toward, or one costing more than the budget left, is skipped and
        // costs nothing.
        if (p.hasActedToward(q->id))
            continue;
        const int32_t cost = q->getDiplomacyCost();
        if (budget < cost)
            continue;
        budget -= cost;
        // The cost is taken and the turn is marked even for a player partner that then goes
        // unchosen because its territory is split.
        p.setDiplomacyTurn(*q);
        if (q->playerControlled) {
            // When several player partners pass, each one overwrites chosen, so at most one
            // question is put per step.
            if (!splitsTerritoryOf(*q, p))
                chosen = q;
            continue;
        }
        deal(*q, true);
    }
    if (!chosen)
        return false;
    // The player is asked once, after every computer partner has been dealt with.
    deal(*chosen, false);
    // true whenever a player partner was chosen, even when deal ended without putting a question,
    // for instance at attitude 3 with only a common front left.
    return true;
}

bool GameCtrl::proposeAlliance(PowerData& asked, PowerData& proposer) {
    if (!gameData)
        return false;
    GameData& data = *gameData;
    PowerData& q = asked;
    PowerData& p = proposer;
    // For a player the question is only shown and false is returned; answerAllianceProposal
    // carries out the deal with the current power as proposer.
    if (q.playerControlled) {
        if (!q.canUseDiplomacy())
            return false;
        askPlayer(data,
                  p.getName() + "が金" + formatInt(q.getDiplomacyCost()) +
                      "で同盟を求めてきました\n承諾しますか？",
                  "diplo_league_test", p);
        return false;
    }

    const int32_t scale = data.contextInt("diplo_success_leg");
    // The threshold is drawn between half the scale and the whole of it: diplo_success_leg at 1000
    // gives 500 to 1000, which the acceptance value must exceed.
    const int32_t threshold = randomInt(scale / 2, scale);
    // best is at least 1, so a friendship of 0 never passes.
    const int32_t best = std::max(1, data.contextInt("diplo_bestfriend"));
    const int32_t friendship = data.getFriendship(&p, &q);
    const int32_t affinity = masterAffinity(p, q);

    // Refusals, in order: the asked power cannot use diplomacy, friendship is too low, affinity is
    // poor, or the value does not beat the threshold. A timid power then refuses when soleRivalOf
    // holds, and any other power when p is among its chosen enemies. Last, below the ceiling,
    // split territory refuses.
    auto accepted = [&] {
        if (!q.canUseDiplomacy() || friendship < best || affinity <= data.contextInt("compati_bad"))
            return false;
        if (acceptanceValue(q, p, friendship, affinity) <= threshold)
            return false;
        if (q.attitude == 3) {
            if (soleRivalOf(data, q))
                return false;
        } else if (isAmongEnemiesOf(data, q, p)) {
            return false;
        }
        return !(friendship < friendshipCeiling(data) && splitsTerritoryOf(p, q));
    };

    if (!accepted()) {
        if (p.playerControlled)
            refusalNotice(data, q.getName() + "は同盟を拒否しました");
        return false;
    }
    // The proposer pays the asked power that power's own cost.
    diplomacyPay(p, q, q.getDiplomacyCost());
    if (p.playerControlled)
        acceptanceNotice(data, q.getName() + "と同盟しました", q);
    else
        worldHost().queuePactNotice(&q, p.getName() + "と" + q.getName() + "\nが同盟したようです", &p,
                                    nullptr, kAllianceNoticeFrames);
    // A permanent alliance is never shortened.
    if (data.getLeagueTurnsLeft(&p, &q) != INT32_MAX)
        data.setLeague(p, q, diplomacyEndTurnAfter(turn, data.contextInt("diplo_league_up")));
    return true;
}

bool GameCtrl::proposeFriendship(PowerData& asked, PowerData& proposer) {
    if (!gameData)
        return false;
    GameData& data = *gameData;
    PowerData& q = asked;
    PowerData& p = proposer;
    if (q.playerControlled) {
        if (!q.canUseDiplomacy())
            return false;
        askPlayer(data,
                  p.getName() + "から金" + formatInt(q.getDiplomacyCost()) +
                      "を持った使者が参りました\n友好を深めますか？",
                  "diplo_friendly_test", p);
        return false;
    }

    const int32_t scale = data.contextInt("diplo_success_frd");
    // The threshold runs from a quarter of the scale to the scale, a wider and lower band than an
    // alliance's.
    const int32_t threshold = randomInt(scale / 4, scale);
    const int32_t friendship = data.getFriendship(&p, &q);
    const int32_t affinity = masterAffinity(p, q);
    bool accept = false;
    // Any positive friendship may pass here, where an alliance needs diplo_bestfriend.
    if (q.canUseDiplomacy() && friendship > 0 && affinity > data.contextInt("compati_bad")) {
        int64_t value = acceptanceValue(q, p, friendship, affinity);
        // Any league turns left double the value: 600 becomes 1200.
        if (data.getLeagueTurnsLeft(&p, &q) > 0)
            value *= 2;
        if (value > threshold)
            accept = q.attitude == 3 || !isAmongEnemiesOf(data, q, p);
    }
    // A friendly peace still running is renewed whatever the asked power thinks.
    if (q.isAtPeaceWith(p.id))
        accept = true;

    // A peace renewal still fails this test when friendship is below the ceiling and the
    // territories are split.
    if (accept && (friendship >= friendshipCeiling(data) || !splitsTerritoryOf(p, q))) {
        diplomacyPay(p, q, q.getDiplomacyCost());
        p.setPeace(q);
        if (p.playerControlled)
            acceptanceNotice(data, q.getName() + "との友好が深まりました", q);
        else
            worldHost().queuePactNotice(&q, p.getName() + "と" + q.getName() + "\nが友好を深めているようです",
                                        &p, nullptr, kFriendshipNoticeFrames);
        // Raised from the friendship read before the deal.
        data.setFriendship(p, q, raisedFriendship(data, friendship));
        return true;
    }
    if (p.playerControlled)
        refusalNotice(data, q.getName() + "は親睦を拒否しました");
    // A refusal lowers friendship, but a friendship of 0 is left as it is.
    if (friendship > 0)
        data.setFriendship(p, q, loweredFriendship(data, friendship));
    return false;
}

bool GameCtrl::proposeCommonFront(PowerData& asked, PowerData& target, PowerData& proposer) {
    if (!gameData)
        return false;
    GameData& data = *gameData;
    PowerData& q = asked;
    PowerData& t = target;
    PowerData& p = proposer;
    const int32_t best = data.contextInt("diplo_bestfriend");
    // Only a target adjacent to p and below diplo_bestfriend toward it is proposed. Otherwise
    // nothing is asked or paid.
    if (!arePowersAdjacent(p, t) || data.getFriendship(&p, &t) >= best)
        return false;
    // q is already in a common front against t.
    auto alreadyFighting = [&] { return data.getCommonFrontPartners(&q).count(&t) != 0; };

    if (q.playerControlled) {
        if (!q.canUseDiplomacy() || alreadyFighting() || !isTargetNearPartner(p, q, t))
            return false;
        // The target's id is kept for answerCommonFrontProposal, which looks it up again by that
        // id.
        commonFrontTarget = t.id;
        askPlayer(data,
                  p.getName() + "が金" + formatInt(q.getDiplomacyCost()) + "で\n" + t.getName() +
                      "に共同で当たる事を求めてきました\n承諾しますか？",
                  "diplo_common_test", p);
        return false;
    }

    // Read from the p–q alliance before the test; 0 or fewer turns means a refusal.
    const int32_t turns = commonFrontTurns(data, p, q);
    auto accepted = [&] {
        if (turns <= 0 || !q.canUseDiplomacy() || data.getLeagueTurnsLeft(&q, &t) > 0 ||
            data.getFriendship(&q, &t) >= best || !isTargetNearPartner(p, q, t) || alreadyFighting())
            return false;
        // k is 1.0 at attitude 3 and 3.0 otherwise. It is passed to selectEnemyGroup over all
        // ranked targets, not only the adjacent ones.
        const double k = q.attitude == 3 ? 1.0 : 3.0;
        return diplomacyContains(selectEnemyGroup(q, rankDiplomacyTargets(data, q, false), k), &t);
    };
    if (!accepted()) {
        if (p.playerControlled)
            refusalNotice(data, q.getName() + "は共同戦線を拒否しました");
        return false;
    }
    diplomacyPay(p, q, q.getDiplomacyCost());
    if (p.playerControlled) {
        acceptanceNotice(data, q.getName() + "は共同して\n" + t.getName() + "に当たる事を承諾しました", q);
        turnsNotice(data, turns);
    } else {
        worldHost().queuePactNotice(
            &q, p.getName() + "と" + q.getName() + "が\n共同して" + t.getName() + "に当たるようです", &p, &t,
            kCommonFrontNoticeFrames);
    }
    const int32_t end = diplomacyEndTurnAfter(turn, turns);
    // Both p and q get a common front against t that ends on the same turn.
    data.setCommonFront(t, p, end);
    data.setCommonFront(t, q, end);
    return true;
}

void GameCtrl::answerAllianceProposal(bool yes) {
    // Each answer acts only when the current power is a proposer other than the player's own
    // power.
    PowerData* proposer = answeredProposer(*this);
    if (!proposer)
        return;
    GameData& data = *gameData;
    PowerData& p = *proposer;
    PowerData& y = *data.playerPower;
    if (!yes) {
        refusalNotice(data, p.getName() + "との同盟を拒否しました");
        return;
    }
    // The proposer pays the player's power that power's cost, as proposeAlliance does for a
    // computer power that accepts.
    diplomacyPay(p, y, y.getDiplomacyCost());
    acceptanceNotice(data, p.getName() + "と同盟しました", p);
    if (data.getLeagueTurnsLeft(&y, &p) != INT32_MAX)
        data.setLeague(y, p, diplomacyEndTurnAfter(turn, data.contextInt("diplo_league_up")));
}

void GameCtrl::answerFriendshipProposal(bool yes) {
    PowerData* proposer = answeredProposer(*this);
    if (!proposer)
        return;
    GameData& data = *gameData;
    PowerData& p = *proposer;
    PowerData& y = *data.playerPower;
    const int32_t friendship = data.getFriendship(&p, &y);
    if (!yes) {
        refusalNotice(data, p.getName() + "との親睦を拒否しました");
        // As in proposeFriendship, a refusal lowers friendship, but 0 stays 0.
        if (friendship > 0)
            data.setFriendship(p, y, loweredFriendship(data, friendship));
        return;
    }
    diplomacyPay(p, y, y.getDiplomacyCost());
    p.setPeace(y);
    acceptanceNotice(data, p.getName() + "との友好を深めました", p);
    data.setFriendship(p, y, raisedFriendship(data, friendship));
}

void GameCtrl::answerCommonFrontProposal(bool yes) {
    PowerData* proposer = answeredProposer(*this);
    if (!proposer)
        return;
    GameData& data = *gameData;
    PowerData& p = *proposer;
    PowerData& y = *data.playerPower;
    if (!yes) {
        refusalNotice(data, p.getName() + "の共同戦線の申し出を拒否しました");
        return;
    }
    // An empty stored target, or one no longer found, ends the answer with no payment and no
    // notice.
    PowerData* target = commonFrontTarget.empty() ? nullptr : data.findPower(commonFrontTarget);
    if (!target)
        return;
    diplomacyPay(p, y, y.getDiplomacyCost());
    // The length comes from the player's alliance with the proposer; here it is not tested against
    // 0.
    const int32_t turns = commonFrontTurns(data, y, p);
    acceptanceNotice(data, p.getName() + "の共同戦線の申し出を受諾しました", p);
    turnsNotice(data, turns);
    const int32_t end = diplomacyEndTurnAfter(turn, turns);
    data.setCommonFront(*target, p, end);
    data.setCommonFront(*target, y, end);
}

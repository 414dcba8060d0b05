#pragma once
// While one lives, UnitData::computeStrength reads the script values it needs once per unit and
// class pair, per skill and per world instead of once a person: the lists that sum the strength
// of thousands of persons change no script meanwhile.
class StrengthMemo {
  public:
    StrengthMemo();
    ~StrengthMemo();
    StrengthMemo(const StrengthMemo&) = delete;
    StrengthMemo& operator=(const StrengthMemo&) = delete;

  private:
    bool outermost_;
};

// While one lives inside a StrengthMemo, UnitData::computeTroopStrength sums each troop once: the
// war planning moves troops but changes none and makes or levels nobody.
class TroopStrengthMemo {
  public:
    TroopStrengthMemo();
    ~TroopStrengthMemo();
    TroopStrengthMemo(const TroopStrengthMemo&) = delete;
    TroopStrengthMemo& operator=(const TroopStrengthMemo&) = delete;

  private:
    bool outermost_;
};

#pragma once
// The base of everything the frame loop runs once per frame.

class Actionable {
  public:
    virtual ~Actionable() = default;

    virtual void act() {}
    // False: a sprite shown through the game window is drawn but never put on the actor list.
    virtual bool needsAct() const { return true; }
    virtual bool actsWhilePaused() const { return false; }
    // True: acts even while a sheet or a modal window runs.
    virtual bool actsDuringSheet() const { return false; }
    // True: an actor removed for disposal is left to its owner.
    virtual bool isOwnedElsewhere() const { return false; }
};

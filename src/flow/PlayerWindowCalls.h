#pragma once
// The player as the controller of the windows it shows: gives the engine's windows their calls.

// The game's start-up (GameManager's constructor) makes it, before any window is shown.
void installPlayerWindowCalls();

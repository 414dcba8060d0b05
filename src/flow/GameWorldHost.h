#pragma once
// The game's answers to what the world turn asks (world/WorldHost.h).

// Gives the world its table; the event runner's constructor calls it.
void installWorldHost();

#pragma once
// The global window instances of the game flow, as the start-up and the end of the run see them.

// Start-up: runs the layout of every global window once.
void initWindows();
// End of the run: frees the cache of event pictures.
void releaseEventPictures();

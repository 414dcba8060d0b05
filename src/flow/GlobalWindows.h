#pragma once
// The global window instances of the game flow, as the start-up and the end of the run see them.
class ChoiceWnd;
class DetailWnd;
class DialogWnd;
class HelpWnd;
class MenuWnd;
class MessageWnd;
class NameLabelWnd;
class PictureWnd;
class ScreenTextWnd;
class ToolWnd;

extern HelpWnd helpWnd;
extern MenuWnd menuWnd;
// Never opened; closing operations close it all the same.
extern MenuWnd menuWnd2;
extern ToolWnd toolWnd;
extern ChoiceWnd choiceWnd;
extern DialogWnd dialogWnd;
extern MessageWnd messageWnd;
extern NameLabelWnd nameLabelWnd;
// An array, so that the picture operations work with any number of picture windows.
extern PictureWnd pictureWnd[1];
extern DetailWnd detailWnd;
extern ScreenTextWnd screenTextWnd;

// Start-up: runs the layout of every global window once.
void initWindows();
// End of the run: frees the cache of event pictures.
void releaseEventPictures();

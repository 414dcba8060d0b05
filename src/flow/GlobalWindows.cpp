#include "flow/GlobalWindows.h"

#include "flow/ChoiceWnd.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PictureWnd.h"
#include "flow/ScreenTextWnd.h"
#include "flow/ToolWnd.h"

// Built in this order and destroyed in the reverse order.
HelpWnd helpWnd;
MenuWnd menuWnd;
MenuWnd menuWnd2;
ToolWnd toolWnd;
ChoiceWnd choiceWnd;
DialogWnd dialogWnd;
MessageWnd messageWnd;
NameLabelWnd nameLabelWnd;
PictureWnd pictureWnd[1];
DetailWnd detailWnd;
ScreenTextWnd screenTextWnd;

void initWindows() {
    helpWnd.setup();
    // The second menu keeps its constructed state: nothing opens it.
    menuWnd.setup();
    toolWnd.setup();
    choiceWnd.setup();
    dialogWnd.setup();
    messageWnd.setup();
    nameLabelWnd.setup();
    detailWnd.setup();
    screenTextWnd.setup();
    for (PictureWnd& window : pictureWnd)
        window.setup();
}

#include "flow/GlobalWindows.h"

#include "flow/DialogWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PictureWnd.h"
#include "flow/ScreenTextWnd.h"

// Built in this order and destroyed in the reverse order.
DialogWnd dialogWnd;
MessageWnd messageWnd;
NameLabelWnd nameLabelWnd;
PictureWnd pictureWnd[1];
ScreenTextWnd screenTextWnd;

void initWindows() {
    dialogWnd.setup();
    messageWnd.setup();
    nameLabelWnd.setup();
    screenTextWnd.setup();
    for (PictureWnd& window : pictureWnd)
        window.setup();
}

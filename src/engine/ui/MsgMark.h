#pragma once
// Windows with this base stay visible while a message is shown.
class MsgMark {};

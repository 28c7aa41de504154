#pragma once

#include "Platform/Dialogs.h"

// The window's alerts as real modal dialogs of the desktop (Widgets).
namespace SystemDialogs {

// Shows the alert over the active window and resumes when the user answers: the index of the
// button pressed (Return presses the first), or -1 when the dialog was closed (Escape).
QCoro::Task<Dialogs::TextAlertResponse> showTextAlert(Dialogs::TextAlert alert);

} // namespace SystemDialogs

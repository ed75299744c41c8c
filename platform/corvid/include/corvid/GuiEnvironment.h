#pragma once

// Settings of the host's user interface that tests and the command line choose.
// Platform code only.

#include "sof/framework/Export.h"

namespace corvid {

// Non-interactive mode: a message box prints "title: text" to standard error and
// answers at once (OK, or the first button of its set) without showing a window.
// Also on when the environment variable QX_NONINTERACTIVE is "1", and whenever no
// QApplication exists.
CORVID_API void SetNonInteractive(bool on);
CORVID_API bool IsNonInteractive();

// Dialog base units used to convert template dialog units to pixels:
// x = MulDiv(dlu, baseX, 4), y = MulDiv(dlu, baseY, 8). Fixed (default 6 x 13) so that
// layouts do not move with the installed fonts. Values below 1 are refused.
CORVID_API bool SetDialogBaseUnits(int baseX, int baseY);
CORVID_API void GetDialogBaseUnits(int& baseX, int& baseY);

// number * numerator / denominator rounded half away from zero, as Windows MulDiv;
// -1 when the denominator is 0.
CORVID_API int MulDiv(int number, int numerator, int denominator);

// Pins what drawing depends on: the dialog font "MS Shell Dlg" (and "MS Shell Dlg 2")
// is drawn in WenQuanYi Micro Hei, and the widget style is Fusion. Needs the
// QApplication; the module's templates are drawn the same everywhere afterwards. Also
// keeps the offscreen platform's "does not support raise()" notice off the terminal.
CORVID_API void PinGuiLook();

} // namespace corvid

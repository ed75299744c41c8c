#pragma once

// Settings of the host's user interface that tests and the command line choose.
// Platform code only.

#include "sof/framework/Export.h"

#include <string>

namespace corvid {

// Who answers the host's message boxes and file dialogs. Non-interactive means: a box
// prints "title: text" on standard error and answers at once (OK, or the first button
// of its set); a file dialog answers "no file". Module dialogs (the password dialog)
// are always shown.
enum class Answerer {
    // Decided each time it is asked, from the running application (PersonAnswers).
    Decide,
    // Shown modally even offscreen: a driver in the same process (corvid::UiDriver)
    // answers them. The GUI tests.
    Driver,
    // Never shown: a headless run that answers the windows itself (qxhost new without
    // --gui, the benches).
    Script,
};
CORVID_API void SetAnswerer(Answerer answerer);

// Whether the host's windows are drawn. Unseen (a headless run that nobody watches, and
// that takes no pictures): a window is shown without being put on a screen and is never
// drawn, yet it counts as shown, so a driver reads and presses its controls as in a
// shown one. Drawn by default.
CORVID_API void SetWindowsUnseen(bool unseen);
CORVID_API bool WindowsUnseen();

// What the decision reads.
struct InteractionFacts {
    bool application = false;  // a QApplication exists
    std::string platform;      // its platform plug-in (QGuiApplication::platformName())
    bool scriptSwitch = false; // the environment variable QX_NONINTERACTIVE is "1"
    Answerer answerer = Answerer::Decide;
};
// A person answers when the windows can be seen: an application on a platform plug-in
// other than offscreen and minimal, without the script switch. Answerer::Driver and
// Answerer::Script decide alone; without an application nobody answers.
CORVID_API bool PersonAnswers(const InteractionFacts& facts);
// The facts of this moment, and the decision on them.
CORVID_API InteractionFacts CurrentInteractionFacts();
CORVID_API bool IsNonInteractive();

// The platform plug-in the host starts Qt with, given whether an X11 display (DISPLAY)
// and a Wayland display (WAYLAND_DISPLAY) are there and what QT_QPA_PLATFORM asks for:
// the plug-in asked for, except that xcb without an X11 display and wayland without a
// Wayland display are drawn offscreen (Qt would stop the program); nothing asked for:
// "" (Qt's own choice) with a display, else "offscreen".
CORVID_API std::string HostPlatform(bool x11Display, bool waylandDisplay, const std::string& requested);
// The same for this process's environment.
CORVID_API std::string HostPlatformFromEnvironment();
// True for the plug-ins that draw where nobody sees: offscreen and minimal.
CORVID_API bool IsUnseenPlatform(const std::string& platform);

// Dialog base units used to convert template dialog units to pixels:
// x = MulDiv(dlu, baseX, 4), y = MulDiv(dlu, baseY, 8). Fixed (default 6 x 13) so that
// layouts do not move with the installed fonts. Values below 1 are refused.
CORVID_API bool SetDialogBaseUnits(int baseX, int baseY);
CORVID_API void GetDialogBaseUnits(int& baseX, int& baseY);

// number * numerator / denominator rounded half away from zero, as Windows MulDiv;
// -1 when the denominator is 0.
CORVID_API int MulDiv(int number, int numerator, int denominator);

// How the host's windows look (docs/gui.md compares the two).
enum class GuiLook {
    // Fusion with the light colours of a Windows 10 dialog (white fields, blue accent)
    // and the dialog font at 9 points, as a Chinese Windows draws "MS Shell Dlg" 8.
    Windows,
    // Fusion with its own grey colours, the dialog font at the template's 8 points.
    Fusion,
};

// Pins what drawing depends on: the look (Windows; QX_GUI_LOOK=fusion draws Fusion's
// own, for the comparison pictures), the dialog font "MS Shell Dlg" (and "MS Shell Dlg
// 2") drawn in WenQuanYi Micro Hei, the widget style Fusion, and Qt's own dialogs in
// that font and in Chinese (LoadQtTranslations). Needs the QApplication; the module's
// templates are drawn the same everywhere afterwards. Also keeps the offscreen
// platform's "does not support raise()" notice off the terminal.
CORVID_API void PinGuiLook();
// The look PinGuiLook chose (Windows before it is called).
CORVID_API GuiLook CurrentGuiLook();

// Installs Qt's own translations (Debian package qt6-translations-l10n) for the system
// locale when it is a Chinese one, else for Simplified Chinese, so that the file dialog
// and the standard buttons speak the host's language. Once per application; without
// the translation files Qt's dialogs stay English.
CORVID_API void LoadQtTranslations();

} // namespace corvid

#pragma once

// Shared by the GUI sources of the platform: threads, text conversion, fonts.

#include "ResourceScript.h"

#include <QFont>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace corvid::gui {

inline QString Q(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

inline std::wstring W(const QString& text)
{
    return text.toStdWString();
}

// The widget property of a combo whose choice only the user makes (Combo::setExplicitChoice).
inline constexpr const char* kExplicitChoiceProperty = "qx.explicitChoice";

// True on the thread of the QApplication (false when there is none).
bool IsGuiThread();
// Stops the program with a message when called off the user-interface thread.
void AssertGuiThread(const char* operation);
// Runs fn on the user-interface thread and waits for it; directly when already there
// or when there is no QApplication.
void RunOnGuiThread(const std::function<void()>& fn);

// Draws the widget as it is shown into a PNG file, written atomically.
bool SaveWidgetPicture(QWidget& widget, const std::string& posixPngPath, std::wstring& error);
// Before a top-level window is shown: while the windows are unseen (WindowsUnseen), it is
// never put on a screen and never drawn.
void PrepareToShow(QWidget& window);

// The font of a dialog template (or the default dialog font "MS Shell Dlg" 8), with
// the font substitutes in place.
QFont DialogFont(const DialogTemplate* dialog = nullptr);
void EnsureFontSubstitutes();

// Dialog units to pixels with the fixed base units.
int DluToPixelsX(int dlu);
int DluToPixelsY(int dlu);

// The active window: the topmost modal widget, else the active window; may be null.
QWidget* ActiveWindow();

// The icon of a message box.
enum class MessageIcon { None, Information, Warning, Error, Question };

// A message box answered by the user or, non-interactively, at once with its default.
// Buttons are (text, answer) pairs; the default button (Enter) is the one of
// defaultAnswer, the first when it names none. Runs on the user-interface thread, from
// any thread.
inline constexpr int kFirstButton = -1;
int ShowMessageBox(QWidget* parent, MessageIcon icon, const std::wstring& title, const std::wstring& text,
                   const std::vector<std::pair<std::wstring, int>>& buttons, int escapeAnswer,
                   int defaultAnswer = kFirstButton);
// Same, with the parent resolved on the user-interface thread.
int ShowMessageBoxOver(const std::function<QWidget*()>& parent, MessageIcon icon, const std::wstring& title,
                       const std::wstring& text, const std::vector<std::pair<std::wstring, int>>& buttons,
                       int escapeAnswer, int defaultAnswer = kFirstButton);

// Applies a window's WS_THICKFRAME bit (kept in the property "qx.windowStyle"): without
// it the window is fixed at its size.
void ApplyFrameStyle(QWidget* window);

} // namespace corvid::gui

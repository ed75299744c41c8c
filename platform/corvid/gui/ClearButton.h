#pragma once

// The clear button of a search field: a grey round ✕ at the field's end, shown while
// the field holds text, that empties it. Qt's own (QLineEdit::setClearButtonEnabled)
// asks the desktop's icon themes for "edit-clear" first, which reads the installed
// themes' folders when the window opens (29 M instructions here); this one is drawn.

class QLineEdit;

namespace corvid::gui {

void AddClearButton(QLineEdit& field);

} // namespace corvid::gui

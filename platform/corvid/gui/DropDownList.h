#pragma once

// The host's drop-down list: a QComboBox whose pop-up is built when it first opens.
// Qt builds a list's pop-up the first time it is asked for, and QComboBox::setEditable
// asks for it; a list made editable here and given a pop-up width that is never opened
// (a page driven from the command line) builds nothing.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace corvid::gui {

class DropDownList : public QComboBox {
public:
    using QComboBox::QComboBox;

    // A field to type in, as setEditable(true) gives (the combo's palette), without the
    // pop-up that call builds at once.
    void makeEditable()
    {
        if (isEditable())
            return;
        auto* field = new QLineEdit(this);
        field->setPalette(palette());
        setLineEdit(field);
    }

    // The least width of the pop-up in pixels (0: as wide as the list).
    void setDroppedWidth(int width)
    {
        m_droppedWidth = width > 0 ? width : 0;
        m_pending = true;
    }

    void showPopup() override
    {
        if (m_pending) {
            view()->setMinimumWidth(m_droppedWidth);
            m_pending = false;
        }
        QComboBox::showPopup();
    }

private:
    int m_droppedWidth = 0;
    bool m_pending = false;
};

} // namespace corvid::gui

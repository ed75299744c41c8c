#pragma once

// The host's drop-down list: a QComboBox whose pop-up gets its width when it opens.
// Qt builds a list's pop-up the first time it is asked for; a width set on a list that
// is never opened (a page driven from the command line) then builds nothing.

#include <QAbstractItemView>
#include <QComboBox>

namespace corvid::gui {

class DropDownList : public QComboBox {
public:
    using QComboBox::QComboBox;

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

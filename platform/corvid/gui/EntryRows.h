#pragma once

// The rows of the new-project dialog's entry list: their data roles, the headings'
// icons, an entry's text with the search's matches marked, the delegate that draws
// both, and the list read back as headings with their entries.

#include "corvid/EntryFilter.h"
#include "rcp/extension/WizardDescriptor.h"

#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace corvid::gui {

using Descriptor = tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor>;

inline constexpr int IdRole = Qt::UserRole + 1;
inline constexpr int HtmlRole = Qt::UserRole + 2;
inline constexpr int EntryRole = Qt::UserRole + 3; // index into the listed entries
inline constexpr int HeadingRole = Qt::UserRole + 4;

// The heading of the user's own templates.
inline const std::wstring UserGroup = L"用户工程模板";

// The icon of a group: the profession's picture (resource/toolicon16/), else the entry's own.
QIcon GroupIcon(const std::wstring& group, const Descriptor& entry);

// The text escaped for the rows' and the description's HTML.
QString Escaped(const std::wstring& text);

// Each entry's row: its title, the search's matches marked, and where a word matched
// another text than the title, that text's part after it in grey.
QString EntryHtml(const std::vector<EntryField>& fields, const std::vector<WordMatch>& matches);

// Draws a row's text as the HTML of HtmlRole (the matches marked); a heading bold, in the
// window text's colour although it takes no choice.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int Indent = 14;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list is flat: a heading (disabled, so that the keyboard and the mouse pass over
// it; a disabled parent would disable its entries) and the entries after it.
struct Group {
    QTreeWidgetItem* heading = nullptr;
    std::vector<QTreeWidgetItem*> items;
};

std::vector<Group> Groups(const QTreeWidget& tree);

} // namespace corvid::gui

/*
 * Dresses up Qt's own file dialog: Chinese headings and file details, a side bar of useful
 * folders, and columns that fit their texts. PrepareFileDialog must run before the dialog is
 * shown. It turns the native dialog off, lays a proxy over the file model to reword what the list
 * displays, and then sizes the child widgets. The proxy reads file facts from the source model and
 * gets its size texts from FileSizeText.
 */
#include "corvid/FileDialogs.h"

#include "GuiSupport.h"
#include "corvid/HostPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace corvid {

namespace {

// The columns of Qt's file list (QFileSystemModel): name, size, type, date.
enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };

class ChineseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Just the displayed text is reworded; icons, edit values and other roles, and the name
        // column, come unchanged from the file model.
        if (role != Qt::DisplayRole || !index.isValid() || index.column() == NameColumn)
            return QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case SizeColumn:
            // A folder's size cell stays blank.
            return info.isDir() ? QString() : gui::Q(FileSizeText(static_cast<unsigned long long>(info.size())));
        case TypeColumn: {
            if (info.isDir())
                return QStringLiteral("文件夹");
            // One character from U+3000 up is enough to count as Chinese: the ideographs start
            // above it, while Latin letters lie far below.
            const QString known = QIdentityProxyModel::data(index, role).toString();
            // A type Qt's translations gave in Chinese stays; an English one is said anew.
            for (QChar c : known)
                if (c.unicode() >= 0x3000)
                    return known;
            // The suffix is the part after the last dot: "a.tar.gz" gives "gz 文件", and a name
            // without a dot gives plain "文件".
            return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix() + QStringLiteral(" 文件");
        }
        case DateColumn:
            return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case NameColumn: return QStringLiteral("名称");
            case SizeColumn: return QStringLiteral("大小");
            case TypeColumn: return QStringLiteral("类型");
            case DateColumn: return QStringLiteral("修改日期");
            default: break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The detail view's columns fit their texts; the name takes the rest. The side bar is
// wide enough for its folders' names.
void FitColumns(QFileDialog& dialog)
{
    // Qt's inner widgets are found by their object names; when one is not found, its step is
    // skipped.
    if (auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
        const int side = gui::DluToPixelsX(70);
        // Before the first layout the splitter can be too narrow to divide, so a fixed width
        // stands in. With the base unit 6, the side bar gets 105 of 660 pixels and the list 555.
        const int total = split->width() > side * 2 ? split->width() : gui::DluToPixelsX(440);
        split->setSizes({side, total - side});
    }
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        // Otherwise the date column would also stretch and take room from the name.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        for (int column : {SizeColumn, TypeColumn, DateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

} // namespace

std::wstring FileSizeText(unsigned long long bytes)
{
    // Rounds up, so a file of 1 byte shows 1 KB and one of 1025 bytes shows 2 KB; 0 stays 0.
    const unsigned long long kb = (bytes + 1023) / 1024;
    std::wstring digits = std::to_wstring(kb);
    // Goes from the right, so the places still to come don't shift: 1234567 becomes 1234,567 and
    // then 1,234,567. Stopping at 0 keeps a comma from the front of 123.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), L",");
    return digits + L" KB";
}

void PrepareFileDialog(QFileDialog& dialog)
{
    // The proxy and the named child widgets need Qt's own dialog; a native one has no such widgets
    // to adjust.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new ChineseFileList(&dialog));
    dialog.resize(gui::DluToPixelsX(460), gui::DluToPixelsY(250));
    // "file:" is the dialog's own 计算机 (the file systems).
    QList<QUrl> places = {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    for (const std::string& folder : {HostPaths::ProjectFolder(), HostPaths::SampleBillsFolder()})
        if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir())
            places << QUrl::fromLocalFile(QString::fromStdString(folder));
    dialog.setSidebarUrls(places);
    FitColumns(dialog);
    // The view is made again when the dialog changes its mode.
    QTimer::singleShot(0, &dialog, [d = &dialog] { FitColumns(*d); });
}

} // namespace corvid

#include "corvid/NewProjectDialog.h"
#include "corvid/ProjectNames.h"

#include "GuiSupport.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "corvid/NewWizards.h"
#include "corvid/WizardDialog.h"
#include "rcp/widgets/Style.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/AtomicFile.h"
#include "tessel/HostPath.h"
#include "tessel/Reasons.h"
#include "tessel/Utf8.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include <filesystem>

#include <sys/stat.h>

namespace corvid {

using gui::Q;
using gui::W;

namespace {

constexpr int IdRole = Qt::UserRole + 1;

const std::wstring BillCategory = L"corvid.category.BillProject";
const std::wstring UserCategory = L"00corvid.category.UserProject";

// Bill projects first, then the user's templates, then the rest by heading.
int CategoryRank(const std::wstring& category)
{
    if (category == BillCategory)
        return 0;
    if (category == UserCategory)
        return 1;
    return 2;
}

bool Exists(const std::string& posixPath)
{
    struct stat st {};
    return ::lstat(posixPath.c_str(), &st) == 0;
}

bool IsFolder(const std::string& posixPath)
{
    struct stat st {};
    return ::stat(posixPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::wstring TrimExtension(std::wstring extension)
{
    while (!extension.empty() && extension.front() == L'.')
        extension.erase(extension.begin());
    return extension;
}

std::string FileIn(const std::string& folder, const std::wstring& name, const std::wstring& extension)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += tessel::text::ToUtf8(name);
    if (!extension.empty()) {
        path += '.';
        path += tessel::text::ToUtf8(extension);
    }
    return path;
}

} // namespace

std::wstring CategoryHeading(const std::wstring& category)
{
    if (category == BillCategory)
        return L"清单计价工程";
    if (category == UserCategory)
        return L"用户工程模板";
    if (category == DefaultWizardCategory || category.empty())
        return L"其他";
    return category;
}

std::wstring FirstFreeProjectName(const std::string& posixFolder, const std::wstring& extension)
{
    const std::wstring base = L"新建工程";
    const std::wstring ext = TrimExtension(extension);
    if (!Exists(FileIn(posixFolder, base, ext)))
        return base;
    for (int n = 2; n < 10000; ++n) {
        const std::wstring name = base + L"（" + std::to_wstring(n) + L"）";
        if (!Exists(FileIn(posixFolder, name, ext)))
            return name;
    }
    return base;
}

class NewProjectWindow : public QDialog {
public:
    explicit NewProjectWindow(NewProjectDialog::Impl& impl, QWidget* parent);

    void closeEvent(QCloseEvent* event) override
    {
        // While a wizard started from here runs, the dialog stays; else closing cancels.
        if (m_running) {
            event->ignore();
            return;
        }
        QDialog::closeEvent(event);
    }

    void reject() override
    {
        if (!m_running)
            QDialog::reject();
    }

    QTreeWidget* m_entries = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_description = nullptr;
    bool m_running = false;
};

struct NewProjectDialog::Impl {
    Options options;
    QPointer<NewProjectWindow> window;
    tessel::share_ptr<rcp::Interface::IWizard> wizard;
    std::string created;
    // The name field still holds the name the dialog proposed (the user has not typed).
    bool nameProposed = true;
    bool accepted = false;

    NewProjectWindow* Window()
    {
        if (!window && gui::IsGuiThread())
            window = new NewProjectWindow(*this, gui::ActiveWindow());
        return window;
    }

    tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor> SelectedDescriptor() const
    {
        const std::wstring id = Selected();
        if (!id.empty())
            for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards())
                if (entry && entry->getId() == id)
                    return entry;
        return nullptr;
    }

    std::wstring SelectedExtension() const
    {
        if (Selected().empty())
            return L"xmd";
        const auto entry = SelectedDescriptor();
        return entry ? TrimExtension(entry->getExtension()) : std::wstring();
    }

    // OK goes on to the wizard's pages, or finishes at once when it has none.
    std::wstring OkText() const
    {
        const auto entry = SelectedDescriptor();
        return entry && !entry->hasPages() ? L"完成" : L"下一步(&N) >";
    }

    std::wstring Selected() const
    {
        if (!window)
            return L"";
        QTreeWidgetItem* item = window->m_entries->currentItem();
        return item && item->data(0, IdRole).isValid() ? W(item->data(0, IdRole).toString()) : std::wstring();
    }

    void ProposeName()
    {
        if (!window || !nameProposed)
            return;
        const std::string folder = W(window->m_folder->text()).empty() ? std::string()
                                                                       : window->m_folder->text().toStdString();
        const QString name = Q(folder.empty() ? std::wstring(L"新建工程") : FirstFreeProjectName(folder, SelectedExtension()));
        if (window->m_name->text() != name)
            window->m_name->setText(name);
    }

    void ShowDescription()
    {
        if (!window)
            return;
        QTreeWidgetItem* item = window->m_entries->currentItem();
        window->m_description->setText(item && item->data(0, IdRole).isValid() ? item->toolTip(0) : QString());
        window->m_ok->setEnabled(!Selected().empty());
        window->m_ok->setText(Q(OkText()));
    }

    // Reloads the entries and lists them under their headings; the entry chosen before
    // stays chosen, else the one the host remembered, else the registry's default, else
    // the first.
    void List()
    {
        if (options.reload)
            options.reload();
        NewProjectWindow* w = Window();
        if (!w)
            return;
        const std::wstring before = Selected();
        std::map<std::pair<int, std::wstring>, std::vector<tessel::share_ptr<rcp::extensionpoint::IWizardDescriptor>>>
            groups;
        for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards())
            if (entry)
                groups[{CategoryRank(entry->getCategory()), CategoryHeading(entry->getCategory())}].push_back(entry);

        w->m_entries->clear();
        QTreeWidgetItem* chosen = nullptr;
        QTreeWidgetItem* remembered = nullptr;
        QTreeWidgetItem* fallback = nullptr;
        QTreeWidgetItem* first = nullptr;
        for (const auto& [key, list] : groups) {
            auto* heading = new QTreeWidgetItem(w->m_entries, QStringList{Q(key.second)});
            heading->setFlags(Qt::ItemIsEnabled);
            QFont bold = heading->font(0);
            bold.setBold(true);
            heading->setFont(0, bold);
            heading->setFirstColumnSpanned(true);
            for (const auto& entry : list) {
                const QString title = Q(entry->getTitle().empty() ? entry->getId() : entry->getTitle());
                auto* item = new QTreeWidgetItem(heading, QStringList{title, Q(entry->getSubtitle())});
                item->setData(0, IdRole, Q(entry->getId()));
                item->setToolTip(0, Q(entry->getSubtitle().empty() ? entry->getTitle()
                                                                     : entry->getTitle() + L"：" + entry->getSubtitle()));
                item->setToolTip(1, Q(entry->getSubtitle()));
                if (entry->getId() == before)
                    chosen = item;
                if (!options.entry.empty() && entry->getId() == options.entry)
                    remembered = item;
                if (!fallback && entry->GetDefault())
                    fallback = item;
                if (!first)
                    first = item;
            }
            heading->setExpanded(true);
        }
        // The titles fit; the descriptions take the rest (the chosen one is shown in full
        // below the list).
        w->m_entries->resizeColumnToContents(0);
        w->m_entries->setColumnWidth(0, w->m_entries->columnWidth(0) + gui::DluToPixelsX(8));
        QTreeWidgetItem* current = chosen ? chosen : remembered ? remembered : fallback ? fallback : first;
        if (current) {
            w->m_entries->setCurrentItem(current);
            w->m_entries->scrollToItem(current);
        }
        ShowDescription();
        ProposeName();
    }

    void Browse()
    {
        NewProjectWindow* w = window;
        if (!w)
            return;
        const QString start = IsFolder(w->m_folder->text().toStdString()) ? w->m_folder->text() : QString();
        const QString folder = QFileDialog::getExistingDirectory(
            w, QStringLiteral("选择工程所在的文件夹"), start,
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (!folder.isEmpty())
            w->m_folder->setText(folder);
    }

    // Asks whether to make the missing folder, and makes it; false when the user said no
    // or it could not be made (said why).
    bool MakeWhenAsked(const std::string& folder)
    {
        const std::wstring question = L"工程所在的文件夹不存在：" + tessel::text::FromUtf8(folder) + L"\n要创建它吗？";
        const int answer =
            IsNonInteractive() ? rcp::widgets::NO
                               : gui::ShowMessageBox(window, gui::MessageIcon::Question, L"新建工程", question,
                                                     {{L"是(&Y)", rcp::widgets::YES}, {L"否(&N)", rcp::widgets::NO}},
                                                     rcp::widgets::YES);
        if (answer != rcp::widgets::YES) {
            if (IsNonInteractive())
                Refuse(L"工程所在的文件夹不存在：" + tessel::text::FromUtf8(folder));
            return false;
        }
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folder), error);
        if (error && !IsFolder(folder)) {
            Refuse(L"无法创建文件夹 " + tessel::text::FromUtf8(folder) + L"（" + tessel::text::ErrnoReason(error.value()) + L"）");
            return false;
        }
        return true;
    }

    // User templates whose file names the module cannot list are named, so that the user
    // knows why they are not offered (and can rename them).
    void WarnUnlisted()
    {
        const std::vector<std::string> names = HostPaths::UnlistableUserTemplates();
        if (names.empty() || !window)
            return;
        std::wstring text = L"以下用户工程模板的文件名含有反斜杠或不是 UTF-8 的字节，无法列出，请改名：";
        for (const std::string& name : names)
            text += L"\n" + tessel::text::FromUtf8(name);
        gui::ShowMessageBox(window, gui::MessageIcon::Warning, L"用户工程模板", text, {{L"确定", rcp::widgets::OK}},
                            rcp::widgets::OK);
    }

    void Refuse(const std::wstring& text)
    {
        gui::ShowMessageBox(window, gui::MessageIcon::Warning, L"新建工程", text, {{L"确定", rcp::widgets::OK}}, rcp::widgets::OK);
    }

    bool Ok()
    {
        NewProjectWindow* w = window;
        if (!w || w->m_running)
            return false;
        const std::wstring id = Selected();
        if (id.empty()) {
            Refuse(L"请先选择要新建的工程类型。");
            return false;
        }
        // A name typed with the entry's extension is the same name; the rules for names
        // are the host's one set (corvid/ProjectNames.h).
        const std::wstring name = WithoutExtension(W(w->m_name->text().trimmed()), SelectedExtension());
        if (name.empty()) {
            Refuse(L"请输入工程名称。");
            return false;
        }
        if (const std::wstring problem = ProjectNameProblem(name); !problem.empty()) {
            Refuse(problem);
            return false;
        }
        std::string folder = w->m_folder->text().trimmed().toStdString();
        if (folder.empty()) {
            Refuse(L"请选择工程所在的文件夹。");
            return false;
        }
        if (folder.find('\\') != std::string::npos) {
            Refuse(L"工程所在的文件夹不能含有 \\：" + tessel::text::FromUtf8(folder));
            return false;
        }
        if (folder[0] != '/')
            folder = QDir(QString::fromStdString(folder)).absolutePath().toStdString();
        // Before the wizard, while the folder can still be changed: one that is not there
        // is offered to be made; one that is no folder, or where nothing can be made, is
        // refused with its reason.
        if (!Exists(folder) && !MakeWhenAsked(folder))
            return false;
        if (const std::wstring problem = ProjectFolderProblem(folder); !problem.empty()) {
            Refuse(problem);
            return false;
        }
        const std::string target = FileIn(folder, name, SelectedExtension());
        // A file that appears while the wizard runs is not replaced unless the user said so.
        bool replaceAsked = false;
        if (Exists(target)) {
            const std::wstring question = L"工程文件已存在：" + tessel::text::FromUtf8(target) + L"\n要替换它吗？";
            const int answer =
                IsNonInteractive() ? rcp::widgets::NO
                                   : gui::ShowMessageBox(w, gui::MessageIcon::Question, L"新建工程", question,
                                                         {{L"是(&Y)", rcp::widgets::YES}, {L"否(&N)", rcp::widgets::NO}},
                                                         rcp::widgets::NO);
            if (answer != rcp::widgets::YES)
                return false;
            replaceAsked = true;
        }

        std::wstring error;
        wizard = CreateNewWizard(id, error);
        if (!wizard) {
            gui::ShowMessageBox(w, gui::MessageIcon::Error, L"新建工程", L"无法打开新建向导：" + error, {{L"确定", rcp::widgets::OK}},
                                rcp::widgets::OK);
            return false;
        }
        auto settings = wizard->getDialogSettings();
        if (!settings) {
            Refuse(L"新建向导没有设置，不能新建：" + id);
            return false;
        }
        PutNewProjectValues(*settings, {name, tessel::path::FromPosix(folder), false});

        w->m_running = true;
        bool finished = false;
        if (!replaceAsked)
            tessel::file::SetNoReplace(target);
        {
            WizardDialog dialog(wizard);
            // A wizard without pages has nothing to show: the dialog's 完成 finishes it
            // (its messages still come over the dialog).
            if (wizard->getPageCount() == 0)
                finished = dialog.create() && dialog.pressFinish() && dialog.isFinished();
            else
                finished = dialog.exec();
        }
        tessel::file::ClearNoReplace();
        w->m_running = false;
        if (!finished)
            return false;
        const std::wstring written = settings->get(L"工程文件路径");
        created = written.empty() ? target : tessel::path::ToPosix(written);
        accepted = true;
        w->done(QDialog::Accepted);
        return true;
    }
};

NewProjectWindow::NewProjectWindow(NewProjectDialog::Impl& impl, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("newproject.dialog"));
    setWindowTitle(QStringLiteral("新建工程"));
    setFont(gui::DialogFont());
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    auto* listLabel = new QLabel(QStringLiteral("工程类型(&T)："), this);
    layout->addWidget(listLabel);

    m_entries = new QTreeWidget(this);
    m_entries->setObjectName(QStringLiteral("newproject.entries"));
    m_entries->setColumnCount(2);
    m_entries->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("说明")});
    m_entries->setRootIsDecorated(true);
    m_entries->setUniformRowHeights(true);
    m_entries->setAlternatingRowColors(false);
    m_entries->header()->setStretchLastSection(true);
    m_entries->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_entries->setColumnWidth(0, gui::DluToPixelsX(120));
    m_entries->setMinimumHeight(gui::DluToPixelsY(120));
    listLabel->setBuddy(m_entries);
    layout->addWidget(m_entries, 1);

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("newproject.description"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(gui::DluToPixelsY(16));
    layout->addWidget(m_description);

    auto* form = new QFormLayout();
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("newproject.name"));
    // N is the mnemonic of "下一步(&N) >".
    form->addRow(QStringLiteral("工程名称(&M)："), m_name);

    auto* folderRow = new QHBoxLayout();
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("newproject.folder"));
    m_browse = new QPushButton(QStringLiteral("浏览(&B)…"), this);
    m_browse->setObjectName(QStringLiteral("newproject.browse"));
    m_browse->setAutoDefault(false);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    // A row of a layout gets no buddy from the form: the label names the folder field.
    auto* folderLabel = new QLabel(QStringLiteral("保存位置(&L)："), this);
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, folderRow);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("newproject.ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("newproject.cancel"));
    m_cancel->setAutoDefault(false);
    for (QPushButton* button : {m_ok, m_cancel})
        button->setMinimumWidth(gui::DluToPixelsX(50));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    resize(gui::DluToPixelsX(380), gui::DluToPixelsY(240));

    NewProjectDialog::Impl* owner = &impl;
    connect(m_entries, &QTreeWidget::currentItemChanged, this, [owner] {
        owner->ShowDescription();
        owner->ProposeName();
    });
    connect(m_entries, &QTreeWidget::itemDoubleClicked, this, [owner](QTreeWidgetItem* item) {
        if (item && item->data(0, IdRole).isValid())
            owner->Ok();
    });
    connect(m_name, &QLineEdit::textEdited, this, [owner] { owner->nameProposed = false; });
    connect(m_folder, &QLineEdit::textChanged, this, [owner] { owner->ProposeName(); });
    connect(m_browse, &QPushButton::clicked, this, [owner] { owner->Browse(); });
    connect(m_ok, &QPushButton::clicked, this, [owner] { owner->Ok(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

NewProjectDialog::NewProjectDialog(Options options) : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    m_impl->nameProposed = m_impl->options.name.empty();
    if (NewProjectWindow* w = m_impl->Window()) {
        w->m_folder->setText(QString::fromStdString(m_impl->options.posixFolder));
        if (!m_impl->nameProposed)
            w->m_name->setText(Q(m_impl->options.name));
    }
}

NewProjectDialog::~NewProjectDialog()
{
    delete m_impl->window.data();
}

bool NewProjectDialog::exec()
{
    NewProjectWindow* w = m_impl->Window();
    if (!w)
        return false;
    m_impl->accepted = false;
    m_impl->created.clear();
    m_impl->List();
    w->setWindowModality(Qt::ApplicationModal);
    // Over the dialog once it shows.
    QTimer::singleShot(0, w, [impl = m_impl.get()] { impl->WarnUnlisted(); });
    w->exec();
    return m_impl->accepted;
}

void NewProjectDialog::open()
{
    NewProjectWindow* w = m_impl->Window();
    if (!w)
        return;
    m_impl->accepted = false;
    m_impl->created.clear();
    m_impl->List();
    w->show();
    m_impl->WarnUnlisted();
}

std::vector<NewProjectDialog::Entry> NewProjectDialog::entries() const
{
    std::vector<Entry> list;
    if (!m_impl->window)
        return list;
    QTreeWidget* tree = m_impl->window->m_entries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* heading = tree->topLevelItem(i);
        for (int j = 0; j < heading->childCount(); ++j) {
            QTreeWidgetItem* item = heading->child(j);
            list.push_back({W(heading->text(0)), W(item->data(0, IdRole).toString()), W(item->text(0)),
                            W(item->text(1))});
        }
    }
    return list;
}

std::vector<std::wstring> NewProjectDialog::headings() const
{
    std::vector<std::wstring> list;
    if (m_impl->window)
        for (int i = 0; i < m_impl->window->m_entries->topLevelItemCount(); ++i)
            list.push_back(W(m_impl->window->m_entries->topLevelItem(i)->text(0)));
    return list;
}

bool NewProjectDialog::select(const std::wstring& id)
{
    if (!m_impl->window)
        return false;
    QTreeWidget* tree = m_impl->window->m_entries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            QTreeWidgetItem* item = tree->topLevelItem(i)->child(j);
            if (W(item->data(0, IdRole).toString()) == id) {
                tree->setCurrentItem(item);
                return true;
            }
        }
    return false;
}

std::wstring NewProjectDialog::selected() const
{
    return m_impl->Selected();
}

void NewProjectDialog::setName(const std::wstring& name)
{
    if (m_impl->window) {
        m_impl->nameProposed = false;
        m_impl->window->m_name->setText(Q(name));
    }
}

void NewProjectDialog::setFolder(const std::string& posixFolder)
{
    if (m_impl->window)
        m_impl->window->m_folder->setText(QString::fromStdString(posixFolder));
}

std::wstring NewProjectDialog::name() const
{
    return m_impl->window ? W(m_impl->window->m_name->text()) : std::wstring();
}

std::string NewProjectDialog::folder() const
{
    return m_impl->window ? m_impl->window->m_folder->text().toStdString() : std::string();
}

bool NewProjectDialog::pressOk()
{
    return m_impl->window && m_impl->window->m_ok->isEnabled() && m_impl->Ok();
}

std::wstring NewProjectDialog::okText() const
{
    return m_impl->OkText();
}

bool NewProjectDialog::pressCancel()
{
    if (!m_impl->window || m_impl->window->m_running)
        return false;
    m_impl->window->reject();
    return true;
}

bool NewProjectDialog::isOpen() const
{
    return m_impl->window && m_impl->window->isVisible();
}

tessel::share_ptr<rcp::Interface::IWizard> NewProjectDialog::lastWizard() const
{
    return m_impl->wizard;
}

std::string NewProjectDialog::createdPath() const
{
    return m_impl->created;
}

bool NewProjectDialog::saveScreenshot(const std::string& posixPngPath, std::wstring& error) const
{
    if (!m_impl->window) {
        error = L"新建工程对话框没有打开";
        return false;
    }
    return gui::SaveWidgetPicture(*m_impl->window, posixPngPath, error);
}

} // namespace corvid

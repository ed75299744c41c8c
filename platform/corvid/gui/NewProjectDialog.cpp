#include "corvid/NewProjectDialog.h"
#include "corvid/ProjectNames.h"

#include "ClearButton.h"
#include "EntryRows.h"
#include "GuiSupport.h"
#include "corvid/FileDialogs.h"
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

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace corvid {

using gui::Descriptor;
using gui::EntryDelegate;
using gui::EntryHtml;
using gui::EntryRole;
using gui::Escaped;
using gui::Group;
using gui::GroupIcon;
using gui::Groups;
using gui::HeadingRole;
using gui::HtmlRole;
using gui::IdRole;
using gui::Q;
using gui::UserGroup;
using gui::W;

namespace {


const std::wstring RecentHeading = L"最近使用";
constexpr std::size_t RecentShown = 5;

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

// One entry as the dialog lists it.
struct Listed {
    Descriptor descriptor;
    std::wstring group;
    std::vector<EntryField> fields;
};

} // namespace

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

std::vector<std::wstring> WithRecentEntry(std::vector<std::wstring> recent, const std::wstring& used, std::size_t keep)
{
    recent.erase(std::remove_if(recent.begin(), recent.end(),
                                [&](const std::wstring& id) { return id.empty() || SameEntryId(id, used); }),
                 recent.end());
    if (!used.empty())
        recent.insert(recent.begin(), used);
    if (recent.size() > keep)
        recent.resize(keep);
    return recent;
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

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_search = nullptr;
    QTreeWidget* m_entries = nullptr;
    QTextBrowser* m_description = nullptr;
    QToolButton* m_templates = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_running = false;
    NewProjectDialog::Impl* m_owner = nullptr;
};

struct NewProjectDialog::Impl {
    Options options;
    QPointer<NewProjectWindow> window;
    tessel::share_ptr<rcp::Interface::IWizard> wizard;
    std::string created;
    std::vector<Listed> listed;
    // The name field still holds the name the dialog proposed (the user has not typed).
    bool nameProposed = true;
    bool accepted = false;

    NewProjectWindow* Window()
    {
        if (!window && gui::IsGuiThread())
            window = new NewProjectWindow(*this, gui::ActiveWindow());
        return window;
    }

    QTreeWidgetItem* Current() const
    {
        if (!window)
            return nullptr;
        QTreeWidgetItem* item = window->m_entries->currentItem();
        return item && !item->isHidden() && item->data(0, IdRole).isValid() ? item : nullptr;
    }

    const Listed* CurrentListed() const
    {
        QTreeWidgetItem* item = Current();
        if (!item)
            return nullptr;
        const int index = item->data(0, EntryRole).toInt();
        return index >= 0 && index < static_cast<int>(listed.size()) ? &listed[static_cast<std::size_t>(index)] : nullptr;
    }

    Descriptor SelectedDescriptor() const
    {
        const Listed* entry = CurrentListed();
        return entry ? entry->descriptor : nullptr;
    }

    std::wstring Selected() const
    {
        QTreeWidgetItem* item = Current();
        return item ? W(item->data(0, IdRole).toString()) : std::wstring();
    }

    std::wstring SelectedExtension() const
    {
        const auto entry = SelectedDescriptor();
        if (!entry)
            return L"xmd";
        return TrimExtension(entry->getExtension());
    }

    bool SelectedIsUserTemplate() const
    {
        const Listed* entry = CurrentListed();
        return entry && entry->group == UserGroup;
    }

    // The user template's own file (its id is the installation's host path, which the
    // host maps to the user's file).
    std::string SelectedTemplateFile() const
    {
        return SelectedIsUserTemplate() ? tessel::path::ToPosix(Selected()) : std::string();
    }

    // OK goes on to the wizard's pages, or finishes at once when it has none.
    std::wstring OkText() const
    {
        const auto entry = SelectedDescriptor();
        return entry && !entry->hasPages() ? L"完成(&F)" : L"下一步(&N) >";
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

    // What the chosen entry makes: its description, its stages or its template's summary,
    // the product and the files, or why nothing is listed.
    QString DescriptionHtml() const
    {
        const Listed* entry = CurrentListed();
        if (!entry) {
            const std::wstring query = window ? W(window->m_search->text()) : std::wstring();
            if (!QueryWords(query).empty())
                return QStringLiteral("<p>没有与“") + Escaped(query) +
                       QStringLiteral("”相符的条目。</p><p>可以输入名称、阶段、专业的一部分，或它们的拼音、拼音首字母（如 bdz 找变电站）。</p>");
            return QStringLiteral("<p>请选择要新建的工程类型。</p>");
        }
        const auto& d = entry->descriptor;
        QString html = QStringLiteral("<p><b>") + Escaped(d->getTitle().empty() ? d->getId() : d->getTitle()) +
                       QStringLiteral("</b></p>");
        if (entry->group == UserGroup) {
            html += QStringLiteral("<p>用户工程模板：") + Escaped(d->getSubtitle()) + QStringLiteral("</p>");
            html += QStringLiteral("<p>新建的工程是这个模板的副本，工程名称与创建日期是新工程的；“完成(F)”即新建，没有向导页。</p>");
            html += QStringLiteral("<p>文件：") + Escaped(tessel::path::ToDisplay(d->getId())) + QStringLiteral("</p>");
            html += QStringLiteral("<p>右键菜单或“用户模板(U)”可重命名、删除它，或打开它所在的文件夹。</p>");
            return html;
        }
        if (const std::wstring details = EntryDetails(*d); !details.empty())
            html += QStringLiteral("<p>") + Escaped(details) + QStringLiteral("</p>");
        if (!d->getSubtitle().empty())
            html += QStringLiteral("<p>可新建：") + Escaped(d->getSubtitle()) + QStringLiteral("</p>");
        std::wstring product;
        if (const std::wstring profession = EntryProfession(*d); !profession.empty())
            product = L"产品：" + profession;
        if (const std::wstring extension = TrimExtension(d->getExtension()); !extension.empty())
            product += (product.empty() ? L"" : L"　") + (L"工程文件：*." + extension);
        if (!product.empty())
            html += QStringLiteral("<p>") + Escaped(product) + QStringLiteral("</p>");
        return html;
    }

    void ShowDescription()
    {
        if (!window)
            return;
        window->m_description->setHtml(DescriptionHtml());
        window->m_ok->setEnabled(!Selected().empty());
        window->m_ok->setText(Q(OkText()));
    }

    // The entries under their headings: 最近使用 first (the recent ones still listed), then
    // each group in GroupRank order, each in registry order. The entry chosen before stays
    // chosen, else the one the host remembered, else the registry's default, else the first.
    void List()
    {
        if (options.reload)
            options.reload();
        NewProjectWindow* w = Window();
        if (!w)
            return;
        const std::wstring before = Selected();
        listed.clear();
        for (const auto& entry : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards())
            if (entry)
                listed.push_back({entry, EntryGroup(*entry), SearchedFields(*entry)});

        std::map<std::pair<int, std::wstring>, std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < listed.size(); ++i)
            groups[{GroupRank(listed[i].group), listed[i].group}].push_back(i);
        std::vector<std::size_t> recent;
        for (const std::wstring& id : options.recent)
            for (std::size_t i = 0; i < listed.size() && recent.size() < RecentShown; ++i)
                if (SameEntryId(listed[i].descriptor->getId(), id) &&
                    std::find(recent.begin(), recent.end(), i) == recent.end()) {
                    recent.push_back(i);
                    break;
                }

        QSignalBlocker quiet(w->m_entries);
        w->m_entries->clear();
        QTreeWidgetItem* chosen = nullptr;
        QTreeWidgetItem* remembered = nullptr;
        QTreeWidgetItem* fallback = nullptr;
        QTreeWidgetItem* first = nullptr;
        auto addGroup = [&](const std::wstring& heading, const std::vector<std::size_t>& members, bool isRecent) {
            if (members.empty())
                return;
            auto* top = new QTreeWidgetItem(w->m_entries, QStringList{Q(heading)});
            // A heading is never a choice: the keyboard and the mouse pass over it.
            top->setFlags(Qt::NoItemFlags);
            top->setData(0, HeadingRole, true);
            top->setData(0, Qt::UserRole, isRecent);
            top->setIcon(0, isRecent ? QIcon() : GroupIcon(heading, listed[members.front()].descriptor));
            for (std::size_t index : members) {
                const Listed& entry = listed[index];
                const auto& d = entry.descriptor;
                auto* item = new QTreeWidgetItem(w->m_entries, QStringList{Q(entry.fields[0].text)});
                item->setData(0, IdRole, Q(d->getId()));
                item->setData(0, EntryRole, static_cast<int>(index));
                item->setData(0, HtmlRole, Escaped(entry.fields[0].text));
                item->setIcon(0, GroupIcon(entry.group, d));
                item->setToolTip(0, Q(d->getSubtitle().empty() ? d->getTitle() : d->getTitle() + L"：" + d->getSubtitle()));
                if (!chosen && !before.empty() && d->getId() == before)
                    chosen = item;
                if (!remembered && !options.entry.empty() && SameEntryId(d->getId(), options.entry))
                    remembered = item;
                if (!fallback && d->GetDefault())
                    fallback = item;
                if (!first)
                    first = item;
            }
        };
        addGroup(RecentHeading, recent, true);
        for (const auto& [key, members] : groups)
            addGroup(key.second, members, false);
        QTreeWidgetItem* current = chosen ? chosen : remembered ? remembered : fallback ? fallback : first;
        if (current)
            w->m_entries->setCurrentItem(current);
        ApplyFilter(false);
        if (QTreeWidgetItem* item = Current())
            w->m_entries->scrollToItem(item);
        ShowDescription();
        ProposeName();
    }

    // Shows the entries the search field finds, their matches marked, the first of them
    // chosen; 最近使用 only while nothing is searched (its entries are under their groups).
    void ApplyFilter(bool chooseFirst = true)
    {
        NewProjectWindow* w = window;
        if (!w)
            return;
        const std::wstring query = W(w->m_search->text());
        const bool searching = !QueryWords(query).empty();
        QTreeWidgetItem* firstShown = nullptr;
        QTreeWidget* tree = w->m_entries;
        for (const Group& group : Groups(*tree)) {
            QTreeWidgetItem* heading = group.heading;
            const bool isRecent = heading->data(0, Qt::UserRole).toBool();
            int shown = 0;
            for (QTreeWidgetItem* item : group.items) {
                const Listed& entry = listed[static_cast<std::size_t>(item->data(0, EntryRole).toInt())];
                std::vector<WordMatch> matches;
                const bool show = searching ? !isRecent && MatchEntry(entry.fields, query, &matches) : true;
                item->setHidden(!show);
                item->setData(0, HtmlRole, EntryHtml(entry.fields, matches));
                if (show) {
                    ++shown;
                    if (!firstShown)
                        firstShown = item;
                }
            }
            heading->setHidden(shown == 0);
        }
        QTreeWidgetItem* current = tree->currentItem();
        if ((searching && chooseFirst) || !current || current->isHidden())
            tree->setCurrentItem(firstShown);
        if (!firstShown)
            tree->setCurrentItem(nullptr);
        ShowDescription();
        ProposeName();
    }

    // A heading is never current (the keyboard passes over it, being disabled): should
    // one become current all the same, the entry below it is, else the one above.
    void SkipHeading(QTreeWidgetItem* current)
    {
        if (!window || !current || current->data(0, IdRole).isValid())
            return;
        QTreeWidget* tree = window->m_entries;
        QTreeWidgetItem* next = tree->itemBelow(current);
        while (next && !next->data(0, IdRole).isValid())
            next = tree->itemBelow(next);
        if (!next)
            for (next = tree->itemAbove(current); next && !next->data(0, IdRole).isValid();)
                next = tree->itemAbove(next);
        QTimer::singleShot(0, tree, [tree, next] {
            if (next)
                tree->setCurrentItem(next);
        });
    }

    void Browse()
    {
        NewProjectWindow* w = window;
        if (!w)
            return;
        QFileDialog dialog(w, QStringLiteral("选择工程所在的文件夹"));
        PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (IsFolder(w->m_folder->text().toStdString()))
            dialog.setDirectory(w->m_folder->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            w->m_folder->setText(dialog.selectedFiles().front());
    }

    int Ask(const std::wstring& question, int defaultAnswer)
    {
        return gui::ShowMessageBox(window, gui::MessageIcon::Question, L"新建工程", question,
                                   {{L"是(&Y)", rcp::widgets::YES}, {L"否(&N)", rcp::widgets::NO}}, rcp::widgets::NO,
                                   defaultAnswer);
    }

    // Asks whether to make the missing folder, and makes it; false when the user said no
    // or it could not be made (said why).
    bool MakeWhenAsked(const std::string& folder)
    {
        const std::wstring question = L"工程所在的文件夹不存在：" + tessel::text::FromUtf8(folder) + L"\n要创建它吗？";
        const int answer = IsNonInteractive() ? rcp::widgets::NO : Ask(question, rcp::widgets::YES);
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

    void Refuse(const std::wstring& text, const std::wstring& title = L"新建工程")
    {
        gui::ShowMessageBox(window, gui::MessageIcon::Warning, title, text, {{L"确定", rcp::widgets::OK}}, rcp::widgets::OK);
    }

    // After the template folder changed: the entries again, the template of that file chosen.
    void ListChoosing(const std::string& templateFile)
    {
        if (window)
            window->m_search->clear();
        List();
        if (!window || templateFile.empty())
            return;
        QTreeWidget* tree = window->m_entries;
        for (const Group& group : Groups(*tree))
            for (QTreeWidgetItem* item : group.items) {
                if (!item->isHidden() && tessel::path::ToPosix(W(item->data(0, IdRole).toString())) == templateFile) {
                    tree->setCurrentItem(item);
                    tree->scrollToItem(item);
                    return;
                }
            }
    }

    bool OpenFolder(const std::string& folder)
    {
        if (options.templates.openFolder)
            return options.templates.openFolder(folder);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    }

    std::wstring AskName(const QString& title, const QString& prompt, const std::wstring& start, bool& given)
    {
        QInputDialog input(window);
        input.setWindowTitle(title);
        input.setLabelText(prompt);
        input.setTextValue(Q(start));
        input.setOkButtonText(QStringLiteral("确定"));
        input.setCancelButtonText(QStringLiteral("取消"));
        input.resize(gui::DluToPixelsX(240), input.sizeHint().height());
        given = input.exec() == QDialog::Accepted;
        return W(input.textValue().trimmed());
    }

    // The template outcome said to the user; Exists asks whether to replace, and asks again.
    template <class Act>
    bool Run(Act act, const std::wstring& title)
    {
        std::string path;
        std::wstring error;
        TemplateOutcome outcome = act(false, path, error);
        if (outcome == TemplateOutcome::Exists) {
            const std::wstring question = L"已有同名的用户工程模板：" + tessel::text::FromUtf8(path) + L"\n要替换它吗？";
            if (gui::ShowMessageBox(window, gui::MessageIcon::Question, title, question,
                                    {{L"是(&Y)", rcp::widgets::YES}, {L"否(&N)", rcp::widgets::NO}}, rcp::widgets::NO,
                                    rcp::widgets::NO) != rcp::widgets::YES)
                return false;
            outcome = act(true, path, error);
        }
        if (outcome != TemplateOutcome::Done) {
            Refuse(error, title);
            return false;
        }
        ListChoosing(path);
        return true;
    }

    void SaveAsTemplate()
    {
        if (!window || !options.templates.save)
            return;
        QFileDialog dialog(window, QStringLiteral("选择要存为用户工程模板的工程"));
        PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("工程文件 (*.xmd)"), QStringLiteral("所有文件 (*)")});
        const QString folder = window->m_folder->text();
        if (IsFolder(folder.toStdString()))
            dialog.setDirectory(folder);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const std::string project = dialog.selectedFiles().front().toStdString();
        bool given = false;
        const std::wstring name = AskName(QStringLiteral("存为用户工程模板"), QStringLiteral("模板名称(&N)："),
                                          W(QFileInfo(QString::fromStdString(project)).completeBaseName()), given);
        if (!given)
            return;
        Run([&](bool replace, std::string& saved, std::wstring& error) {
                return options.templates.save(project, name, replace, saved, error);
            },
            L"存为用户工程模板");
    }

    void RenameTemplate()
    {
        const std::string file = SelectedTemplateFile();
        const auto d = SelectedDescriptor();
        if (file.empty() || !d || !options.templates.rename)
            return;
        bool given = false;
        const std::wstring name =
            AskName(QStringLiteral("重命名用户工程模板"), QStringLiteral("新的名称(&N)："), d->getTitle(), given);
        if (!given || name == d->getTitle())
            return;
        Run([&](bool replace, std::string& renamed, std::wstring& error) {
                return options.templates.rename(file, name, replace, renamed, error);
            },
            L"重命名用户工程模板");
    }

    void RemoveTemplate()
    {
        const std::string file = SelectedTemplateFile();
        const auto d = SelectedDescriptor();
        if (file.empty() || !d || !options.templates.remove)
            return;
        const std::wstring question = L"要删除用户工程模板“" + d->getTitle() + L"”吗？\n文件：" +
                                      tessel::text::FromUtf8(file) + L"\n删除后不能恢复；由它新建的工程不受影响。";
        if (gui::ShowMessageBox(window, gui::MessageIcon::Question, L"删除用户工程模板", question,
                                {{L"删除(&D)", rcp::widgets::YES}, {L"取消", rcp::widgets::NO}}, rcp::widgets::NO,
                                rcp::widgets::NO) != rcp::widgets::YES)
            return;
        std::wstring error;
        if (!options.templates.remove(file, error)) {
            Refuse(error, L"删除用户工程模板");
            return;
        }
        ListChoosing({});
    }

    void OpenTemplateFolder()
    {
        const std::string file = SelectedTemplateFile();
        const std::string folder = file.empty() ? std::string() : file.substr(0, file.rfind('/'));
        if (!folder.empty() && !OpenFolder(folder))
            Refuse(L"无法打开文件夹：" + tessel::text::FromUtf8(folder) + L"（没有可用的文件管理器）", L"用户工程模板");
    }

    // The user-template actions: making one from a project, and for a chosen template
    // renaming, removing and opening its folder.
    void FillTemplateMenu(QMenu& menu)
    {
        const bool chosen = !SelectedTemplateFile().empty();
        QAction* save = menu.addAction(QStringLiteral("由已有工程新建用户模板(&S)..."), [this] { SaveAsTemplate(); });
        save->setEnabled(static_cast<bool>(options.templates.save));
        menu.addSeparator();
        QAction* rename = menu.addAction(QStringLiteral("重命名(&R)..."), [this] { RenameTemplate(); });
        rename->setEnabled(chosen && options.templates.rename);
        QAction* remove = menu.addAction(QStringLiteral("删除(&D)"), [this] { RemoveTemplate(); });
        remove->setEnabled(chosen && options.templates.remove);
        QAction* open = menu.addAction(QStringLiteral("打开所在文件夹(&O)"), [this] { OpenTemplateFolder(); });
        open->setEnabled(chosen);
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
        // The question's default is No: Enter, Enter never replaces a project.
        bool replaceAsked = false;
        if (Exists(target)) {
            const std::wstring question = L"工程文件已存在：" + tessel::text::FromUtf8(target) + L"\n要替换它吗？";
            const int answer = IsNonInteractive() ? rcp::widgets::NO : Ask(question, rcp::widgets::NO);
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

bool NewProjectWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_owner)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // "/" in the list goes to the search, as in a browser or a pager.
    if (watched == m_entries && key->text() == QStringLiteral("/") && key->modifiers() == Qt::NoModifier) {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
        return true;
    }
    // Escape in the search field clears what was typed first; on an empty field it
    // cancels the dialog, as anywhere else.
    if (watched == m_search && key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
        m_search->clear();
        return true;
    }
    // The arrow keys in the search field move through the entries it found.
    if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                                key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
        m_entries->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(m_entries, &copy);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

NewProjectWindow::NewProjectWindow(NewProjectDialog::Impl& impl, QWidget* parent) : QDialog(parent), m_owner(&impl)
{
    setObjectName(QStringLiteral("newproject.dialog"));
    setWindowTitle(QStringLiteral("新建工程"));
    setFont(gui::DialogFont());
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout();
    auto* searchLabel = new QLabel(QStringLiteral("搜索(&S)："), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("newproject.search"));
    m_search->setPlaceholderText(QStringLiteral("名称、阶段或专业，也可用拼音或首字母（如 bdz、kzj）"));
    gui::AddClearButton(*m_search);
    searchLabel->setBuddy(m_search);
    m_templates = new QToolButton(this);
    m_templates->setObjectName(QStringLiteral("newproject.templates"));
    m_templates->setText(QStringLiteral("用户模板(&U)"));
    m_templates->setPopupMode(QToolButton::InstantPopup);
    m_templates->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* templateMenu = new QMenu(m_templates);
    m_templates->setMenu(templateMenu);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_templates);
    layout->addLayout(searchRow);

    auto* listLabel = new QLabel(QStringLiteral("工程类型(&T)："), this);
    layout->addWidget(listLabel);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    m_entries = new QTreeWidget(split);
    m_entries->setObjectName(QStringLiteral("newproject.entries"));
    m_entries->setColumnCount(1);
    m_entries->setHeaderHidden(true);
    m_entries->setRootIsDecorated(false);
    m_entries->setItemsExpandable(false);
    m_entries->setIndentation(0);
    m_entries->setUniformRowHeights(true);
    m_entries->setIconSize(QSize(16, 16));
    m_entries->setItemDelegate(new EntryDelegate(m_entries));
    m_entries->setContextMenuPolicy(Qt::CustomContextMenu);
    m_entries->setMinimumWidth(gui::DluToPixelsX(170));
    m_entries->setMinimumHeight(gui::DluToPixelsY(130));
    listLabel->setBuddy(m_entries);

    m_description = new QTextBrowser(split);
    m_description->setObjectName(QStringLiteral("newproject.description"));
    m_description->setOpenLinks(false);
    m_description->setFocusPolicy(Qt::NoFocus);
    m_description->setMinimumWidth(gui::DluToPixelsX(120));
    split->addWidget(m_entries);
    split->addWidget(m_description);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto* form = new QFormLayout();
    // Labels right-aligned, as on the wizard's pages.
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("newproject.name"));
    // N is the mnemonic of "下一步(&N) >".
    form->addRow(QStringLiteral("工程名称(&M)："), m_name);

    auto* folderRow = new QHBoxLayout();
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("newproject.folder"));
    m_browse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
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

    resize(gui::DluToPixelsX(440), gui::DluToPixelsY(280));
    setTabOrder(m_search, m_templates);
    setTabOrder(m_templates, m_entries);

    m_entries->installEventFilter(this);
    m_search->installEventFilter(this);
    // Ctrl+F reaches the search from anywhere in the dialog.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });

    NewProjectDialog::Impl* owner = &impl;
    connect(m_search, &QLineEdit::textChanged, this, [owner] { owner->ApplyFilter(); });
    connect(m_entries, &QTreeWidget::currentItemChanged, this, [owner](QTreeWidgetItem* current) {
        owner->SkipHeading(current);
        owner->ShowDescription();
        owner->ProposeName();
    });
    connect(m_entries, &QTreeWidget::itemDoubleClicked, this, [owner](QTreeWidgetItem* item) {
        if (item && item->data(0, IdRole).isValid())
            owner->Ok();
    });
    connect(m_entries, &QTreeWidget::customContextMenuRequested, this, [this, owner](const QPoint& at) {
        if (QTreeWidgetItem* item = m_entries->itemAt(at); item && item->data(0, IdRole).isValid())
            m_entries->setCurrentItem(item);
        QMenu menu(this);
        owner->FillTemplateMenu(menu);
        menu.exec(m_entries->viewport()->mapToGlobal(at));
    });
    connect(templateMenu, &QMenu::aboutToShow, this, [templateMenu, owner] {
        templateMenu->clear();
        owner->FillTemplateMenu(*templateMenu);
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
    // The search field has the keyboard when the dialog opens.
    w->m_search->setFocus(Qt::OtherFocusReason);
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
    w->m_search->setFocus(Qt::OtherFocusReason);
    m_impl->WarnUnlisted();
}

std::vector<NewProjectDialog::Entry> NewProjectDialog::entries() const
{
    std::vector<Entry> list;
    if (!m_impl->window)
        return list;
    QTreeWidget* tree = m_impl->window->m_entries;
    for (const Group& group : Groups(*tree)) {
        QTreeWidgetItem* heading = group.heading;
        if (heading->isHidden())
            continue;
        for (QTreeWidgetItem* item : group.items) {
            if (item->isHidden())
                continue;
            const auto& d = m_impl->listed[static_cast<std::size_t>(item->data(0, EntryRole).toInt())].descriptor;
            list.push_back({W(heading->text(0)), W(item->data(0, IdRole).toString()), W(item->text(0)), d->getSubtitle()});
        }
    }
    return list;
}

std::vector<std::wstring> NewProjectDialog::headings() const
{
    std::vector<std::wstring> list;
    if (m_impl->window)
        for (const Group& group : Groups(*m_impl->window->m_entries))
            if (!group.heading->isHidden())
                list.push_back(W(group.heading->text(0)));
    return list;
}

bool NewProjectDialog::select(const std::wstring& id)
{
    if (!m_impl->window)
        return false;
    QTreeWidget* tree = m_impl->window->m_entries;
    for (const Group& group : Groups(*tree))
        for (QTreeWidgetItem* item : group.items) {
            if (!item->isHidden() && W(item->data(0, IdRole).toString()) == id) {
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

void NewProjectDialog::setFilter(const std::wstring& query)
{
    if (m_impl->window)
        m_impl->window->m_search->setText(Q(query));
}

std::wstring NewProjectDialog::filter() const
{
    return m_impl->window ? W(m_impl->window->m_search->text()) : std::wstring();
}

std::wstring NewProjectDialog::description() const
{
    return m_impl->window ? W(m_impl->window->m_description->toPlainText()) : std::wstring();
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

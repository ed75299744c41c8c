// What qxhost new writes and remembers: the created project's path, the message after
// Finish in a window, and the folder and entry the new-project dialog starts with.

#include "NewCommand.h"

#include "../Command.h"
#include "../UserText.h"
#include "CreatedAccount.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/NewProjectDialog.h"
#include "qxservices/UserTemplates.h"
#include "services/IUserConfigService.h"
#include "tessel/HostPath.h"
#include "tessel/Log.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

#include <sys/stat.h>

namespace qxhost::newcmd {

const std::wstring RememberedFolderKey = L"新建工程路径";
const std::wstring RememberedEntryKey = L"新建工程向导";

namespace {

const std::wstring RecentKey = L"最近新建向导";
constexpr int RecentKept = 5;

corvid::TemplateOutcome Outcome(qxservices::TemplateResult result)
{
    switch (result) {
    case qxservices::TemplateResult::Done: return corvid::TemplateOutcome::Done;
    case qxservices::TemplateResult::Exists: return corvid::TemplateOutcome::Exists;
    case qxservices::TemplateResult::Failed: break;
    }
    return corvid::TemplateOutcome::Failed;
}

} // namespace

std::vector<std::wstring> RecentEntries(IUserConfigService& store)
{
    std::vector<std::wstring> recent;
    for (int i = 1; i <= RecentKept; ++i)
        if (std::wstring id = store.GetValue(RecentKey + std::to_wstring(i)); !id.empty())
            recent.push_back(std::move(id));
    return recent;
}

void RememberRecentEntries(IUserConfigService& store, const std::vector<std::wstring>& recent)
{
    for (int i = 1; i <= RecentKept; ++i) {
        const std::wstring key = RecentKey + std::to_wstring(i);
        const std::wstring value = i <= static_cast<int>(recent.size()) ? recent[static_cast<std::size_t>(i - 1)] : L"";
        // An unused place is written only to clear what it held.
        if (!value.empty() || !store.GetValue(key).empty())
            store.SetValue(key, value);
    }
}

bool OpenFolder(const std::string& folder)
{
    tessel::commkit::CBLog::WriteLog(0, L"打开文件夹：" + W(folder));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

corvid::TemplateActions TemplateActions()
{
    corvid::TemplateActions actions;
    actions.save = [](const std::string& project, const std::wstring& name, bool replace, std::string& saved,
                      std::wstring& error) {
        return Outcome(qxservices::SaveUserTemplate(project, name, replace, saved, error));
    };
    actions.rename = [](const std::string& file, const std::wstring& name, bool replace, std::string& renamed,
                        std::wstring& error) {
        return Outcome(qxservices::RenameUserTemplate(file, name, replace, renamed, error));
    };
    actions.remove = [](const std::string& file, std::wstring& error) {
        return qxservices::RemoveUserTemplate(file, error);
    };
    actions.openFolder = [](const std::string& folder) { return OpenFolder(folder); };
    return actions;
}

IUserConfigService* HostStore()
{
    return dynamic_cast<IUserConfigService*>(
        corvid::BundleContext::Host().getService(L"service_userconfigservice").get());
}

KeepRememberedFolder::KeepRememberedFolder(IUserConfigService* store)
    : m_store(store), m_folder(store ? store->GetValue(RememberedFolderKey) : std::wstring())
{
}

KeepRememberedFolder::~KeepRememberedFolder()
{
    if (m_store)
        m_store->SetValue(RememberedFolderKey, m_folder);
}

std::string StartingFolder(const std::string& named, IUserConfigService* store)
{
    if (!named.empty())
        return Absolute(named);
    if (store) {
        std::string remembered = tessel::path::ToPosix(store->GetValue(RememberedFolderKey));
        while (remembered.size() > 1 && remembered.back() == '/')
            remembered.pop_back();
        struct stat st {};
        if (!remembered.empty() && remembered[0] == '/' && ::stat(remembered.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return remembered;
    }
    return std::string();
}

int PrintCreated(const std::string& path)
{
    std::cout << Printable(path) << "\n";
    std::cout.flush();
    if (!std::cout.good())
        return Fail(L"无法写出新建工程的路径（标准输出已关闭或已满）");
    return ExitOk;
}

void WarnOfCreated(const std::string& created)
{
    CreatedAccount account;
    if (AccountOfCreated(created, account, false) && !account.plateau.empty())
        Warn(account.plateau);
}

namespace {

// The message after Finish: where the project was saved and what it holds; 打开所在文件夹
// opens its folder in the desktop's file manager (the message stays), 显示详情... shows
// the summary qxhost inspect --summary prints, in a resizable area wide enough for the
// fee tables' columns.
void CreatedMessage(const std::string& created, const std::wstring& text, const std::string& summary, bool warning)
{
    QDialog box;
    box.setObjectName(QStringLiteral("newproject.created"));
    box.setWindowTitle(QStringLiteral("新建工程"));
    auto* layout = new QVBoxLayout(&box);
    auto* top = new QHBoxLayout();
    auto* icon = new QLabel(&box);
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()
                        ->standardIcon(warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation, nullptr, &box)
                        .pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* message = new QLabel(QString::fromStdWString(text), &box);
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(icon);
    top->addWidget(message, 1);
    layout->addLayout(top);

    auto* details = new QPlainTextEdit(&box);
    details->setObjectName(QStringLiteral("newproject.created.details"));
    details->setReadOnly(true);
    details->setLineWrapMode(QPlainTextEdit::NoWrap);
    details->setPlainText(QString::fromStdString(summary));
    // The summary's columns are counted in characters, a Chinese one as two: a fixed-pitch
    // face with Chinese glyphs of twice the width keeps them under each other.
    QFont fixed(QStringLiteral("WenQuanYi Micro Hei Mono"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSize(box.font().pointSize());
    details->setFont(fixed);
    details->hide();
    layout->addWidget(details, 1);

    auto* buttons = new QHBoxLayout();
    auto* open = new QPushButton(QStringLiteral("打开所在文件夹(&O)"), &box);
    open->setObjectName(QStringLiteral("newproject.created.open"));
    open->setAutoDefault(false);
    auto* more = new QPushButton(QStringLiteral("显示详情(&D)..."), &box);
    more->setObjectName(QStringLiteral("newproject.created.details.toggle"));
    more->setAutoDefault(false);
    more->setEnabled(!summary.empty());
    auto* ok = new QPushButton(QStringLiteral("确定"), &box);
    ok->setObjectName(QStringLiteral("newproject.created.ok"));
    ok->setDefault(true);
    buttons->addWidget(open);
    buttons->addWidget(more);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    const std::string folder = created.substr(0, created.rfind('/') == 0 ? 1 : created.rfind('/'));
    QObject::connect(open, &QPushButton::clicked, &box, [&box, folder] {
        if (!OpenFolder(folder))
            QMessageBox::warning(&box, QStringLiteral("新建工程"),
                                 QStringLiteral("无法打开文件夹：") + QString::fromStdString(folder) +
                                     QStringLiteral("（没有可用的文件管理器）"));
    });
    QObject::connect(more, &QPushButton::clicked, &box, [&box, details, more] {
        const bool show = details->isHidden();
        more->setText(show ? QStringLiteral("隐藏详情(&D)") : QStringLiteral("显示详情(&D)..."));
        const QFontMetrics metrics(details->font());
        // Wide enough for the fee tables' columns, and tall enough for a table, within
        // the screen; the message stays on the screen's middle as it grows.
        details->setMinimumHeight(show ? metrics.lineSpacing() * 16 : 0);
        details->setVisible(show);
        QSize wanted = show ? QSize(metrics.horizontalAdvance(QLatin1Char('0')) * 136, 0) : QSize();
        box.layout()->activate();
        wanted.setHeight(box.sizeHint().height());
        const QRect screen = box.screen() ? box.screen()->availableGeometry() : QRect(0, 0, 1280, 900);
        wanted = wanted.expandedTo(box.minimumSizeHint()).boundedTo(screen.size() * 9 / 10);
        box.resize(show ? wanted : box.minimumSizeHint());
        box.move(screen.center() - QPoint(box.width() / 2, box.height() / 2));
    });
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    box.setSizeGripEnabled(true);
    box.exec();
}

} // namespace

void ShowCreated(const std::string& created)
{
    CreatedAccount account;
    const bool summarized = AccountOfCreated(created, account);
    std::wstring text = L"工程已新建，保存在：\n" + W(created);
    for (std::size_t i = 0; i < account.attributes.size(); ++i)
        text += (i ? L"\n" : L"\n\n") + account.attributes[i].first + L"：" + account.attributes[i].second;
    if (!account.imported.empty())
        text += L"\n由工程量清单新建：" + account.imported;
    if (!account.plateau.empty())
        text += L"\n\n注意：" + account.plateau;
    // What the user is told, also in the log, line by line; printed when nobody answers.
    std::vector<std::wstring> lines;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find(L'\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    for (const std::wstring& line : lines)
        if (!line.empty())
            tessel::commkit::CBLog::WriteLog(0, L"新建工程的消息：" + line);
    if (corvid::IsNonInteractive()) {
        std::cerr << "新建工程: ";
        for (std::size_t i = 0; i < lines.size(); ++i)
            std::cerr << (i ? "\n" : "") << Printable(tessel::text::ToUtf8(lines[i]));
        std::cerr << "\n";
        return;
    }
    CreatedMessage(created, text, summarized ? account.summary : std::string(), !account.plateau.empty());
}

} // namespace qxhost::newcmd

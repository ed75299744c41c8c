// What qxhost new writes and remembers: the created project's path, the message after
// Finish in a window, and the folder and entry the new-project dialog starts with.

#include "NewCommand.h"

#include "../Command.h"
#include "../UserText.h"
#include "CreatedAccount.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "services/IUserConfigService.h"
#include "tessel/HostPath.h"
#include "tessel/Log.h"

#include <QMessageBox>

#include <algorithm>
#include <iostream>

#include <sys/stat.h>

namespace qxhost::newcmd {

const std::wstring RememberedFolderKey = L"新建工程路径";
const std::wstring RememberedEntryKey = L"新建工程向导";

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
    QMessageBox box(account.plateau.empty() ? QMessageBox::Information : QMessageBox::Warning,
                    QStringLiteral("新建工程"), QString::fromStdWString(text), QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("newproject.created"));
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (summarized)
        box.setDetailedText(QString::fromStdString(account.summary));
    box.exec();
}

} // namespace qxhost::newcmd

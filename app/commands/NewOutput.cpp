// What qxhost new writes and remembers: the created project's path, the message after
// Finish in a window, and the folder and entry the new-project dialog starts with.

#include "NewCommand.h"

#include "../Command.h"
#include "../UserText.h"
#include "ProjectView.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "services/IUserConfigService.h"
#include "tessel/HostPath.h"

#include <QMessageBox>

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

void ShowCreated(const std::string& created)
{
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string summary;
    const bool summarized = inspect::SummarizeProject(created, attributes, summary);
    std::wstring text = L"工程已新建，保存在：\n" + W(created);
    for (std::size_t i = 0; i < attributes.size(); ++i)
        text += (i ? L"\n" : L"\n\n") + W(attributes[i].first) + L"：" + W(attributes[i].second);
    if (corvid::IsNonInteractive()) {
        std::cerr << "新建工程: 工程已新建，保存在：" << Printable(created) << "\n";
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("新建工程"), QString::fromStdWString(text),
                    QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("newproject.created"));
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (summarized)
        box.setDetailedText(QString::fromStdString(summary));
    box.exec();
}

} // namespace qxhost::newcmd

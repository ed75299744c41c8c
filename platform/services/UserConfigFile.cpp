#include "qxservices/UserConfigFile.h"

#include "sof/framework/Logger.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Xml.h"

#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace qxservices {

namespace {

using tessel::access::CXmlElement;

void ReadPairs(const CXmlElement& root, const std::wstring& name, std::vector<std::pair<std::wstring, std::wstring>>& out)
{
    for (const CXmlElement& element : root.GetChildElements(name))
        out.emplace_back(element.GetAttribute(L"key"), element.GetAttribute(L"value"));
}

void WritePairs(CXmlElement& root, const std::wstring& name, const std::vector<std::pair<std::wstring, std::wstring>>& pairs)
{
    for (const auto& [key, value] : pairs) {
        CXmlElement element = root.AppendChild(name);
        element.SetAttribute(L"key", key);
        element.SetAttribute(L"value", value);
    }
}

sof::framework::Logger* Log()
{
    return sof::framework::LoggerFactory::getLogger(L"UserConfig");
}

// "userconfig.xml" -> "userconfig.<suffix>.xml" beside it.
std::wstring Beside(const std::wstring& hostPath, const std::wstring& suffix)
{
    using tessel::commkit::CFileToolkit;
    return CFileToolkit::GetFileDirectory(hostPath) + CFileToolkit::GetFileBaseName(hostPath) + L"." + suffix +
           CFileToolkit::GetFileExtendName(hostPath);
}

// A copy of a file that cannot be read, under a name of its own, so that nothing the
// user had in it is lost whatever happens to the original.
void KeepUnreadable(const std::wstring& hostPath)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::wstring copy = Beside(hostPath, L"unreadable-" + std::wstring(stamp, stamp + std::strlen(stamp)));
    if (tessel::commkit::CFileToolkit::CopyFile(hostPath, copy, false))
        Log()->log(1, L"用户配置 %1 无法读取，已备份为 %2，原文件保持不变", hostPath, copy);
    else
        Log()->log(1, L"用户配置 %1 无法读取，也无法备份为 %2，原文件保持不变", hostPath, copy);
}

} // namespace

bool ReadUserConfig(const std::string& posixPath, UserConfigData& data, std::wstring& error)
{
    data = UserConfigData();
    struct stat st {};
    if (::stat(posixPath.c_str(), &st) != 0)
        return true;
    tessel::access::CXmlDocument document;
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    if (!document.LoadFile(hostPath)) {
        error = L"用户配置 " + hostPath + L" 无法读取：" + document.GetLastError();
        KeepUnreadable(hostPath);
        return false;
    }
    CXmlElement root = document.GetElementRoot();
    if (root.GetElementName() != L"UserConfig") {
        error = L"用户配置 " + hostPath + L" 的文档元素不是 <UserConfig>";
        KeepUnreadable(hostPath);
        return false;
    }
    ReadPairs(root, L"Entry", data.entries);
    ReadPairs(root, L"Store", data.store);
    return true;
}

bool WriteUserConfig(const std::string& posixPath, const UserConfigData& data, std::wstring& error)
{
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    tessel::commkit::CFileToolkit::CreateDirectory(tessel::commkit::CFileToolkit::GetFileDirectory(hostPath));
    tessel::access::CXmlDocument document;
    CXmlElement root = document.CreateRoot(L"UserConfig");
    WritePairs(root, L"Entry", data.entries);
    WritePairs(root, L"Store", data.store);
    // The last configuration that was written stays as "userconfig.bak.xml".
    if (tessel::commkit::CFileToolkit::FileExist(hostPath) &&
        !tessel::commkit::CFileToolkit::CopyFile(hostPath, Beside(hostPath, L"bak"), true))
        Log()->log(2, L"用户配置 %1 无法备份为 %2", hostPath, Beside(hostPath, L"bak"));
    if (!document.SaveFile(hostPath)) {
        error = L"用户配置 " + hostPath + L" 无法写入：" + document.GetLastError();
        Log()->log(1, L"用户配置 %1 无法写入，本次的更改没有保存，原文件保持不变（%2）", hostPath, document.GetLastError());
        return false;
    }
    return true;
}

} // namespace qxservices

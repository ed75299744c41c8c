#include "qxservices/UserConfigFile.h"

#include "sof/framework/Logger.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

const std::wstring* ValueOf(const Pairs& pairs, const std::wstring& key)
{
    for (const auto& [k, v] : pairs)
        if (k == key)
            return &v;
    return nullptr;
}

// Puts into merged every pair of current whose value base did not have.
void MergeChanges(const Pairs& base, const Pairs& current, Pairs& merged)
{
    for (const auto& change : current) {
        const std::wstring& key = change.first;
        const std::wstring& value = change.second;
        const std::wstring* was = ValueOf(base, key);
        if (was && *was == value)
            continue;
        auto it = std::find_if(merged.begin(), merged.end(), [&key](const auto& pair) { return pair.first == key; });
        if (it != merged.end())
            it->second = value;
        else
            merged.emplace_back(key, value);
    }
}

// An exclusive flock on the folder: the writers of one user's configuration take turns.
class FolderLock {
public:
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // False with the reason when the folder cannot be opened, or another holds it longer
    // than the wait.
    bool Take(const std::string& folder, int waitMilliseconds, std::wstring& reason)
    {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            reason = L"cannot open the folder " + tessel::text::FromUtf8(folder) + L": " +
                     tessel::text::FromUtf8(std::strerror(errno));
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR) // a file system without flock: write unlocked
                return true;
            if (std::chrono::steady_clock::now() >= until) {
                reason = L"another process kept the configuration folder locked for more than " +
                         std::to_wstring(waitMilliseconds / 1000) + L" s";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    int m_fd = -1;
};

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

bool SaveUserConfigChanges(const std::string& posixPath, const UserConfigData& base, const UserConfigData& current,
                           UserConfigData& written, std::wstring& error, int waitMilliseconds)
{
    if (current == base) {
        written = base;
        return true;
    }
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    const std::wstring hostFolder = tessel::commkit::CFileToolkit::GetFileDirectory(hostPath);
    tessel::commkit::CFileToolkit::CreateDirectory(hostFolder);
    FolderLock lock;
    if (!lock.Take(tessel::path::ToPosix(hostFolder), waitMilliseconds, error)) {
        error = L"cannot write the user configuration " + hostPath + L": " + error;
        Log()->log(1, L"用户配置 %1 无法写入，本次的更改没有保存，原文件保持不变（%2）", hostPath, error);
        return false;
    }
    UserConfigData now;
    if (!ReadUserConfig(posixPath, now, error))
        return false;
    MergeChanges(base.entries, current.entries, now.entries);
    MergeChanges(base.store, current.store, now.store);
    if (!WriteUserConfig(posixPath, now, error))
        return false;
    written = std::move(now);
    return true;
}

} // namespace qxservices

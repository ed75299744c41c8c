#include "qxservices/UserConfigFile.h"

#include "sof/framework/Logger.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/PrivateFolder.h"
#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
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

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Keys whose values are paths (the remembered folders of the new-project dialog and of
// the imports, "…路径") or may be one (the entries used, a user template's id).
bool HoldsPath(const std::wstring& key)
{
    return EndsWith(key, L"路径") || key == L"新建工程向导" || key.rfind(L"最近新建向导", 0) == 0;
}

// The file holds a path as the system writes it, so that a person reading the file sees
// the folders as they are; the services hold it in the host form. Only the separators
// change (no folder mapping), so that a value read back is the value written. A value
// without a native form stays in the host form, and a host-form value of an earlier
// version is read as it is.
std::wstring ForFile(const std::wstring& key, const std::wstring& value)
{
    if (!HoldsPath(key) || value.empty() || value.front() != L'\\' || !tessel::path::IsRepresentable(value) ||
        value.find(L'/') != std::wstring::npos)
        return value;
    std::wstring native = value;
    std::replace(native.begin(), native.end(), L'\\', L'/');
    return native;
}

std::wstring FromFile(const std::wstring& key, const std::wstring& value)
{
    // A value with a '\' is none this writer made native: it stays as it is, so that what
    // is read is written back the same.
    if (!HoldsPath(key) || value.empty() || value.front() != L'/' || value.find(L'\\') != std::wstring::npos)
        return value;
    return tessel::path::FromPosix(tessel::text::ToUtf8(value));
}

void ReadPairs(const CXmlElement& root, const std::wstring& name, std::vector<std::pair<std::wstring, std::wstring>>& out)
{
    for (const CXmlElement& element : root.GetChildElements(name)) {
        const std::wstring key = element.GetAttribute(L"key");
        out.emplace_back(key, FromFile(key, element.GetAttribute(L"value")));
    }
}

void WritePairs(CXmlElement& root, const std::wstring& name, const std::vector<std::pair<std::wstring, std::wstring>>& pairs)
{
    for (const auto& [key, value] : pairs) {
        CXmlElement element = root.AppendChild(name);
        element.SetAttribute(L"key", key);
        element.SetAttribute(L"value", ForFile(key, value));
    }
}

sof::framework::Logger* Log()
{
    return sof::framework::LoggerFactory::getLogger(L"UserConfig");
}

// The loader's reason ("<path>: <reason>") without the path, in Chinese.
std::wstring WithoutPath(const std::wstring& reason, const std::wstring& hostPath)
{
    const std::wstring named = hostPath + L": ";
    return tessel::text::ReasonForUser(reason.compare(0, named.size(), named) == 0 ? reason.substr(named.size()) : reason);
}

// "userconfig.xml" -> "userconfig.<suffix>.xml" beside it.
std::wstring Beside(const std::wstring& hostPath, const std::wstring& suffix)
{
    using tessel::commkit::CFileToolkit;
    return CFileToolkit::GetFileDirectory(hostPath) + CFileToolkit::GetFileBaseName(hostPath) + L"." + suffix +
           CFileToolkit::GetFileExtendName(hostPath);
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
            reason = L"无法打开文件夹 " + tessel::text::FromUtf8(folder) + L"：" + tessel::text::ErrnoReason(errno);
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR) // a file system without flock: write unlocked
                return true;
            if (std::chrono::steady_clock::now() >= until) {
                reason = L"另一程序锁住配置文件夹超过 " + std::to_wstring(waitMilliseconds / 1000) + L" 秒";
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
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    if (!S_ISREG(st.st_mode)) {
        error = L"用户配置 " + hostPath + L" 不是普通文件（这是" +
                tessel::file::KindText(tessel::file::KindOfMode(st.st_mode)) + L"）";
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxUserConfigBytes) {
        error = L"用户配置 " + hostPath + L" 无法读取：文件太大（" + std::to_wstring(st.st_size) + L" 字节，用户配置最多 " +
                std::to_wstring(kMaxUserConfigBytes) + L" 字节）";
        return false;
    }
    tessel::access::CXmlDocument document;
    if (!document.LoadFile(hostPath)) {
        error = L"用户配置 " + hostPath + L" 无法读取：" + WithoutPath(document.GetLastError(), hostPath);
        return false;
    }
    CXmlElement root = document.GetElementRoot();
    if (root.GetElementName() != L"UserConfig") {
        error = L"用户配置 " + hostPath + L" 无法读取：文档元素不是 UserConfig";
        return false;
    }
    ReadPairs(root, L"Entry", data.entries);
    ReadPairs(root, L"Store", data.store);
    return true;
}

namespace {

const std::wstring Defaults = L"本次按默认设置运行";

// The file a configuration's name stands for: itself, or the file a symbolic link names
// (also one that is not there yet, in a folder that is). "" when the link leads nowhere
// usable (a loop, a missing folder).
std::string Resolved(const std::string& path)
{
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real))
        return real;
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= text.size())
        return {};
    text.resize(static_cast<std::size_t>(n));
    if (text[0] != '/')
        text = path.substr(0, path.rfind('/') + 1) + text;
    const std::size_t slash = text.rfind('/');
    const std::string name = text.substr(slash + 1);
    struct stat st {};
    if (name.empty() || name == "." || name == ".." || !::realpath(text.substr(0, std::max<std::size_t>(slash, 1)).c_str(), real) ||
        ::lstat(text.c_str(), &st) == 0)
        return {};
    return std::string(real) + "/" + name;
}

// "userconfig.damaged.xml" beside the file.
std::string AsideName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".damaged";
    return path.substr(0, dot) + ".damaged" + path.substr(dot);
}

} // namespace

UserConfigStart OpenUserConfig(const std::string& posixPath, UserConfigData& data)
{
    data = UserConfigData();
    UserConfigStart start;
    start.writePath = posixPath;
    const std::wstring named = L"用户配置 " + tessel::text::FromUtf8(posixPath);
    const std::string folder = posixPath.substr(0, posixPath.rfind('/'));
    const auto unusable = [&](std::wstring why) {
        start.state = UserConfigStart::State::Unusable;
        start.writable = false;
        start.message = std::move(why) + L"；" + Defaults + L"，本次的选择不会保存";
        Log()->log(1, L"%1", start.message);
        return start;
    };
    // Nobody else may put a file in the configuration's place.
    const tessel::file::FolderState state = tessel::file::PreparePrivateFolder(folder, L"配置文件夹", false);
    if (state.check == tessel::file::FolderState::Check::Refused ||
        state.check == tessel::file::FolderState::Check::Unavailable)
        return unusable(state.message);
    const std::wstring folderNote = state.check == tessel::file::FolderState::Check::MadePrivate ? state.message : L"";

    struct stat st {};
    if (::lstat(posixPath.c_str(), &st) != 0) {
        start.message = folderNote;
        return start; // Missing
    }
    if (S_ISLNK(st.st_mode)) {
        start.writePath = Resolved(posixPath);
        if (start.writePath.empty())
            return unusable(named + L" 是符号链接，指向的文件夹不存在或链接成环");
        if (::lstat(start.writePath.c_str(), &st) != 0) {
            start.message = folderNote;
            return start; // Missing: the first write makes the file the link names
        }
    }
    if (!S_ISREG(st.st_mode))
        return unusable(named + L" 不是普通文件（这是" + tessel::file::KindText(tessel::file::KindOfMode(st.st_mode)) + L"）");

    std::wstring error;
    if (!ReadUserConfig(start.writePath, data, error)) {
        // Set aside under the writers' lock, unless another process repaired it meanwhile.
        FolderLock lock;
        std::wstring lockError;
        const std::string writeFolder = start.writePath.substr(0, start.writePath.rfind('/'));
        if (lock.Take(writeFolder, 10000, lockError) && ReadUserConfig(start.writePath, data, error)) {
            start.state = UserConfigStart::State::Read;
        } else {
            data = UserConfigData();
            const std::string aside = AsideName(start.writePath);
            start.state = UserConfigStart::State::SetAside;
            if (::rename(start.writePath.c_str(), aside.c_str()) == 0) {
                start.message = error + L"，已改名为 " + tessel::text::FromUtf8(aside) + L" 留存；" + Defaults +
                                L"，之后的选择保存在新的用户配置中";
                Log()->log(1, L"%1", start.message);
            } else {
                start.writable = false;
                start.message = error + L"，也无法改名留存（" + tessel::text::ErrnoReason(errno) + L"）；" + Defaults +
                                L"，本次的选择不会保存，原文件保持不变";
                Log()->log(1, L"%1", start.message);
            }
            return start;
        }
    } else {
        start.state = UserConfigStart::State::Read;
    }
    // A read-only file or folder is the user's way of keeping the configuration as it is.
    const std::string writeFolder = start.writePath.substr(0, start.writePath.rfind('/'));
    if ((st.st_mode & S_IWUSR) == 0 || ::access(start.writePath.c_str(), W_OK) != 0 ||
        ::access(writeFolder.c_str(), W_OK | X_OK) != 0) {
        start.state = UserConfigStart::State::ReadOnly;
        start.writable = false;
        start.message = named + L" 是只读的（或所在的文件夹不能写入），本次的选择不会保存";
        return start;
    }
    start.message = folderNote;
    return start;
}

bool WriteUserConfig(const std::string& posixPath, const UserConfigData& data, std::wstring& error)
{
    const std::wstring hostPath = tessel::path::FromPosix(posixPath);
    (void)tessel::file::PreparePrivateFolder(posixPath.substr(0, posixPath.rfind('/')), L"配置文件夹");
    tessel::access::CXmlDocument document;
    CXmlElement root = document.CreateRoot(L"UserConfig");
    WritePairs(root, L"Entry", data.entries);
    WritePairs(root, L"Store", data.store);
    // The last configuration that was written stays as "userconfig.bak.xml".
    if (tessel::commkit::CFileToolkit::FileExist(hostPath) &&
        !tessel::commkit::CFileToolkit::CopyFile(hostPath, Beside(hostPath, L"bak"), true))
        Log()->log(2, L"用户配置 %1 无法备份为 %2", hostPath, Beside(hostPath, L"bak"));
    if (!document.SaveFile(hostPath)) {
        error = L"用户配置 " + hostPath + L" 无法写入：" + WithoutPath(document.GetLastError(), hostPath);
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
    const std::string folder = posixPath.substr(0, posixPath.rfind('/'));
    (void)tessel::file::PreparePrivateFolder(folder, L"配置文件夹");
    FolderLock lock;
    if (!lock.Take(folder, waitMilliseconds, error)) {
        error = L"无法写入用户配置 " + hostPath + L"：" + error;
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

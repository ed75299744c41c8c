#include "corvid/OldLayout.h"

#include "corvid/HostPaths.h"
#include "tessel/AtomicFile.h"
#include "tessel/LogSink.h"
#include "tessel/Utf8.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace corvid {

namespace {

namespace fs = std::filesystem;

const std::string NoteName = "旧版文件已移动.txt";

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    return !error || fs::is_directory(fs::path(folder));
}

// Moves one entry; a rename, or across file systems a copy that is removed again when
// it fails and replaces the original only when it is whole.
bool MoveEntry(const std::string& from, const std::string& to, std::wstring& reason)
{
    if (Exists(to)) {
        reason = L"新位置已有同名的文件";
        return false;
    }
    if (!MakeFolders(fs::path(to).parent_path().string())) {
        reason = L"无法创建新位置的文件夹";
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV) {
        reason = L"系统拒绝移动：" + tessel::text::FromUtf8(std::strerror(errno));
        return false;
    }
    std::error_code error;
    fs::copy(fs::path(from), fs::path(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        fs::remove_all(fs::path(to), error);
        reason = L"复制到另一个文件系统时失败";
        return false;
    }
    fs::remove_all(fs::path(from), error);
    return true;
}

struct OldFolder {
    const char* name;
    std::string target;
    const char* suffix; // added to each entry's name at the new place
};

} // namespace

MovedFiles MoveOldLayout()
{
    MovedFiles result;
    if (!HostPaths::User().empty())
        return result;
    const std::string old = HostPaths::DataFolder();
    const OldFolder folders[] = {
        {"config", HostPaths::ConfigFolder(), ""},
        // The old log keeps its lines apart from the new format's.
        {"log", HostPaths::LogFolder(), ".old"},
        {"temp", HostPaths::TempFolder(), ""},
        {"ShareData", HostPaths::ShareDataFolder(), ""},
        {"projects", HostPaths::ProjectFolder(), ""},
    };
    bool any = false;
    for (const OldFolder& folder : folders)
        any = any || Exists(old + "/" + folder.name);
    if (!any || Exists(old + "/" + NoteName))
        return result;

    for (const OldFolder& folder : folders) {
        const std::string from = old + "/" + folder.name;
        std::error_code error;
        if (!fs::is_directory(fs::path(from), error))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(from), error)) {
            const std::string source = entry.path().string();
            const std::string target = folder.target + "/" + entry.path().filename().string() + folder.suffix;
            std::wstring reason;
            if (MoveEntry(source, target, reason)) {
                result.moved.emplace_back(source, target);
                tessel::log::Write(tessel::log::Level::Info, L"HostPaths",
                                   L"旧版的文件已移动：" + tessel::text::FromUtf8(source) + L" -> " +
                                       tessel::text::FromUtf8(target));
            } else {
                result.left.emplace_back(source, reason);
                tessel::log::Write(tessel::log::Level::Warning, L"HostPaths",
                                   L"旧版的文件未移动：" + tessel::text::FromUtf8(source) + L"（" + reason + L"）");
            }
        }
        fs::remove(fs::path(from), error); // only when empty
    }

    std::string note = "qxhost 已把用户文件从旧版的位置移到 XDG 目录（docs/host-folders.md）。\n\n";
    for (const auto& [from, to] : result.moved)
        note += from + " -> " + to + "\n";
    for (const auto& [path, reason] : result.left)
        note += "未移动：" + path + "（" + tessel::text::ToUtf8(reason) + "）\n";
    result.note = old + "/" + NoteName;
    std::wstring error;
    if (!tessel::file::WriteFileAtomically(result.note, note, error))
        tessel::log::Write(tessel::log::Level::Warning, L"HostPaths", L"无法写入 " + tessel::text::FromUtf8(result.note) +
                                                                          L"：" + error);
    return result;
}

} // namespace corvid

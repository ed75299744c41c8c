#include "tessel/HostPath.h"

#include "Utf8Scan.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace tessel::path {

namespace {

constexpr wchar_t kMarkedByte = 0xDC00;

struct FolderMap {
    std::shared_mutex mutex;
    std::vector<std::pair<std::string, std::string>> folders; // from, to; no trailing '/'
};

FolderMap& Folders()
{
    static FolderMap map;
    return map;
}

std::string WithoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The path below a mapped folder, moved below its target; the path itself otherwise.
// Only whole names match: "/a/b" maps "/a/b" and "/a/b/c", never "/a/bc".
std::string ApplyFolderMap(std::string path)
{
    FolderMap& map = Folders();
    std::shared_lock lock(map.mutex);
    for (const auto& [from, to] : map.folders) {
        if (path.compare(0, from.size(), from) != 0)
            continue;
        if (path.size() == from.size() || path[from.size()] == '/')
            return to + path.substr(from.size());
    }
    return path;
}

} // namespace

void MapFolder(const std::string& folder, const std::string& target)
{
    const std::string from = WithoutTrailingSlash(folder);
    if (from.empty())
        return;
    FolderMap& map = Folders();
    std::unique_lock lock(map.mutex);
    auto& folders = map.folders;
    folders.erase(std::remove_if(folders.begin(), folders.end(), [&](const auto& entry) { return entry.first == from; }),
                  folders.end());
    if (!target.empty())
        folders.emplace_back(from, WithoutTrailingSlash(target));
}

bool IsRepresentable(std::wstring_view hostPath)
{
    return std::none_of(hostPath.begin(), hostPath.end(), [](wchar_t c) {
        const auto value = static_cast<std::int64_t>(c);
        return value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
    });
}

std::string ToPosix(std::wstring_view hostPath)
{
    if (!IsRepresentable(hostPath)) return {};
    std::string out = text::ToUtf8(hostPath);
    std::replace(out.begin(), out.end(), '\\', '/');
    return ApplyFolderMap(std::move(out));
}

std::wstring ToDisplay(std::wstring_view hostPath)
{
    std::wstring shown(hostPath);
    for (wchar_t& c : shown) {
        const auto value = static_cast<std::int64_t>(c);
        if (value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            c = L'\uFFFD';
    }
    return text::FromUtf8(ToPosix(shown));
}

std::wstring FromPosix(std::string_view posixPath)
{
    std::wstring out;
    while (!posixPath.empty()) {
        const std::size_t stop = std::min(text::FindInvalidUtf8(posixPath), posixPath.find('\\'));
        if (stop == std::string_view::npos) {
            out += text::FromUtf8(posixPath);
            break;
        }
        out += text::FromUtf8(posixPath.substr(0, stop));
        out += static_cast<wchar_t>(kMarkedByte + static_cast<unsigned char>(posixPath[stop]));
        posixPath.remove_prefix(stop + 1);
    }
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

} // namespace tessel::path

#include "tessel/HostPath.h"

#include "Utf8Scan.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace tessel::path {

namespace {

constexpr wchar_t kMarkedByte = 0xDC00;

} // namespace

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
    return out;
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

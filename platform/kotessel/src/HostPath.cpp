#include "tessel/HostPath.h"

#include "tessel/Utf8.h"

#include <algorithm>

namespace tessel::path {

std::string ToPosix(std::wstring_view hostPath)
{
    std::string out = text::ToUtf8(hostPath);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::wstring FromPosix(std::string_view posixPath)
{
    std::wstring out = text::FromUtf8(posixPath);
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

} // namespace tessel::path

#include "tessel/StringToolkit.h"

#include <string_view>

namespace tessel::commkit {

namespace {

int Count(std::wstring_view text, std::wstring_view separator)
{
    if (text.empty()) return 0;
    if (separator.empty()) return 1;
    int count = 1;
    for (std::size_t pos = text.find(separator); pos != std::wstring_view::npos;
         pos = text.find(separator, pos + separator.size()))
        ++count;
    return count;
}

std::wstring Read(std::wstring_view text, int index, std::wstring_view separator)
{
    if (text.empty() || index < 1) return std::wstring();
    if (separator.empty()) return index == 1 ? std::wstring(text) : std::wstring();
    std::size_t begin = 0;
    for (int word = 1;; ++word) {
        const std::size_t end = text.find(separator, begin);
        if (word == index) return std::wstring(text.substr(begin, end == std::wstring_view::npos ? end : end - begin));
        if (end == std::wstring_view::npos) return std::wstring();
        begin = end + separator.size();
    }
}

} // namespace

int CStringToolkit::CountWord(const std::wstring& text, const std::wstring& separator)
{
    return Count(text, separator);
}

int CStringToolkit::CountWord(const std::wstring& text, wchar_t separator)
{
    return Count(text, std::wstring_view(&separator, 1));
}

std::wstring CStringToolkit::ReadWord(const std::wstring& text, int index, const std::wstring& separator)
{
    return Read(text, index, separator);
}

std::wstring CStringToolkit::ReadWord(const std::wstring& text, int index, wchar_t separator)
{
    return Read(text, index, std::wstring_view(&separator, 1));
}

} // namespace tessel::commkit

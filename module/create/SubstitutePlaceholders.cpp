#include "create/SubstitutePlaceholders.h"

#include "tessel/FileToolkit.h"

#include <algorithm>
#include <vector>

namespace {

bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A value that would name another folder or drive, or carry invisible characters.
bool IsRefused(const std::wstring& value)
{
    return std::any_of(value.begin(), value.end(),
                       [](wchar_t c) { return c == L'\\' || c == L':' || IsControl(c); });
}

std::vector<std::wstring> BracketedKeys(const std::wstring& name)
{
    std::vector<std::wstring> keys;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = name.find(L'[', from);
        if (open == std::wstring::npos)
            break;
        const std::size_t close = name.find(L']', open);
        if (close == std::wstring::npos)
            break;
        keys.push_back(name.substr(open + 1, close - open - 1));
        from = close;
    }
    return keys;
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

bool SubstitutePlaceholders(std::wstring& path, const rcp::wizard::DialogSettings& settings, bool replaceWhenEmpty,
                            std::wstring* refusedKey)
{
    using tessel::commkit::CFileToolkit;
    std::wstring name = CFileToolkit::GetFileLogicName(path);
    for (const std::wstring& key : BracketedKeys(name)) {
        if (key.empty())
            continue;
        std::wstring value = settings.get(key);
        value.erase(std::remove(value.begin(), value.end(), L'/'), value.end());
        if (value.empty() && !replaceWhenEmpty)
            continue;
        if (IsRefused(value)) {
            if (refusedKey)
                *refusedKey = key;
            return false;
        }
        ReplaceAll(name, key, value);
    }
    path = CFileToolkit::GetFileDirectory(path) + name;
    return true;
}

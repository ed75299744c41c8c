/*
 * Fills bracketed settings keys into the name part of a path. The keys are collected first, then
 * replaced one after another in a local copy, and the path is written only when no value was
 * refused.
 */
#include "templates/SubstitutePlaceholders.h"

#include "common/ModuleSupport.h"
#include "tessel/FileToolkit.h"

#include <algorithm>
#include <vector>

namespace {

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
        // Searching on from the "]" finds only later pairs; "[a[b]" yields the single key "a[b".
        from = close;
    }
    return keys;
}

} // namespace

bool SubstitutePlaceholders(std::wstring& path, const rcp::wizard::DialogSettings& settings, bool replaceWhenEmpty,
                            std::wstring* refusedKey)
{
    using tessel::commkit::CFileToolkit;
    std::wstring name = CFileToolkit::GetFileLogicName(path);
    // The keys come from the name before any replacement, so brackets inside an inserted value do
    // not become keys.
    for (const std::wstring& key : BracketedKeys(name)) {
        if (key.empty())
            continue;
        std::wstring value = settings.get(key);
        value.erase(std::remove(value.begin(), value.end(), L'/'), value.end());
        if (value.empty() && !replaceWhenEmpty)
            continue;
        // With its '/'s removed, a value is refused for a backslash, a ':' or an invisible character.
        if (common::LeavesFolder(value)) {
            if (refusedKey)
                *refusedKey = key;
            return false;
        }
        common::ReplaceAll(name, key, value);
    }
    path = CFileToolkit::GetFileDirectory(path) + name;
    return true;
}

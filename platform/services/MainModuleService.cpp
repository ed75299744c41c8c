#include "qxservices/MainModuleService.h"

#include <algorithm>

namespace qxservices {

namespace {

bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u3000'; }

std::wstring Trimmed(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && Blank(text[begin]))
        ++begin;
    while (end > begin && Blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

const std::vector<std::wstring>& MainModuleService::SupportedEditions()
{
    static const std::vector<std::wstring> editions = {L"2014版"};
    return editions;
}

void MainModuleService::AdjustChoiceList(std::vector<std::wstring>& choices, const std::wstring&)
{
    std::vector<std::wstring> cleaned;
    for (const std::wstring& choice : choices) {
        std::wstring text = Trimmed(choice);
        if (!text.empty() && !Contains(cleaned, text))
            cleaned.push_back(std::move(text));
    }
    const bool anySupported = std::any_of(cleaned.begin(), cleaned.end(),
                                          [](const std::wstring& text) { return Contains(SupportedEditions(), text); });
    if (anySupported)
        std::erase_if(cleaned, [](const std::wstring& text) { return !Contains(SupportedEditions(), text); });
    choices = std::move(cleaned);
}

} // namespace qxservices

#include "qxservices/MainModuleService.h"

#include "qxservices/Formula.h"

#include <algorithm>

namespace qxservices {

namespace {

using formula::Trim;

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
        std::wstring text = Trim(choice);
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

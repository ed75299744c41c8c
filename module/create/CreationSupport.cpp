#include "create/CreationSupport.h"

#include "tessel/Log.h"


namespace creation {

void ShowMessage(const std::wstring& text)
{
    common::ShowWarning(L"新建工程", text, MessageStyle);
}

bool StartsWithNumber(const std::wstring& text)
{
    // Without the locale: '.' is the decimal point wherever the program runs.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    if (i < text.size() && text[i] == L'.')
        ++i;
    return i < text.size() && text[i] >= L'0' && text[i] <= L'9';
}

} // namespace creation

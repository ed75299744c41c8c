#include "tessel/XmlSafetyInplace.h"

#include "Utf8Scan.h"
#include "XmlPrescan.h"
#include "XmlTreeCheck.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace tessel::xml {

namespace {

bool Parse(pugi::xml_document& doc, char* buffer, std::size_t size, std::wstring& reason, bool* overBudget)
{
    doc.reset();
    if (overBudget) *overBudget = false;
    if (!buffer && size != 0) {
        reason = L"the document has no document element";
        return false;
    }
    if (!detail::CheckBytes(std::string_view(buffer ? buffer : "", size), reason, overBudget))
        return false;
    const pugi::xml_parse_result result = doc.load_buffer_inplace(buffer, size, pugi::parse_default, pugi::encoding_utf8);
    detail::ThrowIfOutOfMemory(result);
    if (!result) {
        doc.reset();
        reason = detail::ParseErrorReason(result, std::string_view(buffer, size), false);
        return false;
    }
    return true;
}

} // namespace

bool LoadCheckedInplace(pugi::xml_document& doc, char* buffer, std::size_t size, std::wstring& reason,
                        bool* overBudget)
{
    if (!Parse(doc, buffer, size, reason, overBudget))
        return false;
    if (!detail::CheckTree(doc, reason)) {
        doc.reset();
        return false;
    }
    reason.clear();
    return true;
}

bool ParseCheckedInplace(pugi::xml_document& doc, char* buffer, std::size_t size, std::wstring& reason,
                         bool* overBudget)
{
    if (!Parse(doc, buffer, size, reason, overBudget))
        return false;
    if (!detail::CheckTopLevel(doc, reason)) {
        doc.reset();
        return false;
    }
    reason.clear();
    return true;
}

} // namespace tessel::xml

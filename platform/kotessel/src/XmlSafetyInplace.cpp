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

std::wstring Number(std::size_t n) { return std::to_wstring(n); }

std::wstring AtOffset(std::size_t offset) { return L" at byte offset " + Number(offset); }

} // namespace

bool LoadCheckedInplace(pugi::xml_document& doc, char* buffer, std::size_t size, std::wstring& reason)
{
    doc.reset();
    if (size > kMaxXmlBytes) {
        reason = L"the text is too large (" + Number(size) + L" bytes; at most " + Number(kMaxXmlBytes)
                 + L" bytes are read)";
        return false;
    }
    if (size == 0 || !buffer) { // never hand the parser a null buffer
        reason = L"the document has no document element";
        return false;
    }
    const std::string_view bytes(buffer, size);
    if (size >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        reason = L"the text is UTF-16, not UTF-8";
        return false;
    }
    if (const void* nul = std::memchr(buffer, '\0', size)) {
        reason = L"the text holds a NUL character" + AtOffset(static_cast<std::size_t>(static_cast<const char*>(nul) - buffer));
        return false;
    }
    if (const std::size_t bad = text::FindInvalidUtf8(bytes); bad != std::string_view::npos) {
        reason = L"the text is not valid UTF-8" + AtOffset(bad);
        return false;
    }
    if (const std::size_t deep = FindTooDeep(bytes, kMaxXmlDepth); deep != std::string_view::npos) {
        reason = L"elements are nested deeper than " + Number(kMaxXmlDepth) + L" levels" + AtOffset(deep);
        return false;
    }
    const pugi::xml_parse_result result = doc.load_buffer_inplace(buffer, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        doc.reset();
        if (result.status == pugi::status_no_document_element) {
            reason = L"the document has no document element";
        } else {
            const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
            reason = L"XML parse error" + AtOffset(offset) + L": " + text::FromUtf8(result.description());
        }
        return false;
    }
    if (!detail::CheckTree(doc, reason)) {
        doc.reset();
        return false;
    }
    reason.clear();
    return true;
}

} // namespace tessel::xml

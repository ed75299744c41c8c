#include "XmlTreeCheck.h"

#include "Utf8Scan.h"
#include "XmlPrescan.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <string_view>
#include <vector>

namespace tessel::xml::detail {

namespace {

std::wstring Number(std::size_t n) { return std::to_wstring(n); }

std::wstring AtOffset(std::size_t offset) { return L" at byte offset " + Number(offset); }

std::wstring NodeOffset(const pugi::xml_node& node)
{
    const std::ptrdiff_t offset = node.offset_debug();
    return offset >= 0 ? AtOffset(static_cast<std::size_t>(offset)) : std::wstring();
}

// Duplicate attribute name of an element, or nullptr. Small attribute lists are
// compared pairwise (names are NUL-terminated, so no lengths are taken), long ones
// sorted.
const char* DuplicateAttribute(const pugi::xml_node& element, std::vector<std::string_view>& scratch)
{
    const char* names[16];
    std::size_t count = 0;
    pugi::xml_attribute a = element.first_attribute();
    for (; a && count < 16; a = a.next_attribute()) names[count++] = a.name();
    if (!a) {
        for (std::size_t i = 1; i < count; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (names[i][0] == names[j][0] && std::strcmp(names[i], names[j]) == 0) return names[i];
        return nullptr;
    }
    scratch.clear();
    for (a = element.first_attribute(); a; a = a.next_attribute()) scratch.emplace_back(a.name());
    std::sort(scratch.begin(), scratch.end());
    const auto hit = std::adjacent_find(scratch.begin(), scratch.end());
    return hit == scratch.end() ? nullptr : hit->data();
}

// True when the bytes from bad to the end are the start of one character that the end
// cuts off: a file cut in the middle of a character.
bool CutInACharacter(std::string_view bytes, std::size_t bad)
{
    const std::size_t left = bytes.size() - bad;
    const auto lead = static_cast<unsigned char>(bytes[bad]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || left >= length || lead > 0xF4)
        return false;
    for (std::size_t i = bad + 1; i < bytes.size(); ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

// A value the parser decoded may hold any code point a character reference names, and
// the bytes may hold control characters: each becomes U+FFFD.
template <class Handle>
void MakeXmlText(Handle handle)
{
    const char* value = handle.value();
    const std::string_view text(value);
    if (text::FindNonXmlText(text) == std::string_view::npos) return;
    if (!handle.set_value(text::ToXmlText(text).c_str())) throw std::bad_alloc();
}

} // namespace

bool CheckBytes(std::string_view bytes, std::wstring& reason, bool* overBudget)
{
    if (bytes.size() > kMaxXmlBytes) {
        reason = L"the text is too large (" + Number(bytes.size()) + L" bytes; at most " + Number(kMaxXmlBytes)
                 + L" bytes are read)";
        return false;
    }
    if (bytes.empty()) { // never hand the parser a null buffer
        reason = L"the document has no document element";
        return false;
    }
    if (bytes.size() >= 2
        && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        reason = L"the text is UTF-16, not UTF-8";
        return false;
    }
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
        reason = L"the text holds a NUL character"
                 + AtOffset(static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
        return false;
    }
    if (const std::size_t bad = text::FindInvalidUtf8(bytes); bad != std::string_view::npos) {
        reason = CutInACharacter(bytes, bad) ? L"the document ends before it is complete" + AtOffset(bad)
                                             : L"the text is not valid UTF-8" + AtOffset(bad);
        return false;
    }
    const PrescanFacts facts = Prescan(bytes, kMaxXmlDepth);
    if (facts.tooDeep != PrescanFacts::npos) {
        reason = L"elements are nested deeper than " + Number(kMaxXmlDepth) + L" levels" + AtOffset(facts.tooDeep);
        return false;
    }
    if (facts.nulReference != PrescanFacts::npos) {
        reason = L"the text holds a character reference to U+0000" + AtOffset(facts.nulReference);
        return false;
    }
    if (facts.textOutside != PrescanFacts::npos) {
        reason = L"the document has text outside its document element" + AtOffset(facts.textOutside);
        return false;
    }
    // Counts of a 256 MiB text cannot overflow this sum.
    const std::size_t tree = (facts.elements + facts.texts) * kXmlNodeBytes + facts.attributes * kXmlAttributeBytes;
    if (tree > kMaxXmlTreeBytes) {
        reason = L"the document is too large to open: " + Number(facts.elements) + L" elements, "
                 + Number(facts.attributes) + L" attributes and " + Number(facts.texts) + L" texts need about "
                 + Number(tree >> 20) + L" MiB (at most " + Number(kMaxXmlTreeBytes >> 20) + L" MiB)";
        if (overBudget) *overBudget = true;
        return false;
    }
    return true;
}

std::wstring ParseErrorReason(const pugi::xml_parse_result& result, std::string_view bytes, bool lines)
{
    if (result.status == pugi::status_no_document_element)
        return L"the document has no document element";
    const auto offset = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), bytes.size());
    std::wstring line;
    if (lines)
        line = L" (line " +
               Number(1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'))) +
               L")";
    // Nothing after the error closes a tag (the parser names the last byte it read, the
    // last '>' of a document whose elements are not all closed): the text stops in the
    // middle of the document.
    if (bytes.find('>', offset + 1) == std::string_view::npos)
        return L"the document ends before it is complete" + AtOffset(offset) + line;
    return L"XML parse error" + AtOffset(offset) + line + L": " + text::FromUtf8(result.description());
}

void ThrowIfOutOfMemory(const pugi::xml_parse_result& result)
{
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
}

bool CheckTopLevel(const pugi::xml_document& doc, std::wstring& reason)
{
    int elements = 0;
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling()) {
        if (top.type() == pugi::node_element) ++elements;
        else if (top.type() == pugi::node_pcdata || top.type() == pugi::node_cdata) {
            reason = L"the document has text outside its document element" + NodeOffset(top);
            return false;
        }
    }
    if (elements == 0) {
        reason = L"the document has no document element";
        return false;
    }
    if (elements > 1) {
        reason = L"the document has more than one document element";
        return false;
    }
    return true;
}

bool CheckTree(pugi::xml_document& doc, std::wstring& reason)
{
    if (!CheckTopLevel(doc, reason))
        return false;
    std::vector<std::string_view> scratch;
    pugi::xml_node node = doc.document_element();
    int depth = 1;
    while (node) {
        if (node.type() == pugi::node_element) {
            if (depth > kMaxXmlDepth) {
                reason = L"elements are nested deeper than " + Number(kMaxXmlDepth) + L" levels" + NodeOffset(node);
                return false;
            }
            if (const char* name = DuplicateAttribute(node, scratch)) {
                reason = L"duplicate attribute \"" + text::FromUtf8(name) + L"\" on element \""
                         + text::FromUtf8(node.name()) + L"\"" + NodeOffset(node);
                return false;
            }
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) MakeXmlText(a);
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            MakeXmlText(node);
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (depth == 0) return true;
        }
        if (node) node = node.next_sibling();
    }
    return true;
}

} // namespace tessel::xml::detail

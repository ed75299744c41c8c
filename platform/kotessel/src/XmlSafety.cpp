#include "tessel/XmlSafety.h"

#include "SysIo.h"
#include "Utf8Scan.h"
#include "XmlLoad.h"
#include "XmlPrescan.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace tessel::xml {

namespace {

std::wstring Number(std::size_t n) { return std::to_wstring(n); }

std::wstring AtOffset(std::size_t offset) { return L" at byte offset " + Number(offset); }

std::size_t LineOf(std::string_view bytes, std::size_t offset)
{
    offset = std::min(offset, bytes.size());
    return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::wstring NodeOffset(const pugi::xml_node& node)
{
    const std::ptrdiff_t offset = node.offset_debug();
    return offset >= 0 ? AtOffset(static_cast<std::size_t>(offset)) : std::wstring();
}

// Duplicate attribute name of an element, or nullptr. Small attribute lists are
// compared pairwise, long ones sorted.
const char* DuplicateAttribute(const pugi::xml_node& element, std::vector<std::string_view>& scratch)
{
    scratch.clear();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) scratch.emplace_back(a.name());
    if (scratch.size() < 2) return nullptr;
    if (scratch.size() <= 16) {
        for (std::size_t i = 1; i < scratch.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (scratch[i] == scratch[j]) return scratch[i].data();
        return nullptr;
    }
    std::sort(scratch.begin(), scratch.end());
    const auto hit = std::adjacent_find(scratch.begin(), scratch.end());
    return hit == scratch.end() ? nullptr : hit->data();
}

// Walks the tree without recursion: duplicate attributes, depth, one document element.
bool CheckTree(const pugi::xml_document& doc, std::wstring& reason)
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
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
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

bool CheckAndParse(pugi::xml_document& doc, std::string_view bytes, std::wstring& reason)
{
    doc.reset();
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
        reason = L"the text is not valid UTF-8" + AtOffset(bad);
        return false;
    }
    if (const std::size_t deep = FindTooDeep(bytes, kMaxXmlDepth); deep != std::string_view::npos) {
        reason = L"elements are nested deeper than " + Number(kMaxXmlDepth) + L" levels" + AtOffset(deep);
        return false;
    }
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    if (!result) {
        doc.reset();
        if (result.status == pugi::status_no_document_element) {
            reason = L"the document has no document element";
        } else {
            const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
            reason = L"XML parse error" + AtOffset(offset) + L" (line " + Number(LineOf(bytes, offset))
                     + L"): " + text::FromUtf8(result.description());
        }
        return false;
    }
    if (!CheckTree(doc, reason)) {
        doc.reset();
        return false;
    }
    reason.clear();
    return true;
}

bool ReadFileLimited(const std::string& posixPath, std::string& bytes, std::wstring& reason)
{
    if (!io::IsUsablePath(posixPath)) {
        reason = L"no usable file name";
        return false;
    }
    // O_NONBLOCK: opening a FIFO must not block; anything but a regular file is refused below.
    const int fd = io::Open(posixPath.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        reason = errno == ENOENT ? L"file not found" : L"cannot open the file: " + io::ErrnoText(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { io::CloseQuietly(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = L"not a regular file";
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > kMaxXmlBytes) {
        reason = L"the file is too large (" + Number(size) + L" bytes; at most " + Number(kMaxXmlBytes)
                 + L" bytes are read)";
        return false;
    }
    // One byte more than announced tells a file that grew meanwhile.
    bytes.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > kMaxXmlBytes) {
                reason = L"the file is too large (more than " + Number(kMaxXmlBytes) + L" bytes)";
                return false;
            }
            bytes.resize(std::min(bytes.size() * 2, kMaxXmlBytes + 1));
        }
        const ssize_t n = io::Read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            reason = L"reading the file failed: " + io::ErrnoText(errno);
            return false;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return true;
}

} // namespace

bool LoadFileReason(pugi::xml_document& doc, const std::string& posixPath, std::wstring& reason)
{
    doc.reset();
    std::string bytes;
    return ReadFileLimited(posixPath, bytes, reason) && CheckAndParse(doc, bytes, reason);
}

bool LoadChecked(pugi::xml_document& doc, std::string_view utf8Bytes, std::wstring& error)
{
    return CheckAndParse(doc, utf8Bytes, error);
}

bool LoadFileChecked(pugi::xml_document& doc, const std::string& posixPath, std::wstring& error)
{
    if (LoadFileReason(doc, posixPath, error)) return true;
    error = text::FromUtf8(posixPath) + L": " + error;
    return false;
}

} // namespace tessel::xml

#include "tessel/XmlSafety.h"

#include "SysIo.h"
#include "Utf8Scan.h"
#include "XmlLoad.h"
#include "XmlPrescan.h"
#include "XmlTreeCheck.h"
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

bool CheckAndParse(pugi::xml_document& doc, std::string_view bytes, std::wstring& reason)
{
    doc.reset();
    if (!detail::CheckBytes(bytes, reason))
        return false;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    detail::ThrowIfOutOfMemory(result);
    if (!result) {
        doc.reset();
        reason = detail::ParseErrorReason(result, bytes, true);
        return false;
    }
    if (!detail::CheckTree(doc, reason)) {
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

RefusalStage ExplainRefusal(std::string_view utf8Bytes, std::wstring& reason, bool* overBudget)
{
    if (overBudget) *overBudget = false;
    reason.clear();
    if (!detail::CheckBytes(utf8Bytes, reason, overBudget)) return RefusalStage::Bytes;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(utf8Bytes.data(), utf8Bytes.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    detail::ThrowIfOutOfMemory(result);
    if (!result) {
        reason = detail::ParseErrorReason(result, utf8Bytes, true);
        return RefusalStage::Syntax;
    }
    if (!detail::CheckTopLevel(doc, reason)) return RefusalStage::TopLevel;
    if (!detail::CheckTree(doc, reason)) return RefusalStage::Element;
    reason.clear();
    return RefusalStage::None;
}

bool LoadFileChecked(pugi::xml_document& doc, const std::string& posixPath, std::wstring& error)
{
    if (LoadFileReason(doc, posixPath, error)) return true;
    error = text::FromUtf8(posixPath) + L": " + error;
    return false;
}

} // namespace tessel::xml

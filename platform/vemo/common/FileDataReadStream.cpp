#include "vemo/common/FileDataReadStream.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KoCommonLib {

CFileDataReadStream::CFileDataReadStream() = default;
CFileDataReadStream::~CFileDataReadStream() = default;

bool CFileDataReadStream::Open(const std::wstring& path)
{
    m_open = false;
    m_bytes.clear();
    m_path = path;
    const std::string posix = tessel::path::ToPosix(path);
    int fd = ::open(posix.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = L"无法打开文件：" + path + L"（" + tessel::text::FromUtf8(std::strerror(errno)) + L"）";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || static_cast<unsigned long long>(st.st_size) > tessel::xml::kMaxXmlBytes) {
        ::close(fd);
        m_error = L"不是可读的数据文件或文件过大：" + path;
        return false;
    }
    m_bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || m_bytes.size() + static_cast<std::size_t>(n > 0 ? n : 0) > tessel::xml::kMaxXmlBytes) {
            ::close(fd);
            m_bytes.clear();
            m_error = L"读取文件失败：" + path;
            return false;
        }
        if (n == 0)
            break;
        m_bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    m_error.clear();
    m_open = true;
    return true;
}

bool CFileDataReadStream::IsOpen() const { return m_open; }
const std::string& CFileDataReadStream::GetBytes() const { return m_bytes; }
const std::wstring& CFileDataReadStream::GetPath() const { return m_path; }
const std::wstring& CFileDataReadStream::GetLastError() const { return m_error; }

CXmdxDocumentReader::CXmdxDocumentReader() : m_document(std::make_unique<tessel::access::CXmlDocument>()) {}
CXmdxDocumentReader::~CXmdxDocumentReader() = default;

bool CXmdxDocumentReader::Read(const CFileDataReadStream& stream)
{
    m_loaded = false;
    if (!stream.IsOpen()) {
        m_error = L"数据流没有打开";
        return false;
    }
    // The text form drops nothing silently: invalid UTF-8 is refused first.
    if (!tessel::text::IsValidUtf8(stream.GetBytes())) {
        m_error = L"数据文件不是有效的 UTF-8 文本：" + stream.GetPath();
        return false;
    }
    if (!m_document->LoadString(tessel::text::FromUtf8(stream.GetBytes())) || m_document->GetElementRoot().IsNull()) {
        m_error = L"无法解析的文件：" + stream.GetPath() + L"（" + m_document->GetLastError() + L"）";
        return false;
    }
    m_error.clear();
    m_loaded = true;
    return true;
}

tessel::access::CXmlElement CXmdxDocumentReader::GetRoot() const
{
    return m_loaded ? m_document->GetElementRoot() : tessel::access::CXmlElement();
}

const std::wstring& CXmdxDocumentReader::GetLastError() const { return m_error; }

} // namespace KoCommonLib

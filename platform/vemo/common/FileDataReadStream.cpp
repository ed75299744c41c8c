#include "vemo/common/FileDataReadStream.h"

#include "tessel/HostPath.h"
#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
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
    auto fail = [this](std::wstring message) {
        m_bytes.clear();
        m_error = std::move(message);
        return false;
    };
    auto systemText = [](int error) { return tessel::text::ErrnoReason(error); };
    if (!tessel::path::IsRepresentable(path))
        return fail(L"不能打开数据文件：" + path + L"（文件名含有不是 UTF-8 的字节或反斜杠，无法原样使用这个名称）");
    const tessel::file::OpenedFile opened = tessel::file::OpenRegular(tessel::path::ToPosix(path), O_RDONLY);
    switch (opened.status) {
    case tessel::file::OpenedFile::Status::Opened:
        break;
    case tessel::file::OpenedFile::Status::Missing:
        return fail(L"数据文件不存在：" + path);
    case tessel::file::OpenedFile::Status::NotRegular:
        return fail(L"不能读取数据文件：" + path + L"（这是" + tessel::file::KindText(opened.kind) + L"，不是普通文件）");
    case tessel::file::OpenedFile::Status::Failed:
        return fail(L"无法打开数据文件：" + path + L"（" + systemText(opened.error) + L"）");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{opened.fd};
    const std::wstring tooLarge = L"数据文件过大：" + path + L"（最多读取 " + std::to_wstring(tessel::xml::kMaxXmlBytes) + L" 字节）";
    struct stat st {};
    if (::fstat(opened.fd, &st) != 0)
        return fail(L"无法读取数据文件：" + path + L"（" + systemText(errno) + L"）");
    if (static_cast<unsigned long long>(st.st_size) > tessel::xml::kMaxXmlBytes)
        return fail(tooLarge);
    m_bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const long n = tessel::file::ReadSome(opened.fd, buffer, sizeof buffer);
        if (n < 0)
            return fail(L"读取数据文件失败：" + path + L"（" + systemText(errno) + L"）");
        if (n == 0)
            break;
        if (m_bytes.size() + static_cast<std::size_t>(n) > tessel::xml::kMaxXmlBytes)
            return fail(tooLarge); // grew while being read
        m_bytes.append(buffer, static_cast<std::size_t>(n));
    }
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
    // A data file that is there but cannot be parsed is no missing one (the reader's
    // caller may take it for "nothing to read").
    if (!tessel::text::IsValidUtf8(stream.GetBytes())) {
        m_error = L"数据文件不是有效的 UTF-8 文本：" + stream.GetPath();
        tessel::file::NoteUnusableFile(tessel::path::ToPosix(stream.GetPath()), L"不是有效的 UTF-8 文本");
        return false;
    }
    if (!m_document->LoadString(tessel::text::FromUtf8(stream.GetBytes())) || m_document->GetElementRoot().IsNull()) {
        const std::wstring reason = tessel::text::ReasonForUser(m_document->GetLastError());
        m_error = L"无法解析的文件：" + stream.GetPath() + L"（" + reason + L"）";
        tessel::file::NoteUnusableFile(tessel::path::ToPosix(stream.GetPath()), reason);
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

#pragma once

#include "vemo/Export.h"
#include "tessel/Xml.h"

#include <memory>
#include <string>

namespace KoCommonLib {

// The bytes of one project data file, read whole (refused above 256 MiB).
class VEMO_API CFileDataReadStream {
public:
    CFileDataReadStream();
    ~CFileDataReadStream();
    // Host path; false with GetLastError when missing, unreadable or too large.
    bool Open(const std::wstring& path);
    bool IsOpen() const;
    const std::string& GetBytes() const;
    const std::wstring& GetPath() const;
    const std::wstring& GetLastError() const;

private:
    std::string m_bytes;
    std::wstring m_path;
    std::wstring m_error;
    bool m_open = false;
};

// Parses the bytes of a data stream as a project data document.
class VEMO_API CXmdxDocumentReader {
public:
    CXmdxDocumentReader();
    ~CXmdxDocumentReader();
    CXmdxDocumentReader(const CXmdxDocumentReader&) = delete;
    CXmdxDocumentReader& operator=(const CXmdxDocumentReader&) = delete;

    // False with GetLastError when the stream is not open or the bytes are not a
    // well-formed, safe document.
    bool Read(const CFileDataReadStream& stream);
    // Null before a successful Read.
    tessel::access::CXmlElement GetRoot() const;
    const std::wstring& GetLastError() const;

private:
    std::unique_ptr<tessel::access::CXmlDocument> m_document;
    bool m_loaded = false;
    std::wstring m_error;
};

} // namespace KoCommonLib

#pragma once

#include "vemo/Export.h"
#include "tessel/Xml.h"

#include <memory>
#include <string>

namespace KoCommonLib {

// A project data document (document format 1: one XML document, see
// docs/project-format.md), read with the safety checks of the XML layer.
class VEMO_API CXmdxDocument {
public:
    CXmdxDocument();
    ~CXmdxDocument();
    CXmdxDocument(const CXmdxDocument&) = delete;
    CXmdxDocument& operator=(const CXmdxDocument&) = delete;

    // Host path. Non-zero on success; 0 when the file is missing, unreadable or malformed.
    int LoadFile(const std::wstring& path);
    // Document element; the null element before a successful load.
    tessel::access::CXmlElement GetRoot() const;
    const std::wstring& GetLastError() const;

private:
    std::unique_ptr<tessel::access::CXmlDocument> m_document;
    bool m_loaded = false;
    std::wstring m_error;
};

} // namespace KoCommonLib

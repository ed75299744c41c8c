#include "vemo/common/XmdxDocument.h"

namespace KoCommonLib {

CXmdxDocument::CXmdxDocument() : m_document(std::make_unique<tessel::access::CXmlDocument>()) {}

CXmdxDocument::~CXmdxDocument() = default;

int CXmdxDocument::LoadFile(const std::wstring& path)
{
    m_loaded = m_document->LoadFile(path, 1) && !m_document->GetElementRoot().IsNull();
    m_error = m_loaded ? std::wstring() : m_document->GetLastError();
    if (!m_loaded && m_error.empty())
        m_error = L"文档没有根元素：" + path;
    return m_loaded ? 1 : 0;
}

tessel::access::CXmlElement CXmdxDocument::GetRoot() const
{
    return m_loaded ? m_document->GetElementRoot() : tessel::access::CXmlElement();
}

const std::wstring& CXmdxDocument::GetLastError() const
{
    return m_error;
}

} // namespace KoCommonLib

#include "AtomicFileReason.h"
#include "XmlDocState.h"
#include "XmlLoad.h"
#include "XmlNames.h"
#include "tessel/HostPath.h"
#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

namespace tessel::access {

using detail::XmlDocState;

namespace {

// Collects pugixml's output into one UTF-8 text.
class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : m_out(out) {}
    void write(const void* data, std::size_t size) override { m_out.append(static_cast<const char*>(data), size); }

private:
    std::string& m_out;
};

std::string Serialise(const pugi::xml_document& doc)
{
    std::string out;
    StringWriter writer(out);
    doc.save(writer, PUGIXML_TEXT("\t"), pugi::format_default, pugi::encoding_utf8);
    return out;
}

} // namespace

CXmlDocument::CXmlDocument() : m_state(std::make_shared<XmlDocState>()) {}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::LoadFile(const std::wstring& path, int format)
{
    m_state = std::make_shared<XmlDocState>();
    if (format != 0 && format != 1) {
        m_lastError = path + L": unknown document format " + std::to_wstring(format);
        return false;
    }
    std::wstring reason;
    const std::string posix = tessel::path::ToPosix(path);
    if (!xml::LoadFileReason(m_state->doc, posix, reason)) {
        m_lastError = path + L": " + reason;
        // A file that is there but does not load is no missing file (a folder at the
        // path is taken for none: a name left empty names its folder).
        if (reason != L"file not found" && reason != L"not a regular file" && !posix.empty())
            file::NoteUnusableFile(posix, text::ReasonForUser(reason));
        return false;
    }
    m_lastError.clear();
    return true;
}

bool CXmlDocument::LoadString(const std::wstring& text)
{
    m_state = std::make_shared<XmlDocState>();
    if (!xml::LoadChecked(m_state->doc, text::ToUtf8(text), m_lastError)) return false;
    m_lastError.clear();
    return true;
}

const std::wstring& CXmlDocument::GetLastError() const
{
    return m_lastError;
}

CXmlElement CXmlDocument::GetElementRoot() const
{
    return XmlDocState::Wrap(m_state, m_state->doc.document_element());
}

CXmlElement CXmlDocument::CreateRoot(const std::wstring& name)
{
    const std::string key = text::ToUtf8(name);
    if (!xml::IsXmlName(key)) return CXmlElement();
    m_state = std::make_shared<XmlDocState>();
    return XmlDocState::Wrap(m_state, m_state->doc.append_child(key.c_str()));
}

std::wstring CXmlDocument::SaveToString() const
{
    return text::FromUtf8(Serialise(m_state->doc));
}

bool CXmlDocument::SaveFile(const std::wstring& path)
{
    std::wstring reason;
    if (!file::WriteFileReason(tessel::path::ToPosix(path), Serialise(m_state->doc), reason)) {
        m_lastError = path + L": " + reason;
        return false;
    }
    m_lastError.clear();
    return true;
}

} // namespace tessel::access

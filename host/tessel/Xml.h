#pragma once

#include "tessel/Export.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessel::access {

namespace detail {
struct XmlDocState;
}

// A handle on one element of a document. A default-constructed handle is the null
// element: every query on it answers empty text, zero or another null element, and
// every change is ignored. A handle keeps its document alive.
class TESSEL_API CXmlElement {
public:
    CXmlElement() = default;

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const CXmlElement& other) const { return m_node == other.m_node; }

    // Element name, or "" for the null element.
    std::wstring GetElementName() const;
    // Text of the element's first text or CDATA child; "" when it has none.
    std::wstring GetElementText() const;
    void SetElementText(const std::wstring& text);

    // Attribute value, or "" when absent.
    std::wstring GetAttribute(const std::wstring& name) const;
    bool HasAttribute(const std::wstring& name) const;
    // Creates the attribute or replaces its value.
    void SetAttribute(const std::wstring& name, const std::wstring& value);
    bool RemoveAttribute(const std::wstring& name);
    // All attributes in document order.
    std::vector<std::pair<std::wstring, std::wstring>> GetAttributes() const;

    std::size_t GetChildElementCount() const;
    // Element child at index (elements only, text nodes are not counted); null when out of range.
    CXmlElement GetChildElementAt(std::size_t index) const;
    // First element child with exactly that name; null when there is none.
    CXmlElement GetChildElement(const std::wstring& name) const;
    std::vector<CXmlElement> GetChildElements() const;
    std::vector<CXmlElement> GetChildElements(const std::wstring& name) const;
    CXmlElement GetParent() const;

    // Appends a new element child and answers it (null on the null element).
    CXmlElement AppendChild(const std::wstring& name);
    // Appends a deep copy of an element of any document.
    CXmlElement AppendCopy(const CXmlElement& source);
    // Handles on a removed element or its descendants must not be used afterwards.
    bool RemoveChild(const CXmlElement& child);
    // Removes every child node, text included.
    void RemoveAllChildren();

private:
    friend struct detail::XmlDocState;
    friend class CXmlDocument;
    CXmlElement(std::shared_ptr<detail::XmlDocState> doc, void* node) : m_doc(std::move(doc)), m_node(node) {}

    std::shared_ptr<detail::XmlDocState> m_doc;
    void* m_node = nullptr;
};

// An XML document read from or written to a file or a text. Format 0 is plain XML,
// format 1 the project document; both are read the same way. Files are refused when
// larger than 256 MiB, nested deeper than 256 levels, not valid UTF-8, or carrying a
// duplicate attribute; the reason is kept in GetLastError.
class TESSEL_API CXmlDocument {
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Host path (Windows form). False when the file is missing, unreadable or malformed.
    bool LoadFile(const std::wstring& path, int format = 0);
    bool LoadString(const std::wstring& text);
    // Why the last load or save failed; "" after a success.
    const std::wstring& GetLastError() const;

    // Document element, or null when the document has none.
    CXmlElement GetElementRoot() const;
    // Replaces the whole document by a new, empty document element.
    CXmlElement CreateRoot(const std::wstring& name);

    // Serialised with the default options (declaration, tab indentation).
    std::wstring SaveToString() const;
    // Writes atomically: the old file stays whole when the write fails.
    bool SaveFile(const std::wstring& path);

private:
    std::shared_ptr<detail::XmlDocState> m_state;
    std::wstring m_lastError;
};

} // namespace tessel::access

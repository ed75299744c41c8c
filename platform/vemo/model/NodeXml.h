#pragma once

// Node trees to and from XML: pugixml trees (files), the foundation library's element
// handles (components' ReadFromElement/WriteToElement) and the file text. Platform-private.

#include "Node.h"

#include "tessel/Xml.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string_view>
#include <string>

namespace vemo {

class CLoadBuffer;

// The node tree of the document element and everything below it (one text per element:
// its first text or CDATA child), emptying document as it goes (its memory is given back
// while the node tree grows); document is reset at the end. Without a buffer the tree
// must have passed the XML safety checks (depth). With the buffer
// of a document from tessel::xml::ParseCheckedInplace, the checks of each element are
// made on the way and the buffer's pages are given back as their elements are converted;
// null when an element fails a check (the reason: LoadChecked of the same bytes). With
// roomForValues, cost rows get room for the formula and the second and third values.
std::unique_ptr<CNode> TakeFromPugi(pugi::xml_document& document, CLoadBuffer* buffer = nullptr,
                                    bool roomForValues = false);
std::unique_ptr<CNode> FromElement(const tessel::access::CXmlElement& element);
// Writes node's attributes, text and children into element (element's name unchanged).
void ToElement(const CNode& node, tessel::access::CXmlElement& element);

inline constexpr int kMaxWriteDepth = 256;
// The whole document text with declaration and tab indentation. False when the tree is
// deeper than kMaxWriteDepth (a file that could not be read back).
bool WriteDocument(const CNode& root, std::string& out);
// Whether the tree is deeper than kMaxWriteDepth (WriteDocument would refuse it).
bool TooDeepToWrite(const CNode& root);
// The same text handed to write in pieces of about a MiB, in order, so that it never
// needs the memory of the whole text: false when write answers false or the tree is
// too deep (what was written is then incomplete).
bool WriteDocument(const CNode& root, const std::function<bool(std::string_view)>& write);

} // namespace vemo

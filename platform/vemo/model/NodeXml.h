#pragma once

// Node trees to and from XML: the foundation library's element handles (components'
// ReadFromElement/WriteToElement) and the file text (files are read by NodeReader.h).
// Platform-private.

#include "Node.h"

#include "tessel/Xml.h"

#include <functional>
#include <memory>
#include <string_view>
#include <string>

namespace vemo {

// The element and everything below it as nodes of the store.
CNode* FromElement(CNodeStore& store, const tessel::access::CXmlElement& element);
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

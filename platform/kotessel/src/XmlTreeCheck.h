#pragma once

// The checks of a document shared by the copying and the in-place loaders: those made
// on the bytes before any tree exists, and those that need the parsed tree.

#include "tessel/XmlSafety.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tessel::xml::detail {

// Before parsing: not empty, at most kMaxXmlBytes, not UTF-16, no NUL, valid UTF-8,
// nested at most kMaxXmlDepth deep. False with the reason and byte offset.
bool CheckBytes(std::string_view bytes, std::wstring& reason);

// After parsing: exactly one document element and no text beside it, no element deeper
// than kMaxXmlDepth, no duplicate attribute. Walks the tree without recursion; false with the reason (and byte offset) of the
// first fault.
bool CheckTree(const pugi::xml_document& doc, std::wstring& reason);

} // namespace tessel::xml::detail

#pragma once

// The checks of a parsed document that need its tree: exactly one document element
// and no text beside it, no element deeper than kMaxXmlDepth, no duplicate attribute.
// Shared by the copying and the in-place loaders.

#include "tessel/XmlSafety.h"

#include <pugixml.hpp>

#include <string>

namespace tessel::xml::detail {

// Walks the tree without recursion; false with the reason (and byte offset) of the
// first fault.
bool CheckTree(const pugi::xml_document& doc, std::wstring& reason);

} // namespace tessel::xml::detail

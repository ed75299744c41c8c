#pragma once

// Safe XML loading for the platform's libraries (platform code only; includes pugixml).
//
// Before a tree is built the bytes are refused when larger than kMaxXmlBytes, not
// well-formed UTF-8, or nested deeper than kMaxXmlDepth elements (a pre-scan that
// skips comments, CDATA, processing instructions, DOCTYPE and quoted attribute
// values). After parsing, the tree is refused when an element carries the same
// attribute twice, or when there is no or more than one document element. The parse
// uses pugixml's default options in UTF-8. On failure the document is left empty and
// error says why, with a byte offset where there is one.

#include "tessel/Export.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::xml {

inline constexpr std::size_t kMaxXmlBytes = std::size_t{256} * 1024 * 1024;
inline constexpr int kMaxXmlDepth = 256;

TESSEL_API bool LoadChecked(pugi::xml_document& doc, std::string_view utf8Bytes, std::wstring& error);
// Reads a file (refused before reading when too large) and loads it as LoadChecked
// does; error starts with the path.
TESSEL_API bool LoadFileChecked(pugi::xml_document& doc, const std::string& posixPath, std::wstring& error);

} // namespace tessel::xml

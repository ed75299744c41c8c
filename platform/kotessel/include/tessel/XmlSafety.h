#pragma once

// Safe XML loading for the platform's libraries (platform code only; includes pugixml).
//
// Before a tree is built the bytes are refused when larger than kMaxXmlBytes, not
// well-formed UTF-8, nested deeper than kMaxXmlDepth elements, holding text outside the
// document element or a character reference to U+0000, or when the tree they describe
// would need more than kMaxXmlTreeBytes (a pre-scan that skips comments, CDATA,
// processing instructions, DOCTYPE and quoted attribute values). After parsing, the
// tree is refused when an element carries the same attribute twice, or when there is
// no or more than one document element; every attribute value and text that holds a
// code point XML 1.0 cannot hold (see tessel::text::IsXmlChar; character references
// can name any number) has it replaced by U+FFFD, so a loaded tree always saves as a
// document that loads again. The parse uses pugixml's default options in UTF-8. On
// failure the document is left empty and error says why, with a byte offset where
// there is one. Running out of memory throws std::bad_alloc.

#include "tessel/Export.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::xml {

inline constexpr std::size_t kMaxXmlBytes = std::size_t{256} * 1024 * 1024;
inline constexpr int kMaxXmlDepth = 256;
// The memory budget of one tree, estimated before parsing from what the pre-scan
// counts, at pugixml's sizes: kXmlNodeBytes per element and per text, kXmlAttributeBytes
// per attribute.
inline constexpr std::size_t kMaxXmlTreeBytes = std::size_t{1} << 30;
inline constexpr std::size_t kXmlNodeBytes = 64;
inline constexpr std::size_t kXmlAttributeBytes = 40;

TESSEL_API bool LoadChecked(pugi::xml_document& doc, std::string_view utf8Bytes, std::wstring& error);
// Which of LoadChecked's checks refuses the bytes: those of the bytes before any parse
// (size, UTF-16, NUL, UTF-8, nesting seen in the bytes, references to U+0000, text
// outside the document element, the memory budget), the syntax, the document's top
// level (no or several document elements), or an element of the tree (nesting,
// duplicate attribute); None when it accepts them.
enum class RefusalStage { None, Bytes, Syntax, TopLevel, Element };
// Why LoadChecked refuses the bytes, with the reason of the first check that does, in
// its order (reason empty when it accepts them). overBudget, when given, tells a refusal
// for the tree's memory budget (kMaxXmlTreeBytes) from the others. For readers of their
// own that refuse what LoadChecked refuses and word it as it does.
TESSEL_API RefusalStage ExplainRefusal(std::string_view utf8Bytes, std::wstring& reason, bool* overBudget = nullptr);
// Reads a file (refused before reading when too large) and loads it as LoadChecked
// does; error starts with the path.
TESSEL_API bool LoadFileChecked(pugi::xml_document& doc, const std::string& posixPath, std::wstring& error);

} // namespace tessel::xml

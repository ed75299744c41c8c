#pragma once

// Safe XML loading into a buffer the caller owns (platform code only; includes pugixml).
//
// The same checks as LoadChecked (tessel/XmlSafety.h), in the same order and with the
// same reasons: before a tree is built the bytes are refused when larger than
// kMaxXmlBytes, UTF-16, holding a NUL, not well-formed UTF-8, or nested deeper than
// kMaxXmlDepth; after parsing, the tree is refused when an element carries the same
// attribute twice, or when there is no or more than one document element, and values
// are made XML text as LoadChecked makes them; the budget of the tree's memory too. The parse
// uses pugixml's default options in UTF-8, in place: the tree's names and values point
// into buffer, so buffer must outlive doc (or its reset) and its bytes are changed.
// One difference in the reasons: a parse error names its byte offset but no line, as
// the bytes before it have been changed by then.

#include "tessel/Export.h"
#include "tessel/XmlSafety.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace tessel::xml {

// overBudget, when given, tells a refusal for the tree's memory budget (kMaxXmlTreeBytes)
// from the others.
TESSEL_API bool LoadCheckedInplace(pugi::xml_document& doc, char* buffer, std::size_t size, std::wstring& error,
                                   bool* overBudget = nullptr);

// LoadCheckedInplace without the checks of each element, for a caller that converts every
// element of the tree anyway and makes them there, in the same walk: an element nested
// deeper than kMaxXmlDepth or carrying an attribute twice refuses the document, and every
// attribute value and element text it keeps is made XML text (tessel::text::ToXmlText
// where tessel::text::FindNonXmlText finds a fault). The checks of the bytes and of the
// document element are made here.
TESSEL_API bool ParseCheckedInplace(pugi::xml_document& doc, char* buffer, std::size_t size, std::wstring& error,
                                    bool* overBudget = nullptr);

} // namespace tessel::xml

#pragma once

#include <string_view>

namespace tessel::xml {

// True for a name the XML writer can write back as an element or attribute name:
// starts with a letter, '_', ':' or any non-ASCII character, continues with those,
// digits, '-' and '.'. Non-ASCII characters are taken as name characters (CJK names
// are common in our documents).
bool IsXmlName(std::string_view utf8Name);

} // namespace tessel::xml

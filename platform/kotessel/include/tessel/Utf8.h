#pragma once

// UTF-32 (wchar_t) <-> UTF-8 at the platform's edges. Platform code only: the module
// never converts text itself.
//
// Policy: invalid input never throws and never passes through. Every ill-formed
// UTF-8 sequence (overlong, truncated, surrogate code point, above U+10FFFF, stray
// continuation byte) becomes one U+FFFD; a wchar_t that is a surrogate or above
// U+10FFFF is written as U+FFFD. NUL is an ordinary character.

#include "tessel/Export.h"

#include <string>
#include <string_view>

namespace tessel::text {

TESSEL_API std::string ToUtf8(std::wstring_view text);
TESSEL_API std::wstring FromUtf8(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
TESSEL_API bool IsValidUtf8(std::string_view bytes);

// What an XML text (attribute value or element text) may hold: the characters of XML
// 1.0, that is every code point except NUL, the control characters other than tab,
// line feed and carriage return, U+FFFE, U+FFFF, surrogates and anything above
// U+10FFFF. The conversions below replace each other code point by U+FFFD.
TESSEL_API bool IsXmlChar(char32_t c);
// ToUtf8 with every code point that is not an XML character written as U+FFFD.
TESSEL_API std::string ToXmlUtf8(std::wstring_view text);
// The length of ToXmlUtf8(text), and ToXmlUtf8 written to out (room for that length);
// answers the end of what was written.
TESSEL_API std::size_t XmlUtf8Size(std::wstring_view text);
TESSEL_API char* WriteXmlUtf8(std::wstring_view text, char* out);
// Offset of the first byte that is not part of a well-formed UTF-8 sequence of an XML
// character; npos when there is none.
TESSEL_API std::size_t FindNonXmlText(std::string_view bytes);
// The bytes with each ill-formed sequence and each code point that is not an XML
// character replaced by one U+FFFD. A lead byte of 0xF0 or above takes up to three
// continuation bytes with it, which is how a parser writes a character reference
// beyond U+FFFF (even one above U+10FFFF).
TESSEL_API std::string ToXmlText(std::string_view bytes);

} // namespace tessel::text

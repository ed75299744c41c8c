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

} // namespace tessel::text

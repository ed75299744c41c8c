#pragma once

// Word lists in one text: "北京,上海" holds two words with separator ",". Words are
// numbered from 1; empty words count ("a,,b" holds 3 words, the 2nd empty); an empty
// text holds no word; a text without separator is one word.

#include "tessel/Export.h"

#include <string>

namespace tessel::commkit {

class TESSEL_API CStringToolkit {
public:
    // An empty separator makes the whole text one word.
    static int CountWord(const std::wstring& text, const std::wstring& separator);
    static int CountWord(const std::wstring& text, wchar_t separator);
    // Word at a position counted from 1; "" when out of range.
    static std::wstring ReadWord(const std::wstring& text, int index, const std::wstring& separator);
    static std::wstring ReadWord(const std::wstring& text, int index, wchar_t separator);
};

} // namespace tessel::commkit

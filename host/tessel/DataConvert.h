#pragma once

// Number to text and back, never depending on the locale: '.' is the decimal point,
// ',' the thousands separator. Values are rounded half away from zero on their
// shortest exact decimal form (2.675 with 2 decimals gives "2.68"). Not a number and
// infinities give "0"; a result that rounds to zero carries no sign.

#include "tessel/Export.h"

#include <string>

namespace tessel::commkit {

class TESSEL_API DataConvert {
public:
    // Amounts. precision >= 0: exactly that many decimals ("1234.50").
    // precision -1: at most 2 decimals, trailing zeros removed ("1234.5", "100").
    static std::wstring Float2Text(double value, int precision, bool groupThousands);
    // Quantities and factors. precision >= 0: at most that many decimals, trailing zeros
    // removed. precision -1: 15 significant digits, trailing zeros removed ("2.5", "0.1").
    // Never in exponent form.
    static std::wstring Float2TextEx(double value, int precision, bool groupThousands);
};

// Reads a number as _wtof does: leading blanks, a sign, digits with one '.', then an
// exponent; stops at the first character that does not fit. Nothing readable gives 0;
// a value beyond the double range gives an infinity of its sign.
TESSEL_API double Wtof(const std::wstring& text);

} // namespace tessel::commkit

#pragma once

// Exact decimal numbers for amounts, quantities, prices and rates: a value with at most
// 12 decimals and a magnitude below 10^26, so a sum of amounts is exact and rounding to
// the cent is the rounding a person does on paper, at any magnitude (a double holds no
// cent above 9 × 10^13 and turns 1.005 into 1.00499999...). Text is read and written
// without the locale: '.' is the decimal point, never ','. Platform code only.

#include "tessel/Export.h"

#include <compare>
#include <string>
#include <string_view>

namespace tessel::number {

// GCC and Clang's 128-bit integers; __extension__ keeps -Wpedantic quiet about them.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

class TESSEL_API Decimal {
public:
    static constexpr int kDecimals = 12;
    // Values are below 10^26 in magnitude; an operation that would leave the range fails.
    static constexpr int kMaxIntegerDigits = 26;

    constexpr Decimal() = default;
    static Decimal FromInteger(long long value);

    // A plain decimal ("1260", "-28.60", ".5", " 12 "), or one in exponent form as older
    // files hold it ("5e+05", "8.72E9"): blanks around, one sign, digits with at most one
    // '.', then an optional exponent. Not a number, infinities, hexadecimal, a ',' and an
    // empty text are refused, and so is a value out of range. Decimals past the twelfth
    // are rounded half away from zero. On false, value is unchanged.
    static bool Parse(std::string_view text, Decimal& value);
    static bool Parse(std::wstring_view text, Decimal& value);
    // The decimal a double stands for: its shortest text that reads back as the same
    // double (0.1 is 0.1, not 0.1000000000000000055...). False for not-a-number,
    // infinities and values out of range.
    static bool FromDouble(double number, Decimal& value);

    // The nearest double.
    double ToDouble() const;
    // Plain decimal text with no exponent and no trailing zero decimals ("-1234.5", "0",
    // "100000000000000000").
    std::string ToString() const;
    // With exactly that many decimals (0 to 12), rounded half away from zero ("1234.50").
    std::string ToString(int decimals) const;
    std::wstring ToWString() const;

    // Rounded half away from zero to that many decimals (0 to 12): 2.675 → 2.68,
    // -0.005 → -0.01.
    Decimal Rounded(int decimals) const;

    bool IsZero() const { return m_raw == 0; }
    bool IsNegative() const { return m_raw < 0; }
    Decimal operator-() const;
    std::strong_ordering operator<=>(const Decimal& other) const { return m_raw <=> other.m_raw; }
    bool operator==(const Decimal& other) const { return m_raw == other.m_raw; }

    // Each false, with result unchanged, when the result is out of range; Multiply and
    // Divide round half away from zero at the twelfth decimal; Divide is false for a
    // zero divisor too.
    static bool Add(const Decimal& a, const Decimal& b, Decimal& result);
    static bool Subtract(const Decimal& a, const Decimal& b, Decimal& result);
    static bool Multiply(const Decimal& a, const Decimal& b, Decimal& result);
    static bool Divide(const Decimal& a, const Decimal& b, Decimal& result);

private:
    // The value × 10^12.
    Int128 m_raw = 0;
};

} // namespace tessel::number

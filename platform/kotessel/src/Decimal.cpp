#include "tessel/Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tessel::number {

namespace {

constexpr UInt128 Pow10(int n)
{
    UInt128 value = 1;
    for (int i = 0; i < n; ++i)
        value *= 10;
    return value;
}

constexpr UInt128 kScale = Pow10(Decimal::kDecimals);

// The units of rounding, 10^0 to 10^12, made once: rounding is done for every amount.
struct RoundingUnits {
    std::uint64_t of[Decimal::kDecimals + 1] = {};
    constexpr RoundingUnits()
    {
        for (int n = 0; n <= Decimal::kDecimals; ++n)
            of[n] = std::uint64_t(Pow10(n));
    }
};
constexpr RoundingUnits kRoundingUnits;
// Raw magnitudes stay below 10^(26 + 12) = 10^38, which fits 127 bits.
constexpr UInt128 kLimit = Pow10(Decimal::kMaxIntegerDigits + Decimal::kDecimals);

UInt128 Magnitude(Int128 raw) { return raw < 0 ? UInt128(0) - UInt128(raw) : UInt128(raw); }

bool Signed(UInt128 magnitude, bool negative, Int128& raw)
{
    if (magnitude >= kLimit)
        return false;
    raw = negative ? -Int128(magnitude) : Int128(magnitude);
    return true;
}

// Unsigned 256-bit numbers as four 64-bit limbs, least significant first: just what an
// exact product and quotient of two raw values need.
using U256 = std::array<std::uint64_t, 4>;

U256 Multiply128(UInt128 a, UInt128 b)
{
    const std::uint64_t a0 = std::uint64_t(a), a1 = std::uint64_t(a >> 64);
    const std::uint64_t b0 = std::uint64_t(b), b1 = std::uint64_t(b >> 64);
    const UInt128 p00 = UInt128(a0) * b0, p01 = UInt128(a0) * b1, p10 = UInt128(a1) * b0, p11 = UInt128(a1) * b1;
    U256 r{};
    r[0] = std::uint64_t(p00);
    UInt128 middle = (p00 >> 64) + std::uint64_t(p01) + std::uint64_t(p10);
    r[1] = std::uint64_t(middle);
    UInt128 high = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + std::uint64_t(p11);
    r[2] = std::uint64_t(high);
    r[3] = std::uint64_t((high >> 64) + (p11 >> 64));
    return r;
}

// Quotient of n by d (d > 0, d < 2^127) rounded half away from zero; false when it
// does not fit 128 bits.
bool DivideRounded(const U256& n, UInt128 d, UInt128& quotient)
{
    U256 q{};
    UInt128 remainder = 0;
    if (n[2] == 0 && n[3] == 0) {
        // The usual case (amounts times rates): the numerator fits 128 bits.
        const UInt128 numerator = (UInt128(n[1]) << 64) | n[0];
        const UInt128 whole = numerator / d;
        remainder = numerator - whole * d;
        q[0] = std::uint64_t(whole);
        q[1] = std::uint64_t(whole >> 64);
    } else if ((d >> 64) == 0) {
        // A divisor of one limb (the scale, 10^12): long division limb by limb.
        const std::uint64_t divisor = std::uint64_t(d);
        UInt128 rest = 0;
        for (int limb = 3; limb >= 0; --limb) {
            const UInt128 part = (rest << 64) | n[limb];
            q[limb] = std::uint64_t(part / divisor);
            rest = part % divisor;
        }
        remainder = rest;
    } else {
        for (int bit = 255; bit >= 0; --bit) {
            // remainder < d < 2^127, so doubling it cannot overflow.
            remainder = (remainder << 1) | ((n[bit / 64] >> (bit % 64)) & 1u);
            if (remainder >= d) {
                remainder -= d;
                q[bit / 64] |= std::uint64_t(1) << (bit % 64);
            }
        }
    }
    if (q[2] != 0 || q[3] != 0)
        return false;
    quotient = (UInt128(q[1]) << 64) | q[0];
    if (remainder >= d - remainder) { // 2 × remainder ≥ d: half or more rounds up
        if (quotient == ~UInt128(0))
            return false;
        ++quotient;
    }
    return true;
}

template <typename Char>
bool ParseText(std::basic_string_view<Char> text, Int128& raw)
{
    std::size_t i = 0, end = text.size();
    const auto blank = [](Char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The digits without the point, the position of the point among them.
    std::string digits;
    long point = -1;
    for (; i < end; ++i) {
        const Char c = text[i];
        if (c >= '0' && c <= '9')
            digits.push_back(static_cast<char>(c));
        else if (c == '.' && point < 0)
            point = static_cast<long>(digits.size());
        else
            break;
    }
    if (digits.empty())
        return false;
    if (point < 0)
        point = static_cast<long>(digits.size());
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        long exponent = 0;
        bool any = false;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
            any = true;
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (!any)
            return false;
        point += negativeExponent ? -exponent : exponent;
    }
    if (i != end)
        return false;
    // Leading zeros say nothing; they would only count against the range.
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    if (first == digits.size()) {
        raw = 0;
        return true;
    }
    // The value is 0.digits[first..] × 10^(point - first).
    const long integerDigits = point - static_cast<long>(first);
    if (integerDigits > Decimal::kMaxIntegerDigits)
        return false;
    UInt128 magnitude = 0;
    long position = integerDigits; // digits left of the point still to come
    bool roundUp = false;
    for (std::size_t k = first; k < digits.size(); ++k, --position) {
        if (position <= -Decimal::kDecimals) {
            roundUp = digits[k] >= '5';
            break;
        }
        magnitude = magnitude * 10 + static_cast<unsigned>(digits[k] - '0');
    }
    // Digits that ran out before the twelfth decimal count as zeros.
    for (; position > -Decimal::kDecimals; --position)
        magnitude *= 10;
    // A first digit past the thirteenth decimal is less than half of the twelfth.
    if (integerDigits < -Decimal::kDecimals)
        roundUp = false;
    if (roundUp)
        ++magnitude;
    return Signed(magnitude, negative, raw);
}

// The decimal digits of value written to end at the latest; answers where they begin.
char* WriteDigits(UInt128 value, char* end)
{
    char* at = end;
    if (value >> 64 == 0) {
        // The common case, in 64-bit arithmetic only.
        std::uint64_t small = std::uint64_t(value);
        do {
            *--at = static_cast<char>('0' + small % 10);
            small /= 10;
        } while (small != 0);
        return at;
    }
    // Eighteen digits at a time through 64-bit arithmetic, written from the end.
    constexpr std::uint64_t kChunk = 1000000000000000000ull; // 10^18
    do {
        std::uint64_t chunk = std::uint64_t(value % kChunk);
        value /= kChunk;
        for (int i = 0; i < 18 && (chunk != 0 || value != 0); ++i) {
            *--at = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    } while (value != 0);
    if (at == end)
        *--at = '0';
    return at;
}

std::string Digits(UInt128 value)
{
    char buffer[48];
    char* end = buffer + sizeof buffer;
    return std::string(WriteDigits(value, end), end);
}

} // namespace

Decimal Decimal::FromInteger(long long value)
{
    Decimal d;
    d.m_raw = Int128(value) * Int128(kScale);
    return d;
}

bool Decimal::Parse(std::string_view text, Decimal& value)
{
    Int128 raw = 0;
    if (!ParseText(text, raw))
        return false;
    value.m_raw = raw;
    return true;
}

bool Decimal::Parse(std::wstring_view text, Decimal& value)
{
    Int128 raw = 0;
    if (!ParseText(text, raw))
        return false;
    value.m_raw = raw;
    return true;
}

bool Decimal::FromDouble(double number, Decimal& value)
{
    if (!std::isfinite(number))
        return false;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (result.ec != std::errc())
        return false;
    return Parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), value);
}

double Decimal::ToDouble() const
{
    const std::string text = ToString();
    double number = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

std::string Decimal::ToString() const
{
    // ToString(kDecimals) without its trailing zero decimals, written from the end into
    // one buffer.
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    const UInt128 magnitude = Magnitude(m_raw);
    const bool small = magnitude >> 64 == 0;
    std::uint64_t fraction = small ? std::uint64_t(magnitude) % std::uint64_t(kScale) : std::uint64_t(magnitude % kScale);
    const UInt128 integer = small ? UInt128(std::uint64_t(magnitude) / std::uint64_t(kScale)) : magnitude / kScale;
    int decimals = kDecimals;
    while (decimals > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
        *--at = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    if (decimals > 0)
        *--at = '.';
    at = WriteDigits(integer, at);
    if (m_raw < 0)
        *--at = '-';
    return std::string(at, end);
}

std::string Decimal::ToString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > kDecimals)
        decimals = kDecimals;
    const Decimal rounded = Rounded(decimals);
    const UInt128 magnitude = Magnitude(rounded.m_raw);
    std::string integer = Digits(magnitude / kScale);
    std::string fraction = Digits(magnitude % kScale);
    fraction.insert(fraction.begin(), static_cast<std::size_t>(kDecimals) - fraction.size(), '0');
    fraction.resize(static_cast<std::size_t>(decimals));
    std::string text = rounded.m_raw < 0 ? "-" : "";
    text += integer;
    if (decimals > 0)
        text += "." + fraction;
    return text;
}

std::wstring Decimal::ToWString() const
{
    const std::string text = ToString();
    return std::wstring(text.begin(), text.end());
}

Decimal Decimal::Rounded(int decimals) const
{
    if (decimals >= kDecimals)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const UInt128 unit = kRoundingUnits.of[kDecimals - decimals];
    UInt128 magnitude = Magnitude(m_raw);
    // The unit is at most 10^12: a magnitude of 64 bits needs no 128-bit division.
    const UInt128 rest = magnitude >> 64 == 0 ? UInt128(std::uint64_t(magnitude) % std::uint64_t(unit)) : magnitude % unit;
    magnitude -= rest;
    if (rest >= unit - rest)
        magnitude += unit;
    Decimal d;
    // A value just below the range may round onto its edge: it stays representable.
    d.m_raw = m_raw < 0 ? -Int128(magnitude) : Int128(magnitude);
    return d;
}

Decimal Decimal::operator-() const
{
    Decimal d;
    d.m_raw = -m_raw;
    return d;
}

bool Decimal::Add(const Decimal& a, const Decimal& b, Decimal& result)
{
    Int128 sum = 0;
    if (__builtin_add_overflow(a.m_raw, b.m_raw, &sum) || Magnitude(sum) >= kLimit)
        return false;
    result.m_raw = sum;
    return true;
}

bool Decimal::Subtract(const Decimal& a, const Decimal& b, Decimal& result) { return Add(a, -b, result); }

bool Decimal::Multiply(const Decimal& a, const Decimal& b, Decimal& result)
{
    const UInt128 x = Magnitude(a.m_raw), y = Magnitude(b.m_raw);
    if ((x >> 64) == 0 && (y >> 64) == 0) {
        // Two 64-bit magnitudes (values below 1.8 × 10^7, most amounts and rates): their
        // product fits 128 bits, and the quotient rounds as DivideRounded rounds it.
        const UInt128 product = UInt128(std::uint64_t(x)) * std::uint64_t(y);
        UInt128 quotient = product / kScale;
        const UInt128 remainder = product - quotient * kScale;
        if (remainder >= kScale - remainder)
            ++quotient;
        return Signed(quotient, (a.m_raw < 0) != (b.m_raw < 0) && quotient != 0, result.m_raw);
    }
    UInt128 quotient = 0;
    if (!DivideRounded(Multiply128(Magnitude(a.m_raw), Magnitude(b.m_raw)), kScale, quotient))
        return false;
    return Signed(quotient, (a.m_raw < 0) != (b.m_raw < 0) && quotient != 0, result.m_raw);
}

bool Decimal::Divide(const Decimal& a, const Decimal& b, Decimal& result)
{
    if (b.m_raw == 0)
        return false;
    const UInt128 x = Magnitude(a.m_raw), y = Magnitude(b.m_raw);
    if ((x >> 64) == 0 && (y >> 64) == 0 && std::uint64_t(y) % std::uint64_t(kScale) == 0) {
        // By a whole number k (a percent's 100): a × 10^12 / (k × 10^12) is a / k, with the
        // same remainder against the divisor, so it rounds the same in 64 bits.
        const std::uint64_t n = std::uint64_t(x), k = std::uint64_t(y) / std::uint64_t(kScale);
        std::uint64_t quotient = n / k;
        const std::uint64_t remainder = n - quotient * k;
        if (remainder >= k - remainder)
            ++quotient;
        return Signed(quotient, (a.m_raw < 0) != (b.m_raw < 0) && quotient != 0, result.m_raw);
    }
    UInt128 quotient = 0;
    if (!DivideRounded(Multiply128(Magnitude(a.m_raw), kScale), Magnitude(b.m_raw), quotient))
        return false;
    return Signed(quotient, (a.m_raw < 0) != (b.m_raw < 0) && quotient != 0, result.m_raw);
}

} // namespace tessel::number

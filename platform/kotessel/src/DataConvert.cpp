#include "tessel/DataConvert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tessel::commkit {

namespace {

constexpr int kMaxDecimals = 20;
constexpr int kDefaultAmountDecimals = 2;
constexpr int kDefaultSignificantDigits = 15;

// A decimal 0.d1d2d3... x 10^point with no trailing zero digits; no digits is zero.
struct Decimal {
    std::string digits;
    long point = 0;
    bool negative = false;
};

// The shortest decimal form that reads back as the same double.
Decimal Shortest(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    d.point = std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps the first keep digits, rounding half away from zero.
void RoundToDigits(Decimal& d, long keep)
{
    if (keep >= static_cast<long>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

void RoundToDecimals(Decimal& d, int decimals) { RoundToDigits(d, d.point + decimals); }

std::wstring Format(const Decimal& d, int minDecimals, bool groupThousands)
{
    std::string integer;
    std::string fraction;
    const long n = static_cast<long>(d.digits.size());
    if (d.digits.empty()) {
        integer = "0";
    } else if (d.point <= 0) {
        integer = "0";
        fraction.assign(static_cast<std::size_t>(-d.point), '0');
        fraction += d.digits;
    } else {
        integer = d.digits.substr(0, static_cast<std::size_t>(std::min(d.point, n)));
        if (d.point > n) integer.append(static_cast<std::size_t>(d.point - n), '0');
        if (d.point < n) fraction = d.digits.substr(static_cast<std::size_t>(d.point));
    }
    if (static_cast<int>(fraction.size()) < minDecimals) fraction.append(minDecimals - fraction.size(), '0');

    std::wstring out;
    if (d.negative && !d.digits.empty()) out.push_back(L'-');
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (groupThousands && i > 0 && (integer.size() - i) % 3 == 0) out.push_back(L',');
        out.push_back(static_cast<wchar_t>(integer[i]));
    }
    if (!fraction.empty()) {
        out.push_back(L'.');
        for (char c : fraction) out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

int ClampDecimals(int precision) { return std::min(precision, kMaxDecimals); }

} // namespace

std::wstring DataConvert::Float2Text(double value, int precision, bool groupThousands)
{
    if (!std::isfinite(value)) value = 0;
    Decimal d = Shortest(value);
    if (precision < 0) {
        RoundToDecimals(d, kDefaultAmountDecimals);
        return Format(d, 0, groupThousands);
    }
    const int decimals = ClampDecimals(precision);
    RoundToDecimals(d, decimals);
    return Format(d, decimals, groupThousands);
}

std::wstring DataConvert::Float2TextEx(double value, int precision, bool groupThousands)
{
    if (!std::isfinite(value)) value = 0;
    Decimal d = Shortest(value);
    if (precision < 0)
        RoundToDigits(d, kDefaultSignificantDigits);
    else
        RoundToDecimals(d, ClampDecimals(precision));
    return Format(d, 0, groupThousands);
}

double Wtof(const std::wstring& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto isBlank = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';

    std::string number; // ASCII, without sign
    // Decimal exponent of the leading non-zero digit plus one: the number of integer
    // digits from it on, or minus the zeros after the point before it.
    long magnitude = 0;
    bool seenNonZero = false;
    bool anyDigit = false;
    for (; i < n && isDigit(text[i]); ++i) {
        number.push_back(static_cast<char>(text[i]));
        anyDigit = true;
        if (seenNonZero)
            ++magnitude;
        else if (text[i] != L'0') {
            seenNonZero = true;
            magnitude = 1;
        }
    }
    long fractionZeros = 0;
    if (i < n && text[i] == L'.') {
        number.push_back('.');
        for (++i; i < n && isDigit(text[i]); ++i) {
            number.push_back(static_cast<char>(text[i]));
            anyDigit = true;
            if (!seenNonZero) {
                if (text[i] != L'0') {
                    seenNonZero = true;
                    magnitude = -fractionZeros;
                } else {
                    ++fractionZeros;
                }
            }
        }
    }
    if (!anyDigit) return 0.0;

    long exponent = 0;
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (text[j] == L'+' || text[j] == L'-')) expNegative = text[j++] == L'-';
        if (j < n && isDigit(text[j])) {
            for (; j < n && isDigit(text[j]); ++j)
                exponent = std::min(exponent * 10 + (text[j] - L'0'), 1000000L);
            if (expNegative) exponent = -exponent;
            number += 'e' + std::to_string(exponent);
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = seenNonZero && magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

} // namespace tessel::commkit

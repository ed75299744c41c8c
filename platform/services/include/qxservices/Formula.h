#pragma once

// The arithmetic of cost-table formulas: numbers, row codes, + - * / (also × ÷ −),
// parentheses, unary signs and a postfix percent ("9%" is 0.09). The arithmetic is
// exact decimal arithmetic (tessel::number::Decimal): the same text gives the same
// amount on every machine and in every locale. Platform code only.

#include "sof/framework/Export.h"
#include "tessel/Decimal.h"

#include <functional>
#include <string>
#include <vector>

namespace qxservices::formula {

// Deeper nesting of parentheses and signs is refused, so no formula can exhaust the stack.
inline constexpr int kMaxDepth = 64;

// A formula in postfix order, ready to be evaluated any number of times.
struct CORVID_API Parsed {
    enum class Op { Number, Code, Add, Subtract, Multiply, Divide, Negate, Percent };
    struct Step {
        Op op;
        tessel::number::Decimal number;
        int code = -1; // index into codes
    };
    std::vector<Step> steps;
    // Every code the formula names, each once, in order of appearance.
    std::vector<std::wstring> codes;
    bool Empty() const { return steps.empty(); }
};

// False with a reason ("第 3 个字符处缺少运算数") when the text is no formula. An empty or
// blank text parses to the empty formula. Time and memory are linear in the text.
CORVID_API bool Parse(const std::wstring& text, Parsed& parsed, std::wstring& error);

// The value, with the codes' values from value(index into parsed.codes). False with a
// reason on a division by zero or a result beyond the range of numbers (10^26). The
// empty formula is 0.
CORVID_API bool Evaluate(const Parsed& parsed, const std::function<tessel::number::Decimal(int)>& value,
                         tessel::number::Decimal& result, std::wstring& error);

// The text without the blanks (space, tab, U+3000) at either end.
CORVID_API std::wstring Trim(const std::wstring& text);

// A decimal number ("1.05", " 12 ", "+3", or "5e+05" as older files hold it); false for
// anything else ("NaN", "0x10", "1,5", "", a value beyond 10^26).
CORVID_API bool ReadNumber(const std::wstring& text, tessel::number::Decimal& number);

// An amount kept to the cent, half away from zero: 1.005 → 1.01, at any magnitude.
CORVID_API tessel::number::Decimal RoundToCent(const tessel::number::Decimal& value);

} // namespace qxservices::formula

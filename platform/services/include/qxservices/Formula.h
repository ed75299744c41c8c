#pragma once

// The arithmetic of cost-table formulas: numbers, row codes, + - * / (also × ÷ −),
// parentheses, unary signs and a postfix percent ("9%" is 0.09). Platform code only.

#include "sof/framework/Export.h"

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
        double number = 0.0;
        int code = -1; // index into codes
    };
    std::vector<Step> steps;
    // Every code the formula names, each once, in order of appearance.
    std::vector<std::wstring> codes;
    bool Empty() const { return steps.empty(); }
};

// False with a reason ("第 3 个字符处缺少运算数") when the text is no formula. An empty or
// blank text parses to the empty formula.
CORVID_API bool Parse(const std::wstring& text, Parsed& parsed, std::wstring& error);

// The value, with the codes' values from value(index into parsed.codes). False with a
// reason on a division by zero or a result beyond the range of numbers. The empty
// formula is 0.
CORVID_API bool Evaluate(const Parsed& parsed, const std::function<double(int)>& value, double& result,
                         std::wstring& error);

// The text without the blanks (space, tab, U+3000) at either end.
CORVID_API std::wstring Trim(const std::wstring& text);

// A plain decimal number ("1.05", " 12 ", "+3"), finite; false for anything else.
CORVID_API bool ReadNumber(const std::wstring& text, double& number);

// An amount kept to the cent, half away from zero; 1.005 (stored as 1.00499999...)
// rounds as a person would round it.
CORVID_API double RoundToCent(double value);

} // namespace qxservices::formula

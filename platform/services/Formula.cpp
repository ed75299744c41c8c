#include "qxservices/Formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qxservices::formula {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\u3000'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsOperator(wchar_t c)
{
    return c == L'+' || c == L'-' || c == L'*' || c == L'/' || c == L'(' || c == L')' || c == L'%'
           || c == L'\u00D7' || c == L'\u00F7' || c == L'\u2212';
}
// Codes start with a letter or any non-ASCII character that is no operator ("CS01",
// "GF1.1", "人工费") and go on with letters, digits, '_' and '.'.
bool IsCodeStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'
           || (c >= 0x80 && !IsOperator(c) && !IsSpace(c));
}
bool IsCodeChar(wchar_t c) { return IsCodeStart(c) || IsDigit(c) || c == L'.'; }

class Parser {
public:
    Parser(const std::wstring& text, Parsed& out) : m_text(text), m_out(out) {}

    bool Run(std::wstring& error)
    {
        SkipSpace();
        if (m_pos == m_text.size())
            return true;
        if (!Expression(0)) {
            error = m_error;
            return false;
        }
        SkipSpace();
        if (m_pos < m_text.size()) {
            const wchar_t c = m_text[m_pos];
            if (c == L')')
                error = At(L"多余的右括号");
            else if (IsOperator(c) || IsDigit(c) || c == L'.' || IsCodeStart(c))
                error = At(L"缺少运算符");
            else
                error = At(L"有无法识别的字符");
            return false;
        }
        return true;
    }

private:
    std::wstring At(const std::wstring& what) const
    {
        if (m_pos >= m_text.size())
            return L"公式末尾" + what;
        return L"第 " + std::to_wstring(m_pos + 1) + L" 个字符“" + std::wstring(1, m_text[m_pos]) + L"”处" + what;
    }
    bool Fail(const std::wstring& what)
    {
        if (m_error.empty())
            m_error = At(what);
        return false;
    }
    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    wchar_t Peek()
    {
        SkipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : L'\0';
    }
    void Emit(Parsed::Op op, double number = 0.0, int code = -1) { m_out.steps.push_back({op, number, code}); }

    bool Expression(int depth)
    {
        if (!Term(depth))
            return false;
        for (;;) {
            const wchar_t c = Peek();
            if (c != L'+' && c != L'-' && c != L'\u2212')
                return true;
            ++m_pos;
            if (!Term(depth))
                return false;
            Emit(c == L'+' ? Parsed::Op::Add : Parsed::Op::Subtract);
        }
    }
    bool Term(int depth)
    {
        if (!Unary(depth))
            return false;
        for (;;) {
            const wchar_t c = Peek();
            if (c != L'*' && c != L'/' && c != L'\u00D7' && c != L'\u00F7')
                return true;
            ++m_pos;
            if (!Unary(depth))
                return false;
            Emit(c == L'*' || c == L'\u00D7' ? Parsed::Op::Multiply : Parsed::Op::Divide);
        }
    }
    bool Unary(int depth)
    {
        const wchar_t c = Peek();
        if (c == L'-' || c == L'+' || c == L'\u2212') {
            if (depth + 1 > kMaxDepth)
                return Fail(L"嵌套超过 " + std::to_wstring(kMaxDepth) + L" 层");
            ++m_pos;
            if (!Unary(depth + 1))
                return false;
            if (c != L'+')
                Emit(Parsed::Op::Negate);
            return true;
        }
        if (!Primary(depth))
            return false;
        while (Peek() == L'%') {
            ++m_pos;
            Emit(Parsed::Op::Percent);
        }
        return true;
    }
    bool Primary(int depth)
    {
        const wchar_t c = Peek();
        if (c == L'(') {
            if (depth + 1 > kMaxDepth)
                return Fail(L"嵌套超过 " + std::to_wstring(kMaxDepth) + L" 层");
            ++m_pos;
            if (!Expression(depth + 1))
                return false;
            if (Peek() != L')')
                return Fail(L"缺少右括号");
            ++m_pos;
            return true;
        }
        if (IsDigit(c) || c == L'.')
            return Number();
        if (IsCodeStart(c))
            return Code();
        return Fail(c == L'\0' || IsOperator(c) ? L"缺少运算数" : L"有无法识别的字符");
    }
    bool Number()
    {
        const std::size_t start = m_pos;
        bool dot = false;
        bool digits = false;
        while (m_pos < m_text.size() && (IsDigit(m_text[m_pos]) || m_text[m_pos] == L'.')) {
            if (m_text[m_pos] == L'.') {
                if (dot)
                    return Fail(L"数字有多个小数点");
                dot = true;
            } else {
                digits = true;
            }
            ++m_pos;
        }
        if (!digits) {
            m_pos = start;
            return Fail(L"数字无效");
        }
        if (m_pos < m_text.size() && IsCodeStart(m_text[m_pos]))
            return Fail(L"数字后紧跟字母");
        std::string ascii;
        for (std::size_t i = start; i < m_pos; ++i)
            ascii.push_back(static_cast<char>(m_text[i]));
        // from_chars, not strtod: the decimal point must not depend on the locale.
        double number = 0.0;
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), number);
        Emit(Parsed::Op::Number, number);
        return true;
    }
    bool Code()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsCodeChar(m_text[m_pos]))
            ++m_pos;
        std::wstring code = m_text.substr(start, m_pos - start);
        auto found = std::find(m_out.codes.begin(), m_out.codes.end(), code);
        const int index = static_cast<int>(found - m_out.codes.begin());
        if (found == m_out.codes.end())
            m_out.codes.push_back(std::move(code));
        Emit(Parsed::Op::Code, 0.0, index);
        return true;
    }

    const std::wstring& m_text;
    Parsed& m_out;
    std::size_t m_pos = 0;
    std::wstring m_error;
};

} // namespace

bool Parse(const std::wstring& text, Parsed& parsed, std::wstring& error)
{
    parsed = Parsed();
    error.clear();
    // A formula has fewer steps than characters: one allocation.
    parsed.steps.reserve(text.size());
    Parser parser(text, parsed);
    if (parser.Run(error))
        return true;
    parsed = Parsed();
    return false;
}

bool Evaluate(const Parsed& parsed, const std::function<double(int)>& value, double& result, std::wstring& error)
{
    result = 0.0;
    error.clear();
    if (parsed.Empty())
        return true;
    std::vector<double> stack;
    stack.reserve(parsed.steps.size());
    for (const Parsed::Step& step : parsed.steps) {
        switch (step.op) {
        case Parsed::Op::Number:
            stack.push_back(step.number);
            continue;
        case Parsed::Op::Code:
            stack.push_back(value(step.code));
            continue;
        case Parsed::Op::Negate:
            stack.back() = -stack.back();
            continue;
        case Parsed::Op::Percent:
            stack.back() /= 100.0;
            continue;
        default:
            break;
        }
        const double right = stack.back();
        stack.pop_back();
        double& left = stack.back();
        switch (step.op) {
        case Parsed::Op::Add: left += right; break;
        case Parsed::Op::Subtract: left -= right; break;
        case Parsed::Op::Multiply: left *= right; break;
        case Parsed::Op::Divide:
            if (right == 0.0) {
                error = L"除数为零";
                return false;
            }
            left /= right;
            break;
        default: break;
        }
    }
    result = stack.back();
    if (!std::isfinite(result)) {
        error = L"结果超出数值范围";
        return false;
    }
    return true;
}

std::wstring Trim(const std::wstring& text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u3000'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool ReadNumber(const std::wstring& text, double& number)
{
    std::string ascii;
    for (wchar_t c : Trim(text)) {
        if (c > 0x7F)
            return false;
        ascii.push_back(static_cast<char>(c));
    }
    if (ascii.empty())
        return false;
    const char* first = ascii.data();
    if (*first == '+')
        ++first;
    const auto [stop, ec] = std::from_chars(first, ascii.data() + ascii.size(), number);
    return ec == std::errc() && stop == ascii.data() + ascii.size() && std::isfinite(number);
}

double RoundToCent(double value)
{
    const double scaled = value * 100.0 * (1.0 + 1e-13);
    return std::round(scaled) / 100.0;
}

} // namespace qxservices::formula

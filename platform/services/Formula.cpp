#include "qxservices/Formula.h"

#include <unordered_map>

namespace qxservices::formula {

namespace {

using tessel::number::Decimal;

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
    void Emit(Parsed::Op op, Decimal number = Decimal(), int code = -1) { m_out.steps.push_back({op, number, code}); }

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
        // Read as a decimal, not by strtod: the decimal point must not depend on the locale.
        Decimal number;
        if (!Decimal::Parse(std::wstring_view(m_text).substr(start, m_pos - start), number)) {
            m_pos = start;
            return Fail(L"数字超出数值范围");
        }
        Emit(Parsed::Op::Number, number);
        return true;
    }
    bool Code()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsCodeChar(m_text[m_pos]))
            ++m_pos;
        std::wstring code = m_text.substr(start, m_pos - start);
        // Indexed: a formula of many codes is read in linear time.
        const auto [found, added] = m_codeIndex.emplace(code, static_cast<int>(m_out.codes.size()));
        if (added)
            m_out.codes.push_back(std::move(code));
        Emit(Parsed::Op::Code, Decimal(), found->second);
        return true;
    }

    const std::wstring& m_text;
    Parsed& m_out;
    std::unordered_map<std::wstring, int> m_codeIndex;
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

bool Evaluate(const Parsed& parsed, const std::function<Decimal(int)>& value, Decimal& result, std::wstring& error)
{
    result = Decimal();
    error.clear();
    if (parsed.Empty())
        return true;
    // A formula of one number or one code (a rate, a base), as most rows hold.
    if (parsed.steps.size() == 1 && parsed.steps[0].op == Parsed::Op::Number) {
        result = parsed.steps[0].number;
        return true;
    }
    if (parsed.steps.size() == 1 && parsed.steps[0].op == Parsed::Op::Code) {
        result = value(parsed.steps[0].code);
        return true;
    }
    static const Decimal hundred = Decimal::FromInteger(100);
    // The stack is never deeper than the formula has steps: on the call's own stack for
    // the short formulas rows hold, allocated only for a longer one.
    constexpr std::size_t kLocalDepth = 16;
    Decimal local[kLocalDepth];
    std::vector<Decimal> allocated;
    Decimal* stack = local;
    if (parsed.steps.size() > kLocalDepth) {
        allocated.resize(parsed.steps.size());
        stack = allocated.data();
    }
    std::size_t depth = 0;
    const auto outOfRange = [&error] {
        error = L"结果超出数值范围";
        return false;
    };
    for (const Parsed::Step& step : parsed.steps) {
        switch (step.op) {
        case Parsed::Op::Number:
            stack[depth++] = step.number;
            continue;
        case Parsed::Op::Code:
            stack[depth++] = value(step.code);
            continue;
        case Parsed::Op::Negate:
            stack[depth - 1] = -stack[depth - 1];
            continue;
        case Parsed::Op::Percent:
            if (!Decimal::Divide(stack[depth - 1], hundred, stack[depth - 1]))
                return outOfRange();
            continue;
        default:
            break;
        }
        const Decimal right = stack[--depth];
        Decimal& left = stack[depth - 1];
        bool done = true;
        switch (step.op) {
        case Parsed::Op::Add: done = Decimal::Add(left, right, left); break;
        case Parsed::Op::Subtract: done = Decimal::Subtract(left, right, left); break;
        case Parsed::Op::Multiply: done = Decimal::Multiply(left, right, left); break;
        case Parsed::Op::Divide:
            if (right.IsZero()) {
                error = L"除数为零";
                return false;
            }
            done = Decimal::Divide(left, right, left);
            break;
        default: break;
        }
        if (!done)
            return outOfRange();
    }
    result = stack[depth - 1];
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

bool ReadNumber(const std::wstring& text, Decimal& number)
{
    return Decimal::Parse(std::wstring_view(text), number);
}

Decimal RoundToCent(const Decimal& value) { return value.Rounded(2); }

} // namespace qxservices::formula

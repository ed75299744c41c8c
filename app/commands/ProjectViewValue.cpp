// The values of qxhost inspect's report and the forms its numbers and columns take,
// shared by the JSON and the text output (ProjectViewFormat.cpp) and the summary.

#include "ProjectView.h"

#include "../UserText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qxhost::inspect {

Value Value::Bool(bool on)
{
    Value v;
    v.kind = Kind::Bool;
    v.flag = on;
    return v;
}
Value Value::Number(double value)
{
    Value v;
    v.kind = Kind::Number;
    v.number = value;
    return v;
}
Value Value::Exact(const tessel::number::Decimal& value)
{
    return Exact(value, value.ToDouble());
}
Value Value::Exact(const tessel::number::Decimal& value, double nearest)
{
    Value v = Number(nearest);
    v.exact = true;
    v.decimal = value;
    return v;
}
Value Value::Text(std::string utf8)
{
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(utf8);
    return v;
}
Value Value::Text(const std::wstring& text) { return Text(tessel::text::ToUtf8(text)); }
Value Value::Array()
{
    Value v;
    v.kind = Kind::Array;
    return v;
}
Value Value::Object()
{
    Value v;
    v.kind = Kind::Object;
    return v;
}
Value Value::Lazy(std::size_t count, std::function<bool(std::size_t, Value&)> make)
{
    Value v;
    v.kind = Kind::Array;
    v.lazyCount = count;
    v.lazyItem = std::move(make);
    return v;
}
Value& Value::Add(Value item)
{
    items.push_back(std::move(item));
    return items.back();
}
Value& Value::Set(const std::string& key, Value value)
{
    members.emplace_back(key, std::move(value));
    return members.back().second;
}
const Value& Value::Get(const std::string& key) const
{
    static const Value null;
    for (const auto& [name, value] : members)
        if (name == key)
            return value;
    return null;
}

std::string FormatNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
    // Plain decimals, as the file holds them: never an exponent.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

std::string GroupThousands(const std::string& plain)
{
    std::string text = plain;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const std::size_t dot = std::min(text.find('.'), text.size());
    std::string grouped;
    for (std::size_t i = 0; i < dot; ++i) {
        if (i > 0 && (dot - i) % 3 == 0)
            grouped += ',';
        grouped += text[i];
    }
    // No "-0.00": a value that rounds to zero has no sign.
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? "-" : "") + grouped + text.substr(dot);
}

std::string FormatDecimal(const tessel::number::Decimal& value, int decimals)
{
    // Half away from zero, as the calculation rounds; thousands grouped.
    return GroupThousands(value.ToString(decimals));
}

std::string FormatMoney(const tessel::number::Decimal& value)
{
    return FormatDecimal(value, 2);
}

std::string FormatMoney(double value)
{
    tessel::number::Decimal decimal;
    if (!tessel::number::Decimal::FromDouble(value, decimal))
        return "0.00";
    return FormatMoney(decimal);
}

std::size_t DisplayWidth(const std::string& utf8)
{
    std::size_t width = 0;
    for (std::size_t i = 0, length = 1; i < utf8.size(); i += length) {
        const char32_t c = CharAt(utf8, i, length);
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                          || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                          || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace qxhost::inspect

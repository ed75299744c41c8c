/*
 * Keeps number texts in a small cache so that repeated row numbers need no new conversion, and
 * builds "number*suffix" formulas from them.
 */
#include "templates/RowTexts.h"

#include "tessel/DataConvert.h"

#include <cstring>

const std::wstring& CRowTexts::NumberText(double number)
{
    // By the bits: 0.0 and -0.0, and every NaN, each keep a text of their own.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    for (const auto& [key, text] : m_numbers)
        if (key == bits)
            return text;
    std::wstring text = tessel::commkit::DataConvert::Float2TextEx(number, -1, false);
    if (m_numbers.size() < kKept) {
        m_numbers.emplace_back(bits, std::move(text));
        return m_numbers.back().second;
    }
    // With 64 texts held, the next new number overwrites slot 0, the one after it slot 1, wrapping
    // after 63; a reference returned earlier may then show another number's text.
    auto& slot = m_numbers[m_next];
    m_next = (m_next + 1) % kKept;
    slot = {bits, std::move(text)};
    return slot.second;
}

void CRowTexts::NumberTimesSuffix(double number, const std::wstring& suffix, std::wstring& formula)
{
    formula = NumberText(number);
    formula += L'*';
    formula += suffix;
}

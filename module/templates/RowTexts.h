#pragma once

// What the matching writes into many rows, made once per distinct value: the text of a
// row number (tessel::commkit::DataConvert::Float2TextEx with -1 and false, the same
// every time for the same number), kept for the rows of one builder.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CRowTexts {
public:
    // Float2TextEx(number, -1, false).
    const std::wstring& NumberText(double number);
    // The formula a rule without one gives: the number's text, "*" and the suffix.
    void NumberTimesSuffix(double number, const std::wstring& suffix, std::wstring& formula);

private:
    // Few distinct numbers in a table; past this many the oldest make room.
    static constexpr std::size_t kKept = 64;
    std::vector<std::pair<std::uint64_t, std::wstring>> m_numbers; // by the number's bits
    std::size_t m_next = 0;
};

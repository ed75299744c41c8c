#pragma once

// The pinyin syllable of each Chinese character, made at build time (tools/PinyinTable.cpp
// writes the arrays from ICU's Han-Latin transliteration): the search of the new-project
// dialog reads a table instead of building the transliterator in every process.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvid::pinyin {

// kReadings holds (code point << kSyllableBits) | number in kSyllables, ascending, one for
// each Han character that has a reading.
inline constexpr int kSyllableBits = 10;
extern const char* const kSyllables[];
extern const std::size_t kSyllableCount;
extern const std::uint32_t kReadings[];
extern const std::size_t kReadingCount;

// The character's syllable in lower-case ASCII letters without tones ("bian"); "" for a
// character without one.
std::string_view ReadingOf(char32_t c);

} // namespace corvid::pinyin

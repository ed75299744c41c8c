/*
 * Finds a character's syllable by binary search in the sorted table of packed words.
 */
#include "PinyinTable.h"

#include <algorithm>

namespace corvid::pinyin {

std::string_view ReadingOf(char32_t c)
{
    const std::uint32_t key = static_cast<std::uint32_t>(c) << kSyllableBits;
    const std::uint32_t* end = kReadings + kReadingCount;
    // The key's low bits are zero, so the search lands on the character's own entry whatever its
    // syllable number.
    const std::uint32_t* found = std::lower_bound(kReadings, end, key);
    if (found == end || (*found >> kSyllableBits) != static_cast<std::uint32_t>(c))
        return {};
    return kSyllables[*found & ((1u << kSyllableBits) - 1)];
}

} // namespace corvid::pinyin

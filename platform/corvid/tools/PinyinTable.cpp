// Build-time maker of the pinyin table of the new-project dialog's search: every Chinese
// character's syllable as ICU's Han-Latin transliteration reads it (tones taken off by
// Latin-ASCII, letters only, lower case), written as a C++ source that the framework
// library compiles (core/PinyinTable.h declares it). Reading each of the 98,000 Han
// characters takes about half a second here, against a tenth of a second of the
// transliterator's start and a billion instructions in every process that searched.
//
//   corvid_pinyin OUTPUT.cpp

#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The table's codes: (code point << kSyllableBits) | syllable number; see PinyinTable.h.
constexpr int kSyllableBits = 10;
constexpr UChar32 kLastCodePoint = 0x10FFFF;

std::string Letters(const icu::UnicodeString& text)
{
    std::string utf8;
    text.toUTF8String(utf8);
    std::string letters;
    for (char ch : utf8) {
        if (ch >= 'A' && ch <= 'Z')
            letters += static_cast<char>(ch - 'A' + 'a');
        else if (ch >= 'a' && ch <= 'z')
            letters += ch;
    }
    return letters;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvid_pinyin OUTPUT.cpp\n");
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> reader(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !reader) {
        std::fprintf(stderr, "corvid_pinyin: ICU has no Han-Latin transliterator (%s)\n", u_errorName(status));
        return 1;
    }
    std::map<std::string, int> numbers;
    std::vector<std::string> syllables;
    std::vector<std::uint32_t> codes;
    for (UChar32 c = 0; c <= kLastCodePoint; ++c) {
        UErrorCode scriptStatus = U_ZERO_ERROR;
        if (uscript_getScript(c, &scriptStatus) != USCRIPT_HAN || U_FAILURE(scriptStatus))
            continue;
        icu::UnicodeString text(c);
        reader->transliterate(text);
        const std::string syllable = Letters(text);
        if (syllable.empty())
            continue;
        auto [found, added] = numbers.emplace(syllable, static_cast<int>(syllables.size()));
        if (added)
            syllables.push_back(syllable);
        codes.push_back((static_cast<std::uint32_t>(c) << kSyllableBits) | static_cast<std::uint32_t>(found->second));
    }
    if (syllables.size() > (1u << kSyllableBits)) {
        std::fprintf(stderr, "corvid_pinyin: %zu syllables do not fit in %d bits\n", syllables.size(), kSyllableBits);
        return 1;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "// Made by corvid_pinyin at build time from ICU's Han-Latin transliteration; not edited.\n"
               "#include \"PinyinTable.h\"\n\nnamespace corvid::pinyin {\n\n"
            << "const char* const kSyllables[] = {";
        for (std::size_t i = 0; i < syllables.size(); ++i)
            out << (i % 12 ? " " : "\n    ") << '"' << syllables[i] << "\",";
        out << "\n};\nconst std::size_t kSyllableCount = " << syllables.size() << ";\n\n"
            << "const std::uint32_t kReadings[] = {";
        for (std::size_t i = 0; i < codes.size(); ++i)
            out << (i % 10 ? " " : "\n    ") << codes[i] << "u,";
        out << "\n};\nconst std::size_t kReadingCount = " << codes.size() << ";\n\n} // namespace corvid::pinyin\n";
        if (!out.flush()) {
            std::fprintf(stderr, "corvid_pinyin: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "corvid_pinyin: cannot write %s\n", argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

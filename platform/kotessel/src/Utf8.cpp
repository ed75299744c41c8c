#include "tessel/Utf8.h"

#include "Utf8Scan.h"

#include <cstdint>
#include <cstring>

namespace tessel::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::size_t Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// AppendUtf8 into a buffer with room for four bytes; answers the end.
char* PutUtf8(char* at, char32_t c)
{
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence a lead byte announces, including the historic 5- and 6-byte
// forms so that they are swallowed as one ill-formed sequence; 0 for a byte that
// cannot start one (continuation byte, 0xFE, 0xFF).
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 0;
}

// Decodes one sequence at bytes[i]; advances i past it. Answers the code point, or
// kReplacement for an ill-formed sequence (sets ok to false).
char32_t DecodeOne(std::string_view bytes, std::size_t& i, bool& ok)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = SequenceLength(lead);
    if (length == 1) {
        ++i;
        return lead;
    }
    if (length == 0) {
        ++i;
        ok = false;
        return kReplacement;
    }
    static constexpr unsigned char kLeadMask[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    char32_t c = lead & kLeadMask[length];
    std::size_t j = i + 1;
    int taken = 1;
    while (taken < length && j < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[j]))) {
        c = (c << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
        ++j;
        ++taken;
    }
    i = j;
    if (taken < length) { // truncated
        ok = false;
        return kReplacement;
    }
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (length > 4 || c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ok = false;
        return kReplacement;
    }
    return c;
}

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    // wchar_t is signed here: a negative value is out of range like any above U+10FFFF.
    const auto scalar = [](wchar_t w) {
        const auto c = static_cast<std::uint32_t>(w);
        return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : static_cast<char32_t>(c);
    };
    std::size_t size = 0;
    for (wchar_t w : text)
        size += Utf8Length(scalar(w));
    std::string out(size, '\0');
    char* at = out.data();
    for (wchar_t w : text) {
        if (static_cast<std::uint32_t>(w) < 0x80)
            *at++ = static_cast<char>(w);
        else
            at = PutUtf8(at, scalar(w));
    }
    return out;
}

std::wstring FromUtf8(std::string_view bytes)
{
    // Every byte gives at most one character: sized once, written straight in, and cut to
    // what was written.
    std::wstring out(bytes.size(), L'\0');
    wchar_t* at = out.data();
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    bool ok = true;
    while (i < n) {
        // ASCII runs, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                at[k] = static_cast<wchar_t>(p[i + k]);
            at += 8;
            i += 8;
        }
        if (i >= n)
            break;
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            *at++ = static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        *at++ = static_cast<wchar_t>(DecodeOne(bytes, i, ok));
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

namespace {

// Length of the well-formed multi-byte sequence (Unicode table 3-7) at p[i], checked
// without decoding; 0 when it is ill-formed.
std::size_t WellFormedLength(const char* p, std::size_t i, std::size_t n)
{
    const auto at = [&](std::size_t k) { return i + k < n ? static_cast<unsigned char>(p[i + k]) : 0u; };
    const unsigned lead = at(0);
    const unsigned second = at(1);
    if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(static_cast<unsigned char>(second)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return second >= low && second <= high && IsContinuation(static_cast<unsigned char>(at(2))) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return second >= low && second <= high && IsContinuation(static_cast<unsigned char>(at(2)))
                       && IsContinuation(static_cast<unsigned char>(at(3)))
                   ? 4
                   : 0;
    }
    return 0;
}

// The common three-byte sequence (CJK): a lead E1..EC or EE..EF, whose second byte may be
// any continuation byte, and two continuation bytes. Leads E0 and ED, and everything
// else, go through WellFormedLength.
inline bool IsPlainThreeByte(const char* p, std::size_t i, std::size_t n)
{
    const auto lead = static_cast<unsigned char>(p[i]);
    return lead >= 0xE1 && lead <= 0xEF && lead != 0xED && i + 2 < n &&
           IsContinuation(static_cast<unsigned char>(p[i + 1])) && IsContinuation(static_cast<unsigned char>(p[i + 2]));
}

// Whether all eight bytes are printable ASCII (0x20..0x7F).
inline bool PrintableAscii(std::uint64_t word)
{
    constexpr std::uint64_t high = 0x8080808080808080ull;
    constexpr std::uint64_t blanks = 0x2020202020202020ull;
    // With every high bit clear, a byte below 0x20 borrows into its own high bit.
    return (word & high) == 0 && ((word - blanks) & ~word & high) == 0;
}

} // namespace

std::size_t FindInvalidUtf8(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    const char* p = bytes.data();
    std::size_t i = 0;
    while (i < n) {
        // ASCII runs are the common case: test eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        if (static_cast<unsigned char>(p[i]) < 0x80) {
            ++i;
            continue;
        }
        if (IsPlainThreeByte(p, i, n)) {
            i += 3;
            continue;
        }
        const std::size_t length = WellFormedLength(p, i, n);
        if (length == 0) return i;
        i += length;
    }
    return std::string_view::npos;
}

bool IsValidUtf8(std::string_view bytes)
{
    return FindInvalidUtf8(bytes) == std::string_view::npos;
}

bool IsXmlChar(char32_t c)
{
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
    return c <= 0x10FFFF;
}

namespace {

char32_t XmlOrReplacement(std::uint32_t c)
{
    return c <= 0x10FFFF && IsXmlChar(static_cast<char32_t>(c)) ? static_cast<char32_t>(c) : kReplacement;
}

} // namespace

std::size_t XmlUtf8Size(std::wstring_view text)
{
    std::size_t size = 0;
    for (wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        size += c >= 0x20 && c < 0x80 ? 1 : Utf8Length(XmlOrReplacement(c));
    }
    return size;
}

char* WriteXmlUtf8(std::wstring_view text, char* out)
{
    for (wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c >= 0x20 && c < 0x80)
            *out++ = static_cast<char>(c);
        else
            out = PutUtf8(out, XmlOrReplacement(c));
    }
    return out;
}

std::string ToXmlUtf8(std::wstring_view text)
{
    // Sized first, then written straight into the text (no slack).
    std::string out(XmlUtf8Size(text), '\0');
    WriteXmlUtf8(text, out.data());
    return out;
}

std::size_t FindNonXmlText(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    const char* p = bytes.data();
    std::size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (!PrintableAscii(word)) break;
            i += 8;
        }
        if (i >= n) break;
        const auto b = static_cast<unsigned char>(p[i]);
        if (b >= 0x20 && b < 0x80) {
            ++i;
            continue;
        }
        if (b < 0x20) {
            if (b != 0x9 && b != 0xA && b != 0xD) return i;
            ++i;
            continue;
        }
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF; the rest is the UTF-8 check.
        if (b == 0xEF && i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0xBF
            && (static_cast<unsigned char>(p[i + 2]) & 0xFE) == 0xBE)
            return i;
        if (IsPlainThreeByte(p, i, n)) {
            i += 3;
            continue;
        }
        const std::size_t length = WellFormedLength(p, i, n);
        if (length == 0) return i;
        i += length;
    }
    return std::string_view::npos;
}

std::string ToXmlText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t bad = FindNonXmlText(bytes.substr(i));
        if (bad == std::string_view::npos) {
            out.append(bytes.substr(i));
            break;
        }
        out.append(bytes.substr(i, bad));
        i += bad;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead >= 0xF0) {
            // One unit of at most four bytes, whatever it claims.
            std::size_t j = i + 1;
            while (j < bytes.size() && j < i + 4 && IsContinuation(static_cast<unsigned char>(bytes[j]))) ++j;
            i = j;
        } else if (lead < 0x80) {
            ++i;
        } else {
            bool ok = true;
            DecodeOne(bytes, i, ok);
        }
        AppendUtf8(out, kReplacement);
    }
    return out;
}

} // namespace tessel::text

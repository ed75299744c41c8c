#include "XmlPrescan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessel::xml {

namespace {

bool StartsWith(const char* p, const char* end, std::string_view prefix)
{
    return static_cast<std::size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// Position just after the next occurrence of marker at or after p; nullptr when none.
const char* After(const char* p, const char* end, std::string_view marker)
{
    while (p < end) {
        const auto* hit = static_cast<const char*>(std::memchr(p, marker[0], static_cast<std::size_t>(end - p)));
        if (!hit) return nullptr;
        if (StartsWith(hit, end, marker)) return hit + marker.size();
        p = hit + 1;
    }
    return nullptr;
}

// The DOCTYPE is skipped the way the parser skips it, so that both agree on where it
// ends: nested "<!" groups are counted and closed by '>', quoted strings, comments and
// processing instructions are skipped whole, "<![" sections end at "]]>".
const char* SkipDoctypeIgnore(const char* s, const char* end)
{
    std::size_t depth = 0;
    s += 3; // "<!["
    while (s < end) {
        if (StartsWith(s, end, "<![")) {
            s += 3;
            ++depth;
        } else if (StartsWith(s, end, "]]>")) {
            s += 3;
            if (depth == 0) return s;
            --depth;
        } else {
            ++s;
        }
    }
    return nullptr;
}

const char* SkipDoctypePrimitive(const char* s, const char* end)
{
    if (*s == '"' || *s == '\'') {
        const auto* close = static_cast<const char*>(std::memchr(s + 1, *s, static_cast<std::size_t>(end - s - 1)));
        return close ? close + 1 : nullptr;
    }
    if (StartsWith(s, end, "<?")) return After(s + 2, end, "?>");
    if (StartsWith(s, end, "<!--")) return After(s + 4, end, "-->");
    return nullptr; // the parser refuses anything else here
}

const char* SkipDoctype(const char* s, const char* end)
{
    std::size_t depth = 0;
    s += 2; // "<!"
    while (s < end) {
        if (StartsWith(s, end, "<!") && !StartsWith(s, end, "<!-")) {
            if (StartsWith(s, end, "<![")) {
                s = SkipDoctypeIgnore(s, end);
                if (!s) return nullptr;
            } else {
                s += 2;
                ++depth;
            }
        } else if (*s == '<' || *s == '"' || *s == '\'') {
            s = SkipDoctypePrimitive(s, end);
            if (!s) return nullptr;
        } else if (*s == '>') {
            if (depth == 0) return s + 1;
            --depth;
            ++s;
        } else {
            ++s;
        }
    }
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the reference starting at amp ("&#...") reads as U+0000 the way the parser
// reads it: "&#x" (lowercase) and hexadecimal digits, or "&#" and decimal digits, then
// ';', the value wrapping around at 32 bits. Anything else the parser keeps as text.
bool IsNulReference(const char* amp, const char* end)
{
    const char* s = amp + 2;
    std::uint32_t value = 0;
    const bool hex = s < end && *s == 'x';
    if (hex) ++s;
    if (s >= end || *s == ';') return false;
    for (; s < end; ++s) {
        const char c = *s;
        if (c == ';') return value == 0;
        if (c >= '0' && c <= '9')
            value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(c - '0');
        else if (hex && ((c | ' ') >= 'a' && (c | ' ') <= 'f'))
            value = value * 16u + static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
        else
            return false;
    }
    return false;
}

// The first NUL reference in [p, end); nullptr when none.
const char* FindNulReference(const char* p, const char* end)
{
    while (p < end) {
        const auto* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (!amp) return nullptr;
        if (amp + 1 < end && amp[1] == '#' && IsNulReference(amp, end)) return amp;
        p = amp + 1;
    }
    return nullptr;
}

// Whether one of the eight bytes is b.
inline bool HasByte(std::uint64_t word, unsigned char b)
{
    const std::uint64_t x = word ^ (0x0101010101010101ull * b);
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// The bytes of a start tag that TagEnd stops at.
struct TagStops {
    bool stop[256] = {};
    constexpr TagStops()
    {
        stop[static_cast<unsigned char>('>')] = stop[static_cast<unsigned char>('=')] = true;
        stop[static_cast<unsigned char>('"')] = stop[static_cast<unsigned char>('\'')] = true;
    }
};
constexpr TagStops kTagStops;

// End of a start tag: the '>' outside quoted attribute values; nullptr when none.
// Counts the attributes (each '=' outside quotes) and looks for NUL references in
// the quoted values.
const char* TagEnd(const char* s, const char* end, PrescanFacts& facts, const char* begin)
{
    while (s < end) {
        // Names and blanks between the values: skipped a byte at a time by table.
        while (s < end && !kTagStops.stop[static_cast<unsigned char>(*s)])
            ++s;
        if (s == end)
            break;
        const char c = *s;
        if (c == '>') return s;
        if (c == '=') ++facts.attributes;
        if (c == '"' || c == '\'') {
            // The closing quote, and whether an '&' comes before it: eight bytes at a
            // time, then byte by byte.
            const char* close = s + 1;
            bool reference = false;
            while (end - close >= 8) {
                std::uint64_t word;
                std::memcpy(&word, close, 8);
                if (HasByte(word, static_cast<unsigned char>(c)) || HasByte(word, '&')) break;
                close += 8;
            }
            for (; close < end && *close != c; ++close)
                reference |= *close == '&';
            if (close == end) return nullptr;
            if (!reference) {
                s = close + 1;
                continue;
            }
            if (const char* nul = FindNulReference(s + 1, close)) {
                facts.nulReference = static_cast<std::size_t>(nul - begin);
                return nullptr;
            }
            s = close;
        }
        ++s;
    }
    return nullptr;
}

// Text between markup, [p, lt): outside the document element only blanks may stand
// there; inside, a run that is not all blank becomes one text of the tree.
bool ScanText(const char* p, const char* lt, int depth, PrescanFacts& facts, const char* begin)
{
    const char* s = p;
    while (s < lt && IsBlank(*s)) ++s;
    if (s == lt) return true;
    if (depth == 0) {
        if (facts.textOutside == PrescanFacts::npos) facts.textOutside = static_cast<std::size_t>(s - begin);
        return true;
    }
    ++facts.texts;
    if (const char* nul = FindNulReference(s, lt)) {
        facts.nulReference = static_cast<std::size_t>(nul - begin);
        return false;
    }
    return true;
}

} // namespace

PrescanFacts Prescan(std::string_view bytes, int maxDepth)
{
    PrescanFacts facts;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3; // the byte order mark is not text
    int depth = 0;
    while (p && p < end) {
        const auto* found = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        const char* lt = found ? found : end;
        if (!ScanText(p, lt, depth, facts, begin)) return facts;
        if (!found || lt + 1 >= end) break;
        const char next = lt[1];
        if (next == '/') {
            if (depth > 0) --depth;
            p = static_cast<const char*>(std::memchr(lt, '>', static_cast<std::size_t>(end - lt)));
            if (p) ++p;
        } else if (next == '?') {
            p = After(lt + 2, end, "?>");
        } else if (next == '!') {
            if (StartsWith(lt, end, "<!--")) {
                p = After(lt + 4, end, "-->");
            } else if (StartsWith(lt, end, "<![CDATA[")) {
                if (depth == 0 && facts.textOutside == PrescanFacts::npos)
                    facts.textOutside = static_cast<std::size_t>(lt - begin);
                ++facts.texts;
                p = After(lt + 9, end, "]]>");
            } else if (StartsWith(lt, end, "<!DOCTYPE")) {
                p = SkipDoctype(lt, end);
            } else {
                break; // the parser refuses any other "<!"
            }
        } else {
            const char* gt = TagEnd(lt + 1, end, facts, begin);
            if (facts.nulReference != PrescanFacts::npos) return facts;
            if (!gt) break;
            if (depth + 1 > maxDepth) {
                facts.tooDeep = static_cast<std::size_t>(lt - begin);
                return facts;
            }
            ++facts.elements;
            if (gt[-1] != '/') ++depth;
            p = gt + 1;
        }
    }
    // A text without any element is not a document: the parser says so.
    if (facts.elements == 0) facts.textOutside = PrescanFacts::npos;
    return facts;
}

} // namespace tessel::xml

#include "XmlPrescan.h"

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

// End of a start tag: the '>' outside quoted attribute values; nullptr when none.
const char* TagEnd(const char* s, const char* end)
{
    while (s < end) {
        const char c = *s;
        if (c == '>') return s;
        if (c == '"' || c == '\'') {
            const auto* close = static_cast<const char*>(std::memchr(s + 1, c, static_cast<std::size_t>(end - s - 1)));
            if (!close) return nullptr;
            s = close;
        }
        ++s;
    }
    return nullptr;
}

} // namespace

std::size_t FindTooDeep(std::string_view bytes, int maxDepth)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    int depth = 0;
    while (p && p < end) {
        const auto* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!lt || lt + 1 >= end) break;
        const char next = lt[1];
        if (next == '/') {
            if (depth > 0) --depth;
            p = static_cast<const char*>(std::memchr(lt, '>', static_cast<std::size_t>(end - lt)));
            if (p) ++p;
        } else if (next == '?') {
            p = After(lt + 2, end, "?>");
        } else if (next == '!') {
            if (StartsWith(lt, end, "<!--"))
                p = After(lt + 4, end, "-->");
            else if (StartsWith(lt, end, "<![CDATA["))
                p = After(lt + 9, end, "]]>");
            else if (StartsWith(lt, end, "<!DOCTYPE"))
                p = SkipDoctype(lt, end);
            else
                break; // the parser refuses any other "<!"
        } else {
            const char* gt = TagEnd(lt + 1, end);
            if (!gt) break;
            if (depth + 1 > maxDepth) return static_cast<std::size_t>(lt - begin);
            if (gt[-1] != '/') ++depth;
            p = gt + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace tessel::xml

#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::xml {

// What a scan of the bytes finds before the parser runs. It skips what the parser
// skips: comments, CDATA sections, processing instructions, the DOCTYPE with its
// internal subset and quoted attribute values. Markup left unterminated ends the scan:
// the parser refuses it anyway. The scan stops at the first fault.
struct PrescanFacts {
    static constexpr std::size_t npos = std::string_view::npos;
    // The '<' of the first element nested deeper than maxDepth (the document element
    // is at depth 1).
    std::size_t tooDeep = npos;
    // The first character that is neither markup nor blank outside the document element
    // (the parser would drop it without a word).
    std::size_t textOutside = npos;
    // The '&' of the first character reference to U+0000 in an attribute value or a
    // text (the parser would cut the text short there).
    std::size_t nulReference = npos;
    // What the tree will hold: start tags, attributes, and texts (runs of text that are
    // not all blank, and CDATA sections).
    std::size_t elements = 0;
    std::size_t attributes = 0;
    std::size_t texts = 0;

    bool Faulty() const { return tooDeep != npos || textOutside != npos || nulReference != npos; }
};

PrescanFacts Prescan(std::string_view bytes, int maxDepth);

} // namespace tessel::xml

#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::xml {

// Offset of the '<' of the first element nested deeper than maxDepth (the document
// element is at depth 1); npos when none is. Skips what the parser skips: comments,
// CDATA sections, processing instructions, the DOCTYPE with its internal subset and
// quoted attribute values. Markup left unterminated ends the scan: the parser
// refuses it anyway.
std::size_t FindTooDeep(std::string_view bytes, int maxDepth);

} // namespace tessel::xml

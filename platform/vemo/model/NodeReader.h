#pragma once

// The checked reader of the model: the bytes of a file become the node tree in one pass,
// with no tree of a parser in between. The pass reads the XML the foundation library's
// checked loader reads (tessel::xml::LoadChecked, pugixml's default options in UTF-8) and
// refuses exactly what it refuses: bytes that are not UTF-8 or hold a NUL, elements
// nested deeper than tessel::xml::kMaxXmlDepth, a character reference to U+0000, text
// outside the document element, no or a second document element, a duplicate attribute,
// a tree over tessel::xml::kMaxXmlTreeBytes at the parser's sizes, and every syntax error
// of the parser. Values and texts are decoded in place in the buffer (references,
// line ends, blanks in attribute values), made XML text where they hold what XML cannot
// (tessel::text::ToXmlText), and the tree points into the buffer, which the store keeps.
// An element keeps its first text or CDATA section as its text, comments and processing
// instructions are dropped, as the checked loader's tree has them.
//
// A refusal carries no reason of its own: the reasons, in the order they decide, are
// the checked loader's (tessel::xml::ExplainRefusal of the file's bytes), so callers read
// the bytes again and ask it. Platform-private.

#include "Node.h"

#include <memory>

namespace vemo {

class CLoadBuffer;

struct ReadResult {
    CNode* root = nullptr; // null when refused
    // The refusal is for the memory budget (docs/project-format.md, "Memory").
    bool overBudget = false;
    // What the pass found, in English, for when the checked loader does not say.
    const char* fault = nullptr;
};

// Reads the buffer (its bytes are changed) into nodes of the store, which keeps the
// buffer from then on. With roomForValues, rows get room for the formula and the second
// and third values that matching writes into template tables. Running out of memory
// throws std::bad_alloc.
ReadResult ReadNodes(std::unique_ptr<CLoadBuffer> buffer, CNodeStore& store, bool roomForValues = false);

} // namespace vemo

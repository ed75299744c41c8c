#pragma once

// The checks of a document shared by the copying and the in-place loaders: those made
// on the bytes before any tree exists, and those that need the parsed tree.

#include "tessel/XmlSafety.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tessel::xml::detail {

// Before parsing: not empty, at most kMaxXmlBytes, not UTF-16, no NUL, valid UTF-8,
// nested at most kMaxXmlDepth deep, no text outside the document element, no reference
// to U+0000, a tree within kMaxXmlTreeBytes. False with the reason and byte offset.
bool CheckBytes(std::string_view bytes, std::wstring& reason, bool* overBudget = nullptr);

// After parsing: exactly one document element and no text beside it, no element deeper
// than kMaxXmlDepth, no duplicate attribute; then every value and text that holds a
// code point that is not an XML character is made one (U+FFFD). Walks the tree without
// recursion; false with the reason (and byte offset) of the first fault.
bool CheckTree(pugi::xml_document& doc, std::wstring& reason);
// The first part of CheckTree alone: exactly one document element and no text beside it.
bool CheckTopLevel(const pugi::xml_document& doc, std::wstring& reason);

// The reason of a failed parse: "the document ends before it is complete at byte offset
// N (line L)" when nothing after the error closes a tag (the file was cut inside or after
// its last construct), else "XML parse error at byte offset N (line L): <pugixml's
// description>". The line is named only with lines (an in-place parse has changed the
// bytes before the error, not those after it).
std::wstring ParseErrorReason(const pugi::xml_parse_result& result, std::string_view bytes, bool lines);

// Throws std::bad_alloc when the parse ran out of memory.
void ThrowIfOutOfMemory(const pugi::xml_parse_result& result);

} // namespace tessel::xml::detail

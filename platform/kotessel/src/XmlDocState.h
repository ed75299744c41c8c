#pragma once

#include "tessel/Xml.h"

#include <pugixml.hpp>

namespace tessel::access::detail {

// One document tree. Element handles share it, so a tree lives as long as any handle
// on it; loading or creating a new root gives the document a fresh tree and leaves
// the old one to the handles still holding it.
struct XmlDocState {
    pugi::xml_document doc;

    static CXmlElement Wrap(const std::shared_ptr<XmlDocState>& state, pugi::xml_node node)
    {
        if (!node || node.type() != pugi::node_element) return CXmlElement();
        return CXmlElement(state, node.internal_object());
    }
};

} // namespace tessel::access::detail

/*
 * Runs the same bytes through two readers and reports both outcomes in one shape, so that a caller
 * can compare them. One path loads a pugixml tree and converts it recursively into nodes; the
 * other hands a buffer to the one-pass reader. Nodes are created in the caller's store, and a
 * refusal leaves the root null with a reason.
 */
#include "ReferenceModelReader.h"

#include "LoadBuffer.h"
#include "LoadNames.h"
#include "NodeReader.h"
#include "NodeXml.h"

#include "tessel/XmlSafety.h"

#include <pugixml.hpp>

#include <cstring>
#include <memory>

namespace vemo::reference {

namespace {

// The conversion the model made of the checked loader's tree: every element a node,
// attributes in order, the first text or CDATA child as the element's text.
CNode* Convert(pugi::xml_node element, CNodeStore& store, CLoadNames& names, int depth)
{
    CNode* node = names.CreateNode(store, element.name(), std::strlen(element.name()), depth);
    // Counts from 0 again for each element: the third attribute is looked up with position 2,
    // whatever its name.
    std::size_t position = 0;
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute())
        node->SetAttr(names.GetAttribute(attr.name(), std::strlen(attr.name()), position++), attr.value());
    // Only the first text or CDATA child counts, even if its value is empty. In <a>x<b/>y</a> the
    // text is "x", and "y" is dropped.
    bool hasText = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_element)
            node->AppendChild(Convert(child, store, names, depth + 1));
        else if (!hasText && (type == pugi::node_pcdata || type == pugi::node_cdata)) {
            node->SetText(child.value());
            hasText = true;
        }
    }
    return node;
}

} // namespace

Reading ReadOld(std::string_view bytes, CNodeStore& store)
{
    Reading reading;
    pugi::xml_document document;
    std::wstring reason;
    if (!tessel::xml::LoadChecked(document, bytes, reason)) {
        // Called here for the budget flag; the reason it writes is replaced by the one LoadChecked
        // gave.
        tessel::xml::ExplainRefusal(bytes, reading.reason, &reading.overBudget);
        reading.reason = reason;
        return reading;
    }
    CLoadNames names;
    reading.root = Convert(document.document_element(), store, names, 1);
    return reading;
}

Reading ReadNew(std::string_view bytes, CNodeStore& store)
{
    Reading reading;
    auto buffer = std::make_unique<CLoadBuffer>();
    if (!buffer->Assign(bytes)) {
        reading.reason = L"the text is too large";
        return reading;
    }
    const ReadResult read = ReadNodes(std::move(buffer), store);
    reading.root = read.root;
    // ExplainRefusal runs only when there is no root, and fills in the reason and budget flag as
    // it is tested. A stage of None means the checked loader has no objection, so the two readers
    // disagree; the new reader's own fault text then becomes the reason, marked to make that
    // visible.
    if (!read.root && tessel::xml::ExplainRefusal(bytes, reading.reason, &reading.overBudget) == tessel::xml::RefusalStage::None)
        reading.reason = L"(the checked loader accepts it) " + std::wstring(read.fault, read.fault + std::strlen(read.fault));
    return reading;
}

std::string DocumentText(const CNode* root)
{
    std::string text;
    if (root)
        WriteDocument(*root, text);
    return text;
}

} // namespace vemo::reference

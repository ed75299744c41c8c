/*
 * Builds the request as an XML tree and serialises it; pairs sharing a name each keep their own
 * item, and an empty list leaves just the root.
 */
#include "NewProjectRequest.h"

#include "tessel/Xml.h"

namespace qxtest {

std::wstring NewProjectRequest(const RequestItems& items)
{
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement root = document.CreateRoot(L"NewProjectInfo");
    for (const auto& [name, value] : items) {
        tessel::access::CXmlElement item = root.AppendChild(L"Item");
        item.SetAttribute(L"名称", name);
        item.SetAttribute(L"值", value);
    }
    return document.SaveToString();
}

} // namespace qxtest

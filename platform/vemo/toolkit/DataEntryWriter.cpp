#include "DataEntryWriter.h"

#include "tessel/Xml.h"

namespace vemo {

bool WriteDataEntry(VemoProjectLib::IBillProject* project, const std::wstring& entryName,
                    const std::vector<EntrySection>& sections)
{
    if (!project || !project->GetDataEntries())
        return false;
    VemoProjectLib::IDataEntry* entry = project->GetDataEntries()->Add(entryName);
    if (!entry)
        return false;
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement root = document.CreateRoot(L"Entry");
    for (const EntrySection& section : sections) {
        tessel::access::CXmlElement element = root.AppendChild(section.element);
        for (const auto& [name, value] : section.attributes)
            element.SetAttribute(name, value);
        for (const auto& [name, value] : section.fields) {
            tessel::access::CXmlElement field = element.AppendChild(L"Field");
            field.SetAttribute(L"Name", name);
            field.SetAttribute(L"Value", value);
        }
    }
    return entry->ReadFromElement(root);
}

} // namespace vemo

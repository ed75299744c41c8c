#pragma once

// Fills a project data entry from name/value fields (the toolkit's configuration
// entries). Platform-private.

#include "vemo/model/BillProject.h"

#include <string>
#include <utility>
#include <vector>

namespace vemo {

struct EntrySection {
    std::wstring element;                                       // "Component", "Field", ...
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<std::pair<std::wstring, std::wstring>> fields;  // written as <Field Name=".." Value=".."/>
};

// Replaces the entry's content by one element per section. False without the project
// or when the entry cannot be made.
bool WriteDataEntry(VemoProjectLib::IBillProject* project, const std::wstring& entryName,
                    const std::vector<EntrySection>& sections);

} // namespace vemo
